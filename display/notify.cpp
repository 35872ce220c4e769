// Control notifications from the display window to its owner.
#include "display/notify.h"

void NotifyOwner(const DisplayOwner &owner, uint32_t code, MsgParam value) {
    if (owner.window)
        SendMsg(owner.window, MSG_CONTROL, MakeControlParam(owner.windowId, code), value);
}
