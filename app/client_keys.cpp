// The client window's keyboard: control shortcuts, line sending, review keys, F-key programs
// and the recall of earlier command lines.
#include "app/client_keys.h"

#include "app/entry_line.h"
#include "app/hex_view.h"
#include "app/paste.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "resources/menu_ids.h"
#include "settings/user_profile.h"

#include <cctype>
#include <cstring>
#include <string_view>

// The control strings keys send. They live for the whole process because the engine reads
// them after the post.
static const char kCtrlA[] = "\x01";
static const char kBreak[] = "\x03";
static const char kXon[] = "\x11";
static const char kXoff[] = "\x13";

static constexpr uint32_t kFunctionKeysPerPage = 12;

// The client makes itself inert before every request; UM_DONE re-enables it.
static void post_request(Window client, Msg request, MsgParam arg) {
    SendMsg(client, UM_DISABLE);
    PostMsg(g_app.engine.load(), request, client, arg);
}

static void send_fixed(Window client, const char *text) {
    post_request(client, UM_SENDLINE, FixedTextParam(text));
}

static MsgParam plain_key(uint32_t vk) {
    return MakeKeyCode(vk, 0);
}

// The letter a shortcut's character stands for; 0 for a character beyond Latin-1, whose low
// byte may look like one (U+0141 is not A).
static int shortcut_letter(uint32_t ch) {
    return ch <= 0xFF ? std::toupper(static_cast<unsigned char>(ch)) : 0;
}

// Ctrl with + (Ctrl+Shift+= as terminals take it, and the keypad's +), =, - and 0: the zoom of
// the View menu.
static bool on_zoom_key(Window client, MsgParam mp1, uint32_t ch) {
    if (!(mp1 & KF_CTRL) || (mp1 & KF_ALT))
        return false;
    uint32_t command = 0;
    switch (ch <= 0xFF ? ch : 0) { // beyond Latin-1 a low byte is no key of these
    case '+':
    case '=': command = CMD_ZOOM_IN; break;
    case '-': command = CMD_ZOOM_OUT; break;
    case '0': command = CMD_ZOOM_NORMAL; break;
    default: return false;
    }
    SendMsg(client, MSG_COMMAND, command, CMDSRC_ACCELERATOR);
    return true;
}

static void on_shortcut(Window client, uint32_t ch) {
    switch (shortcut_letter(ch)) {
    case 'A': send_fixed(client, kCtrlA); break;
    case 'C': SendMsg(client, MSG_KEY, KF_VIRTUALKEY, plain_key(VK_BREAK)); break;
    case 'S': send_fixed(client, kXoff); break;
    case 'Q': send_fixed(client, kXon); break;
    case 'F': post_request(client, UM_SEARCHAGAIN, 0); break;
    default: break;
    }
}

static void on_break(Window client) {
    DropPastedLines();
    // Leave review first, so the break-in message is seen as it arrives.
    if (g_app.reviewMode.load())
        SendSetReview(ShownDisplay(), false);
    send_fixed(client, kBreak);
}

static void on_pause(Window client) {
    ++g_app.pausePresses;
    send_fixed(client, (g_app.pausePresses & 1) ? kXoff : kXon);
}

static void on_enter(Window client) {
    HandOverEntryLine();
    post_request(client, UM_SENDLINE, 0);
    // The engine takes the copy, so the field is emptied after the post, not before it.
    ClearEntryLine();
    if (g_app.reviewMode.load())
        SendMsg(ShownDisplay(), MSG_KEY, KF_VIRTUALKEY, plain_key(VK_ESC));
}

static void on_tab() {
    SetFocus(g_app.entry);
    g_app.historyCursor = nullptr;
}

static void on_esc(MsgParam mp1, MsgParam mp2) {
    DropPastedLines();
    if (g_app.reviewMode.load()) {
        SendMsg(ShownDisplay(), MSG_KEY, mp1, mp2);
        return;
    }
    SetWindowText(g_app.entry, "");
    SetFocus(g_app.entry);
    g_app.historyCursor = nullptr;
}

