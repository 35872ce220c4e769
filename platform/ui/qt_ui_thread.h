// Private to the window layer: the user-interface thread and the events it serves in order.
#pragma once

#include "platform/ui/window.h"

#include <QEvent>
#include <functional>
#include <memory>

class QObject;
struct SendLatch;

// Whether the caller runs on the user-interface thread; false before the application exists.
bool OnUiThread();
// Runs `fn` on the user-interface thread and waits (directly when already there, or when
// there is no application yet).
void RunOnUi(const std::function<void()> &fn);

// Something for the user-interface thread to do: a message for a window or a call. One
// object of that thread serves them all, so they keep their order whatever they are for.
struct UiEvent : QEvent {
    UiEvent();
    // An event dropped unserved (its receiver went away) must not strand its sender.
    ~UiEvent() override;
    // Runs on the user-interface thread; what it returns is the waiting sender's result.
    virtual MsgResult serve() = 0;
    std::shared_ptr<SendLatch> latch; // set when a sender waits for the result
    bool completed = false;
};

// Hands `ev` to the user-interface thread, which owns it from then on. Everything the poster
// wrote before the post (the parameters' payloads too) is that thread's to read once the
// event is served.
void PostToUi(UiEvent *ev);
// The object of the user-interface thread that serves the posted events. It also holds what
// no widget holds: that thread's object windows and the timers of its windows.
QObject *UiDispatcher();
