// Window system seam: handles, classes, messages, post and send across threads, timers.
// Part code talks to windows only through this header; the Qt side lives in qt_*.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

using Window = uint32_t; // small integer handle; 0 is "no window"
using Msg = uint32_t;
using MsgParam = uintptr_t;
using MsgResult = uintptr_t;
using WindowProc = MsgResult (*)(Window w, Msg msg, MsgParam mp1, MsgParam mp2);

// Window-system messages. Custom messages start at MSG_USER and are private to a window class.
enum : Msg {
    MSG_NULL = 0,
    MSG_CREATE = 1,           // mp1: creation parameter
    MSG_DESTROY = 2,          //
    MSG_SIZE = 3,             // mp1: new width, mp2: new height (pixels)
    MSG_PAINT = 4,            // mp1: PaintContext * (see paint.h)
    MSG_KEY = 5,              // mp1: KeyFlags, mp2: MakeKeyCode(vk, ch) (see keys.h)
    MSG_BUTTON1DOWN = 6,      // mp1: x, mp2: y (signed, lower-left origin, y up)
    MSG_BUTTON1UP = 7,        // as above
    MSG_BUTTON2DOWN = 8,      // as above
    MSG_MOUSEMOVE = 9,        // as above
    MSG_TIMER = 10,           // mp1: timer id
    MSG_COMMAND = 11,         // mp1: command id, mp2: CommandSource
    MSG_CONTROL = 12,         // mp1: MakeControlParam(id, code), mp2: notification value
    MSG_CLOSE = 13,           //
    MSG_SAVEAPPLICATION = 14, //
    MSG_QUIT = 15,       // ends the message loop of the target's thread; never reaches a procedure
    MSG_INITDIALOG = 16, // mp2: creation parameter of the dialog
    MSG_ERASEBACKGROUND = 17,
    MSG_WHEEL = 18,       // mp1: signed wheel turn, 120 a notch, positive away from the user
    MSG_INPUTSEEN = 19,   // mp1: the token of PostOnNextInput (input_watch.h)
    MSG_BUTTON3DOWN = 20, // the middle button; mp1: x, mp2: y as for MSG_BUTTON1DOWN
    MSG_USER = 4096,
};

enum CommandSource : MsgParam { CMDSRC_MENU = 1, CMDSRC_ACCELERATOR = 2, CMDSRC_PUSHBUTTON = 3 };

// Control notification codes sent by dialog controls (MSG_CONTROL, high 16 bits of mp1).
enum : uint32_t {
    CN_CLICKED = 1, // check box, radio button
    CN_CHANGED = 2, // entry field text changed
    CN_SELECT = 3,  // list or combo selection changed
    CN_ENTER = 4,   // list item activated (double click or Enter)
    CN_SCROLL = 5,  // scroll bar moved by the user; mp2: its new position
};

constexpr MsgParam MakeControlParam(uint32_t id, uint32_t code) {
    return (MsgParam(code & 0xFFFF) << 16) | (id & 0xFFFF);
}
constexpr uint32_t ControlId(MsgParam mp1) {
    return uint32_t(mp1 & 0xFFFF);
}
constexpr uint32_t ControlCode(MsgParam mp1) {
    return uint32_t((mp1 >> 16) & 0xFFFF);
}

// Pointer messages carry signed coordinates in pointer-sized parameters.
constexpr MsgParam FromInt(intptr_t v) {
    return MsgParam(v);
}
constexpr intptr_t ToInt(MsgParam v) {
    return intptr_t(v);
}

struct Rect {
    int32_t left = 0, bottom = 0, right = 0, top = 0; // lower-left origin, y grows upward
};

// Pointers in message parameters and window words. A window class's message catalogue wraps
// these in typed functions to post, send and unpack each of its messages, so call sites and
// handlers never convert a parameter themselves. A pointer whose ownership passes is released
// into the parameter only once the post or send has been taken, and taken back exactly once.
template <class T> inline MsgParam ParamOf(T *p) {
    return reinterpret_cast<MsgParam>(p);
}
template <class T> inline T *ParamAs(MsgParam mp) {
    return reinterpret_cast<T *>(mp);
}
template <class T, class D = std::default_delete<T>>
inline std::unique_ptr<T, D> TakeOwnedParam(MsgParam mp) {
    return std::unique_ptr<T, D>(ParamAs<T>(mp));
}

