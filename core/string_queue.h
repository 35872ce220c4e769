// Doubly linked list of heap strings, optionally guarded by a recursive lock.
#pragma once

#include "platform/os/thread.h"

#include <cstdint>

struct StringQueueNode {
    StringQueueNode *prev = nullptr;
    StringQueueNode *next = nullptr;
    char *text = nullptr; // heap string owned by the node (malloc)
};

struct StringQueue {
    StringQueueNode *head = nullptr; // oldest
    StringQueueNode *tail = nullptr; // newest
    uint32_t count = 0;
    RecursiveMutex *lock = nullptr; // none for a queue used by one thread at a time
};

// Makes a node owning a heap copy of `text`.
StringQueueNode *StringQueueNewNode(const char *text);
StringQueueNode *StringQueueAppend(StringQueue *q, StringQueueNode *node);
int StringQueueRemove(StringQueue *q, StringQueueNode *node); // frees node and text; 1
void StringQueueClear(StringQueue *q);
