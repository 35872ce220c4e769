// queueList, currentQueue and the settling of printQueueName, behind one lock.
#include "output/print_queues.h"

#include "core/app_state.h"
#include "core/dialog_text.h"
#include "output/queue_dialog.h"
#include "settings/user_profile.h"

#include <cstring>
#include <mutex>

// Keeps the spooler's queue list, the index of the queue in use and the profile's stored name in
// step with each other. QueryPrintQueues replaces the list and settles name and index under one
// hold of the lock; CurrentPrintQueue then hands out a copy of the result, so callers query first.
// The mutex is not recursive, so settle relies on its caller's lock instead of taking it.
static std::mutex g_lock; // guards the three below and printQueueName
static std::vector<PrintQueueInfo> g_queueList;
static int32_t g_currentQueue = -1;

// Settles the live record's name; the caller holds the lock.
static int32_t settle(std::string_view systemDefault) {
    return SettlePrintQueueName(g_queueList, systemDefault, g_profile.printQueueName,
                                sizeof g_profile.printQueueName);
}

int32_t FindPrintQueue(const std::vector<PrintQueueInfo> &queues, std::string_view name) {
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].name == name)
            return int32_t(i);
    return -1;
}

int32_t FindStoredPrintQueue(const std::vector<PrintQueueInfo> &queues, std::string_view stored) {
    int32_t exact = FindPrintQueue(queues, stored);
    // A name shorter than the field can hold was not cut, so only an exact match counts. In a
    // field of 8 bytes, 7 characters go on to the prefix search and 6 do not.
    if (exact >= 0 || stored.size() + 1 < sizeof g_profile.printQueueName)
        return exact;
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].name.starts_with(stored))
            return int32_t(i);
    return -1;
}

int32_t SettlePrintQueueName(const std::vector<PrintQueueInfo> &queues,
                             std::string_view systemDefault, char *name, size_t size) {
    if (queues.empty() || size == 0)
        return -1;
    // Without a ';', find gives npos and substr keeps the whole setting. "LP1;LP2" gives "LP1";
    // ";LP2" gives an empty name, which the first queue replaces.
    std::string_view def = systemDefault.substr(0, systemDefault.find(';'));
    if (def.empty())
        def = queues.front().name;
    // A stored name from an edited profile need not be terminated.
    name[size - 1] = '\0';
    std::string_view stored = FixedText(name, size);
    if (stored.empty() || FindStoredPrintQueue(queues, stored) < 0)
        StoreText(name, size, def);
    // Searched again because the name may just have become a default that no queue bears; index 0
    // and its name are then set together.
    int32_t found = FindStoredPrintQueue(queues, FixedText(name, size));
    if (found < 0) {
        found = 0;
        StoreText(name, size, queues.front().name);
    }
    return found;
}

uint32_t QueryPrintQueues(bool showDialog) {
    std::vector<PrintQueueInfo> shown;
    char chosen[sizeof g_profile.printQueueName] = {};
    {
        std::lock_guard lock(g_lock);
        std::vector<PrintQueueInfo> queues = ListPrintQueues();
        if (queues.empty()) {
            g_queueList.clear();
            g_currentQueue = -1;
            return PRINT_NO_QUEUE;
        }
        g_queueList = std::move(queues);
        g_currentQueue = settle(DefaultPrintQueueName());
        if (!showDialog)
            return PRINT_QUEUE_FOUND;
        shown = g_queueList;
        std::memcpy(chosen, g_profile.printQueueName, sizeof chosen);
    }
    // Looked up in the copy, since g_currentQueue may change once the lock is released.
    const int32_t selected = FindStoredPrintQueue(shown, FixedText(chosen));
    const bool accepted =
        RunPrinterSetupDialog(g_app.frame, shown, selected, chosen, sizeof chosen) == 1;
    // The choice comes back as a name, not an index, because an index into the copy may mean
    // another queue in a list read since.
    std::lock_guard lock(g_lock);
    if (accepted)
        StoreText(g_profile.printQueueName, FixedText(chosen));
    // The engine may have read the list again while the dialog was open.
    g_currentQueue = settle("");
    return g_currentQueue >= 0 ? PRINT_QUEUE_FOUND : PRINT_NO_QUEUE;
}

void ClearPrintQueueName() {
    std::lock_guard lock(g_lock);
    std::memset(g_profile.printQueueName, 0, sizeof g_profile.printQueueName);
}

bool CurrentPrintQueue(PrintQueueInfo *out) {
    std::lock_guard lock(g_lock);
    if (g_currentQueue < 0 || size_t(g_currentQueue) >= g_queueList.size())
        return false;
    *out = g_queueList[size_t(g_currentQueue)];
    return true;
}