// Registers a class; false if the name is taken. Every class has one pointer-sized window word.
bool RegisterWindowClass(std::string_view name, WindowProc proc);

// Creates a child window of class `cls` on the calling (user-interface) thread, or, with
// parent 0 on any other thread, an invisible object window served by that thread's queue.
// The procedure receives MSG_CREATE (mp1 = createParam) before this returns.
Window CreateWindow(std::string_view cls, Window parent, Window owner, uint32_t id,
                    MsgParam createParam);
// An object window served by the calling thread's message queue (see CreateMessageQueue).
Window CreateObjectWindow(std::string_view cls, MsgParam createParam);
// Destroys a window; a request from another thread is carried out on the owning thread.
void DestroyWindow(Window w);
bool IsWindow(Window w);

uintptr_t GetWindowWord(Window w);
void SetWindowWord(Window w, uintptr_t value);
// The window word as the pointer a class keeps in it.
template <class T> inline T *WindowWordAs(Window w) {
    return reinterpret_cast<T *>(GetWindowWord(w));
}
template <class T> inline void SetWindowWordTo(Window w, T *p) {
    SetWindowWord(w, reinterpret_cast<uintptr_t>(p));
}
uint32_t WindowId(Window w);
Window WindowParent(Window w);
Window WindowOwner(Window w);

// Posting never waits. Sending calls the procedure directly on the same thread, and on
// another thread blocks until that thread's procedure returned. The user-interface thread
// must never send to a window of the engine thread.
bool PostMsg(Window w, Msg msg, MsgParam mp1 = 0, MsgParam mp2 = 0);
MsgResult SendMsg(Window w, Msg msg, MsgParam mp1 = 0, MsgParam mp2 = 0);
// Post and send with a pointer whose ownership passes to the receiver (mp1): it is released
// only when the message was taken, so a failed post or send leaves nothing behind. A send is
// taken when it returns non-zero (a procedure taking ownership answers non-zero).
template <class T, class D>
inline bool PostOwned(Window w, Msg msg, std::unique_ptr<T, D> p, MsgParam mp2 = 0) {
    if (!PostMsg(w, msg, ParamOf(p.get()), mp2))
        return false;
    p.release();
    return true;
}
template <class T, class D>
inline MsgResult SendOwned(Window w, Msg msg, std::unique_ptr<T, D> p, MsgParam mp2 = 0) {
    MsgResult r = SendMsg(w, msg, ParamOf(p.get()), mp2);
    if (r)
        p.release();
    return r;
}
// The handling a message gets when the class procedure passes it on.
MsgResult DefaultProc(Window w, Msg msg, MsgParam mp1, MsgParam mp2);

// Places `proc` in front of the window's procedure and returns the one it replaced;
// CallProc lets the new procedure pass messages on to it.
WindowProc SubclassWindow(Window w, WindowProc proc);
MsgResult CallProc(WindowProc proc, Window w, Msg msg, MsgParam mp1, MsgParam mp2);

// Message queues of threads other than the user-interface thread.
bool CreateMessageQueue();  // for the calling thread
void DestroyMessageQueue(); // for the calling thread; windows left on it become stale
// Serves the calling thread's queue (or the user-interface loop) until MSG_QUIT arrives.
void RunMessageLoop();
bool IsUiThread();

// Timers of a window; ticks arrive as MSG_TIMER on the window's own thread.
bool StartTimer(Window w, uint32_t id, uint32_t periodMs);
void StopTimer(Window w, uint32_t id);

