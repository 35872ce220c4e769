// HandleSendBreak: a break on the link, a SysRq key after it, and why a link takes none.
#include "link/line_break.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"

#include <mutex>
#include <utility>

// Written by the engine, taken by the client as it shows the alert.
static std::mutex g_refusalLock;
static std::string g_refusal;

std::string TakeBreakRefusal() {
    std::lock_guard lock(g_refusalLock);
    return std::exchange(g_refusal, std::string());
}

static RequestAnswer refused(std::string why) {
    {
        std::lock_guard lock(g_refusalLock);
        g_refusal = std::move(why);
    }
    PostMsg(g_app.engine.load(), UM_BREAKREFUSED);
    return AnswerNow(0);
}

static RequestAnswer broken() {
    PostMsg(g_app.engine.load(), UM_LINKBROKEN, UM_SENDBREAK, 0);
    return AnswerNow(0);
}

RequestAnswer HandleSendBreak(Window, MsgParam key) {
    // The kernel takes the key as SysRq's within 5 s of the break; it goes right after it.
    const char letter = char(key & 0xFF);
    std::string why;
    switch (g_link.port.sendBreak(&letter, key != 0 ? 1 : 0, &why)) {
    case LinkPort::BreakResult::Refused:
        // A dropped link waiting to be opened again is no link for the moment.
        if (g_link.linkDown.load() == LINK_REOPENING)
            why = "A break cannot be sent: the link is down until Zelvon has opened it again.";
        return refused(std::move(why));
    case LinkPort::BreakResult::Failed: return broken();
    case LinkPort::BreakResult::Sent: break;
    }
    return AnswerNow(1);
}