static void on_up_down(uint32_t vk, MsgParam mp1, MsgParam mp2) {
    bool review = g_app.reviewMode.load() != 0;
    if (!review && !(mp1 & KF_SHIFT)) {
        HistoryRecall(vk == VK_UP);
        return;
    }
    if (!review)
        SendSetReview(ShownDisplay(), true);
    SendMsg(ShownDisplay(), MSG_KEY, mp1, mp2);
}

// The reserved keys have no program: their entries hold only the placeholder "n/a". F1 and
// F10 do what the desktop does with them; the Alt ones belong to the window manager.
static void on_reserved_key(uint32_t index) {
    constexpr uint32_t kHelpKey = 0, kMenuKey = 9;
    constexpr uint32_t kFramePanel = 372;
    if (index == kHelpKey)
        HelpShowPanel(kFramePanel);
    else if (index == kMenuKey)
        ActivateMenuBar(g_app.frame, true);
}

static void on_function_key(Window client, uint32_t vk, MsgParam mp1) {
    uint32_t index = vk - VK_F1;
    // One page per shift key; Shift wins over Ctrl, Ctrl over Alt.
    if (mp1 & KF_SHIFT)
        index += kFunctionKeysPerPage;
    else if (mp1 & KF_CTRL)
        index += 2 * kFunctionKeysPerPage;
    else if (mp1 & KF_ALT)
        index += 3 * kFunctionKeysPerPage;
    if (IsReservedFunctionKey(int(index))) {
        on_reserved_key(index);
        return;
    }
    const FunctionKeyEntry &key = g_profile.functionKeys[index];
    SetWindowText(g_app.entry, std::string_view(key.text, strnlen(key.text, sizeof key.text)));
    if (key.submitWithEnter)
        PostMsg(client, MSG_KEY, KF_VIRTUALKEY, plain_key(VK_ENTER));
}

static void on_virtual_key(Window client, uint32_t vk, MsgParam mp1, MsgParam mp2) {
    switch (vk) {
    case VK_BREAK: on_break(client); break;
    case VK_PAUSE: on_pause(client); break;
    case VK_ENTER:
    case VK_NEWLINE: on_enter(client); break;
    case VK_TAB: on_tab(); break;
    case VK_ESC: on_esc(mp1, mp2); break;
    case VK_UP:
    case VK_DOWN: on_up_down(vk, mp1, mp2); break;
    case VK_PAGEUP:
    case VK_PAGEDOWN: SendMsg(ShownDisplay(), MSG_KEY, mp1, mp2); break;
    default:
        if (vk >= VK_F1 && vk <= VK_F12)
            on_function_key(client, vk, mp1);
        break;
    }
}

static bool is_break(MsgParam mp1, MsgParam mp2) {
    if (mp1 & KF_VIRTUALKEY)
        return KeyVk(mp2) == VK_BREAK;
    return (mp1 & KF_CTRL) && shortcut_letter(KeyChar(mp2)) == 'C';
}

MsgResult ClientOnKey(Window client, MsgParam mp1, MsgParam mp2) {
    bool release = (mp1 & KF_KEYUP) != 0;
    // While a request runs, keys reach the client only through its frame, and only Break
    // acts: a running macro sends it to the debugger at once.
    if (g_app.busy.load()) {
        if (!release && is_break(mp1, mp2))
            g_link.breakRequest.post();
        return 1;
    }
    // Releases carry the same character as their press; acting on both would send twice.
    if (!release && (mp1 & (KF_CHAR | KF_CTRL)) && !on_zoom_key(client, mp1, KeyChar(mp2)))
        on_shortcut(client, KeyChar(mp2));
    if (!(mp1 & KF_VIRTUALKEY) || release)
        return 1;
    on_virtual_key(client, KeyVk(mp2), mp1, mp2);
    return DefaultProc(client, MSG_KEY, mp1, mp2);
}

void HistoryRecall(bool up) {
    const StringQueue &history = g_app.history;
    if (!history.head)
        return;
    StringQueueNode *cursor = g_app.historyCursor;
    if (up)
        cursor = (cursor && cursor->prev) ? cursor->prev : history.tail;
    else
        cursor = (cursor && cursor->next) ? cursor->next : history.head;
    g_app.historyCursor = cursor;
    SetWindowText(g_app.entry, cursor->text);
}