void ShowWindow(Window w, bool show);
// Shows the window's top-level window, brings it to the top and activates it.
void ActivateWindow(Window w);
bool IsWindowVisible(Window w);
void EnableWindow(Window w, bool enable);
bool IsWindowEnabled(Window w);
// Makes the window and its children refuse input as a disabled window does, without changing
// how they look: key presses and releases go to the window's own procedure (as a disabled
// window's keys reach it through its frame), pointer, wheel and text input are dropped. The
// keyboard focus stays where it is. Holds do not count: one release ends it.
void HoldInput(Window w, bool hold);
bool InputHeld(Window w);
void SetFocus(Window w);
Window FocusWindow();
// The window within w's top-level window that has the focus, or gets it when that window is
// next activated; 0 when none.
Window FocusWindowOf(Window w);
// Position and size relative to the parent, lower-left origin.
void SetWindowRect(Window w, int32_t x, int32_t y, int32_t width, int32_t height);
Rect WindowRect(Window w);                    // left/bottom 0, right = width, top = height
void InvalidateRect(Window w, const Rect *r); // null: the whole window
// Paints what is invalidated in the window's top-level window now, rather than when the
// event loop comes to it (which a stream of posted messages can put off); nothing while a
// paint is running.
void UpdateWindow(Window w);
// Moves the window's contents up by dy pixels (down for negative dy) and invalidates
// what the move uncovered. What was invalidated before is painted first, so the move never
// carries pixels that were still due to be repainted.
void ScrollWindow(Window w, int32_t dy);
// The window's pixels are kept between paints: the procedure is asked to paint only what was
// invalidated, a scroll moves the kept pixels, and whatever the window system wants shown
// again is copied from them.
void KeepWindowPixels(Window w);
// Marks a window as painting every pixel itself, so scrolling is a blit.
void SetOpaquePaint(Window w, bool opaque);
bool CapturePointer(Window w, bool capture);

// How the program's texts are read as characters where they meet the window system: one byte
// a character (Latin-1), or UTF-8, where a byte that is no part of a well-formed character is
// its Latin-1 character.
enum class UiEncoding : uint8_t { Latin1, Utf8 };
// Where the window layer learns the encoding in force for the texts of windows, controls,
// lists and message boxes: asked at each conversion, from any thread. Without a source (or
// with null) the texts are Latin-1.
void SetUiEncodingSource(UiEncoding (*source)());
UiEncoding CurrentUiEncoding();

// Text of a frame (its title), an entry field or a control, in the encoding in force.
void SetWindowText(Window w, std::string_view text);
// As SetWindowText, but the new text is painted with the next UpdateWindow of a window in the
// same top-level window, or after `limitMs` when none comes first, instead of in a paint of
// its own. What the text is changes at once.
void SetWindowTextWithNextPaint(Window w, std::string_view text, uint32_t limitMs);
// Copies at most size - 1 bytes and a terminating zero; returns the bytes copied. A text cut
// to the buffer ends on a whole character.
size_t GetWindowText(Window w, char *buf, size_t size);
// As GetWindowText, and empties the text in the same step: from another thread one wait for
// the window's thread instead of two.
size_t TakeWindowText(Window w, char *buf, size_t size);
// At most `limit` characters, and in UTF-8 at most `limit` bytes: a key or a paste that would
// go beyond it is cut to what fits, never inside a character.
void SetTextLimit(Window w, uint32_t limit);

// The single-line entry field control.
Window CreateEntryField(Window parent, uint32_t id, uint32_t textLimit);
// Height of one text line in the entry field's font (pixels).
int32_t EntryFieldTextHeight(Window entry);
// Shows the entry field's text in a font of the public font list (FontInfo::match, paint.h).
void SetEntryFieldFont(Window entry, uint32_t fontMatch);
// The match of the font list the entry field's text is shown in; 0 when it is none of them.
uint32_t EntryFieldFont(Window entry);
// A one-line text child of `parent` in the system's font, for a status line, created hidden;
// SetWindowText sets its text, GetWindowText reads it.
Window CreateStatusText(Window parent, uint32_t id);
// The height one line of it takes (pixels).
int32_t StatusTextHeight(Window statusText);
// Puts `text` into the entry field at its cursor, in place of a selected part, as typing
// would; the text limit holds.
void InsertEntryFieldText(Window entry, std::string_view text);
