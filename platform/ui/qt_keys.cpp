// Translation of Qt key events into MSG_KEY parameters.
#include "platform/ui/qt_keys.h"
#include "platform/ui/keys.h"

#include <QKeyEvent>

// X11 reports Ctrl+Pause as the keysym Break, which Qt leaves without a key code.
static constexpr quint32 kX11BreakKeysym = 0xFF6B;

static uint32_t VirtualKeyOf(const QKeyEvent *e) {
    if (e->nativeVirtualKey() == kX11BreakKeysym)
        return VK_BREAK;
    bool ctrl = e->modifiers() & Qt::ControlModifier;
    int key = e->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + uint32_t(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Cancel: return VK_BREAK;
    case Qt::Key_Pause: return ctrl ? VK_BREAK : VK_PAUSE;
    case Qt::Key_Return: return VK_NEWLINE;
    case Qt::Key_Enter: return VK_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACKSPACE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Escape: return VK_ESC;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_PageUp: return VK_PAGEUP;
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return VK_NONE;
    }
}

bool TranslateKey(const QKeyEvent *e, MsgParam *mp1, MsgParam *mp2) {
    uint32_t flags = 0;
    Qt::KeyboardModifiers mods = e->modifiers();
    if (mods & Qt::ControlModifier)
        flags |= KF_CTRL;
    if (mods & Qt::ShiftModifier)
        flags |= KF_SHIFT;
    if (mods & Qt::AltModifier)
        flags |= KF_ALT;
    if (e->type() == QEvent::KeyRelease)
        flags |= KF_KEYUP;
    uint32_t vk = VirtualKeyOf(e);
    uint32_t ch = 0;
    int key = e->key();
    if ((flags & (KF_CTRL | KF_ALT)) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        // With Ctrl or Alt the text is a control code or empty; the key names the letter.
        ch = uint32_t((flags & KF_SHIFT) ? 'A' : 'a') + uint32_t(key - Qt::Key_A);
    } else if (vk == VK_SPACE) {
        ch = ' ';
    } else if (vk == VK_ENTER || vk == VK_NEWLINE) {
        ch = '\r';
    } else if (vk == VK_NONE) {
        // Any character, beyond Latin-1 too: what it becomes is the encoding's business.
        const QList<uint> text = e->text().toUcs4();
        if (!text.isEmpty() && text[0] >= 0x20 && text[0] != 0x7F && text[0] <= 0x10FFFF)
            ch = text[0];
        else if (key >= 0x20 && key <= 0x7E)
            ch = uint32_t(key); // Ctrl/Alt with punctuation or digits
    }
    if (vk != VK_NONE)
        flags |= KF_VIRTUALKEY;
    if (ch != 0)
        flags |= KF_CHAR;
    if (vk == VK_NONE && ch == 0)
        return false;
    *mp1 = flags;
    *mp2 = MakeKeyCode(vk, ch);
    return true;
}
