// Control notifications from the display window to its owner.
#include "display/notify.h"

void NotifyOwner(const DisplayData *d, uint32_t code, MsgParam value) {
    if (d->owner)
        SendMsg(d->owner, MSG_CONTROL, MakeControlParam(d->windowId, code), value);
}
