// Key messages: flags, our own virtual-key codes and the packing of MSG_KEY's parameters.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>

enum KeyFlag : uint32_t {
    KF_CHAR = 0x01,       // carries a character code
    KF_VIRTUALKEY = 0x02, // carries a virtual-key code
    KF_KEYUP = 0x04,      // key release
    KF_CTRL = 0x08,
    KF_SHIFT = 0x10,
    KF_ALT = 0x20,
};

enum VirtualKey : uint32_t {
    VK_NONE = 0,
    VK_BREAK,
    VK_PAUSE,
    VK_ENTER,
    VK_NEWLINE,
    VK_TAB,
    VK_BACKSPACE,
    VK_SPACE,
    VK_ESC,
    VK_UP,
    VK_DOWN,
    VK_LEFT,
    VK_RIGHT,
    VK_PAGEUP,
    VK_PAGEDOWN,
    VK_HOME,
    VK_END,
    VK_INSERT,
    VK_DELETE,
    VK_F1,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    VK_F13,
    VK_F14,
    VK_F15,
    VK_F16,
    VK_F17,
    VK_F18,
    VK_F19,
    VK_F20,
    VK_F21,
    VK_F22,
    VK_F23,
    VK_F24,
};

// The character is a Unicode code point (up to U+10FFFF, 21 bits); the virtual key sits above it.
constexpr MsgParam MakeKeyCode(uint32_t vk, uint32_t ch) {
    return (MsgParam(vk & 0x7FF) << 21) | (ch & 0x1FFFFF);
}
constexpr uint32_t KeyVk(MsgParam mp2) {
    return uint32_t((mp2 >> 21) & 0x7FF);
}
constexpr uint32_t KeyChar(MsgParam mp2) {
    return uint32_t(mp2 & 0x1FFFFF);
}
