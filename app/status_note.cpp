// The title-bar note: set by the client, rebuilt into the title with the status, timed out.
#include "app/status_note.h"

#include "core/client_messages.h"
#include "resources/timer_ids.h"

#include <cstdio>
#include <cstring>

// The client's alone: set, read and cleared on the user-interface thread.
static char g_note[64];

void ShowStatusNote(Window client, const char *text) {
    std::snprintf(g_note, sizeof g_note, "%s", text);
    // Restarting the timer gives a repeated note its full time again.
    StartTimer(client, TID_STATUS_NOTE, STATUS_NOTE_MS);
    PostMsg(client, UM_STATUS);
}

bool StatusNoteTimer(Window client, MsgParam id) {
    if (id != TID_STATUS_NOTE)
        return false;
    StopTimer(client, TID_STATUS_NOTE);
    g_note[0] = '\0';
    PostMsg(client, UM_STATUS);
    return true;
}

void AppendStatusNote(char *buf, size_t size) {
    if (!g_note[0] || size == 0)
        return;
    size_t used = std::strlen(buf);
    if (used < size)
        std::snprintf(buf + used, size - used, "  %s", g_note);
}
