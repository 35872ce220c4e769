// ENTRYWINPROC: word-sized cursor steps in the command entry field, and direct mode, where
// every key press goes to the debugger at once: a control byte, or the character's bytes in
// the encoding in force.
#include "app/entry_field.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/link_state.h"
#include "platform/ui/desktop.h"
#include "platform/ui/keys.h"
#include "settings/preferences.h"

#include <cctype>
#include <cstdint>
#include <cstring>

WindowProc g_entryBaseProc = nullptr;

// Ctrl+Left/Right move this many characters instead of a word.
static constexpr int kCursorStep = 5;

// The letters whose Ctrl combination the debugger understands as a control byte.
static bool is_control_letter(int upper) {
    return upper > 0 && std::strchr("ACDGHIJMQSZ", upper) != nullptr;
}

static int virtual_key_byte(uint32_t vk) {
    switch (vk) {
    case VK_ENTER:
    case VK_NEWLINE: return 0x0D;
    case VK_BACKSPACE: return 0x08;
    case VK_TAB: return 0x09;
    case VK_ESC: return 0x1B;
    case VK_SPACE: return 0x20;
    case VK_BREAK: return 0x03;
    default: return -1;
    }
}

static DirectBytes one_byte(int byte) {
    DirectBytes out;
    if (byte >= 0) {
        out.bytes[0] = uint8_t(byte);
        out.count = 1;
    }
    return out;
}

static DirectBytes character_bytes(uint32_t ch, TextEncoding encoding) {
    DirectBytes out;
    if (encoding == TextEncoding::Utf8) {
        char utf8[4];
        out.count = uint8_t(EncodeUtf8(ch, utf8));
        std::memcpy(out.bytes, utf8, out.count);
    } else if (ch <= 0xFF) {
        out = one_byte(int(ch));
    } else {
        out.refused = true;
    }
    return out;
}

DirectBytes DirectModeBytes(MsgParam mp1, MsgParam mp2, TextEncoding encoding) {
    if (mp1 & KF_KEYUP)
        return {};
    // A named key decides alone, so Space (a key and a character) gives one byte.
    if (mp1 & KF_VIRTUALKEY)
        return one_byte(virtual_key_byte(KeyVk(mp2)));
    const uint32_t ch = KeyChar(mp2);
    // Only a Latin-1 code can be a Ctrl letter: the low byte of a wider one may look like one.
    if ((mp1 & KF_CTRL) && ch != 0 && ch <= 0xFF) {
        int upper = std::toupper(static_cast<int>(ch));
        return one_byte(is_control_letter(upper) ? upper - 0x40 : -1);
    }
    if ((mp1 & KF_CHAR) && !(mp1 & (KF_CTRL | KF_ALT)))
        return character_bytes(ch, encoding);
    return {};
}

static bool is_ctrl_arrow(MsgParam mp1, uint32_t vk) {
    return (mp1 & KF_VIRTUALKEY) && (mp1 & KF_CTRL) && !(mp1 & KF_KEYUP) &&
           (vk == VK_LEFT || vk == VK_RIGHT);
}

// Shift+Insert and Ctrl+V paste the clipboard through the client, which asks before a text of
// several lines becomes commands.
static bool is_paste_key(MsgParam mp1, MsgParam mp2) {
    if ((mp1 & (KF_KEYUP | KF_ALT)) != 0)
        return false;
    if (mp1 & KF_VIRTUALKEY)
        return KeyVk(mp2) == VK_INSERT && (mp1 & KF_SHIFT) && !(mp1 & KF_CTRL);
    return (mp1 & KF_CTRL) && !(mp1 & KF_SHIFT) && (KeyChar(mp2) | 0x20) == 'v';
}

static MsgResult on_key(Window w, MsgParam mp1, MsgParam mp2) {
    uint32_t vk = KeyVk(mp2);
    if (!g_app.directMode.load() && is_paste_key(mp1, mp2)) {
        SendPaste(WindowOwner(w), ClipboardKind::Clipboard);
        return 1;
    }
    // The release of a paste key is not the line edit's either.
    if (!g_app.directMode.load() && is_paste_key(mp1 & ~MsgParam(KF_KEYUP), mp2))
        return 1;
    if (is_ctrl_arrow(mp1, vk)) {
        for (int i = 0; i < kCursorStep; ++i)
            CallProc(g_entryBaseProc, w, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(vk, 0));
        return 1;
    }
    if (!g_app.directMode.load())
        return CallProc(g_entryBaseProc, w, MSG_KEY, mp1, mp2);
    // Direct mode consumes every key; the write's result is not examined. The write keeps the
    // port's rule (core/link_state.h): it waits at most for a write in progress, and fails at
    // once while the link is down.
    const DirectBytes out = DirectModeBytes(mp1, mp2, PreferredEncoding());
    if (out.refused)
        SoundAlarm(Alarm::Note);
    else if (out.count)
        LinkSend(out.bytes, out.count);
    return 1;
}

MsgResult ENTRYWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_KEY: return on_key(w, mp1, mp2);
    case MSG_BUTTON3DOWN:
        if (!g_app.directMode.load())
            SendPaste(WindowOwner(w), ClipboardKind::Selection);
        return 0;
    default: return CallProc(g_entryBaseProc, w, msg, mp1, mp2);
    }
}

int32_t FollowDisplayFont(Window entry, Window display) {
    if (const uint32_t match = SendQueryFont(display))
        SetEntryFieldFont(entry, match);
    return EntryFieldTextHeight(entry);
}
