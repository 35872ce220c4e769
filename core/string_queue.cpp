// StringQueue: the history list and the macro capture queue share this list.
#include "core/string_queue.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

// Takes the queue's lock when it has one; the lock is recursive so Clear can call Remove.
struct QueueLock {
    // Keeps the mutex pointer itself, so the destructor unlocks what was locked even if q->lock
    // changes meanwhile.
    explicit QueueLock(StringQueue *q) : m(q->lock) {
        if (m)
            m->lock();
    }
    ~QueueLock() {
        if (m)
            m->unlock();
    }
    RecursiveMutex *m;
};

// The text comes from strdup and the node from new, hence the two ways of freeing.
static void free_node(StringQueueNode *node) {
    std::free(node->text);
    delete node;
}

StringQueueNode *StringQueueNewNode(const char *text) {
    auto *node = new StringQueueNode;
    node->text = strdup(text ? text : "");
    return node;
}

StringQueueNode *StringQueueAppend(StringQueue *q, StringQueueNode *node) {
    QueueLock lock(q);
    node->next = nullptr;
    if (q->count == 0) {
        node->prev = nullptr;
        q->head = q->tail = node;
        q->count = 1;
        return node;
    }
    node->prev = q->tail;
    q->tail->next = node;
    q->tail = node;
    q->count++;
    return node;
}

int StringQueueRemove(StringQueue *q, StringQueueNode *node) {
    QueueLock lock(q);
    // At most one node is left, and the given node is taken to be it without a check, so it must
    // belong to this queue.
    if (q->head == q->tail) {
        q->head = q->tail = nullptr;
        q->count = 0;
    } else if (node == q->head) {
        q->head = node->next;
        q->head->prev = nullptr;
        q->count--;
    } else if (node == q->tail) {
        q->tail = node->prev;
        q->tail->next = nullptr;
        q->count--;
    } else {
        // Both neighbours exist here, since the head and tail cases are handled above.
        node->prev->next = node->next;
        node->next->prev = node->prev;
        q->count--;
    }
    free_node(node);
    return 1;
}

void StringQueueClear(StringQueue *q) {
    // Held across the whole loop, so no append gets in between removals; head is read afresh each
    // round because Remove frees the node.
    QueueLock lock(q);
    while (q->head)
        StringQueueRemove(q, q->head);
}
