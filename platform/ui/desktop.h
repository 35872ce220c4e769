// Message boxes, alarms and tones, clipboard and help: the desktop services Part code uses.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class BoxIcon { None, Warning, Information };
// A message box with a single Cancel button, modal to `owner` (0: no owner).
void ShowMessageBox(Window owner, std::string_view caption, std::string_view text, BoxIcon icon);

// The message box now up (modal, with its own loop), for tests that look at one from a timer.
struct MessageBoxView {
    std::string caption, text;
    BoxIcon icon = BoxIcon::None;
    std::vector<std::string> buttons; // their texts, in order
    Window owner = 0;                 // 0: the desktop
};
bool ActiveMessageBox(MessageBoxView *view); // false when none is up
// How the texts of the message box now up fit it (dialog.h); false when none is up.
bool InspectActiveMessageBox(struct DialogView *view);
void CloseActiveMessageBox();  // as its Cancel button does
void AcceptActiveMessageBox(); // as its OK button does, where it has one

// A question with OK (the default) and Cancel, modal to `owner`; true for OK.
bool AskOkCancel(Window owner, std::string_view caption, std::string_view text);

enum class Alarm { Note, Warning, Error };
void SoundAlarm(Alarm a);
void SoundTone(uint32_t frequencyHz, uint32_t durationMs);

// Tests record alarms, tones and message boxes instead of ringing the bell or blocking.
struct DesktopRecorder {
    std::function<void(Alarm)> alarm;
    std::function<void(uint32_t hz, uint32_t ms)> tone;
    std::function<void(std::string_view caption, std::string_view text, BoxIcon)> box;
    std::function<bool(std::string_view caption, std::string_view text)> ask; // OK: true
};
void SetDesktopRecorder(DesktopRecorder r); // empty members restore the real behaviour

// Plain text on the clipboard (Ctrl+Ins, Shift+Ins) or on the selection that marking sets and a
// middle click pastes (X's PRIMARY; where the window system has none, setting it does nothing
// and reading it gives the empty text). It is read as characters in `encoding` (in UTF-8 a byte
// that is no part of a character as its Latin-1 one); ClipboardText gives it back in `encoding`
// (a character Latin-1 has not as '?').
enum class ClipboardKind { Clipboard, Selection };
bool SetClipboardText(std::string_view text, UiEncoding encoding,
                      ClipboardKind kind = ClipboardKind::Clipboard);
std::string ClipboardText(UiEncoding encoding = UiEncoding::Latin1,
                          ClipboardKind kind = ClipboardKind::Clipboard);

// Help: an HTML file shown in a help window, opened at a panel's anchor ("panel-372"). The
// window opens on the screen of the program's frame, wholly on it and sized to fit it, and
// keeps a history of the panels shown and the links followed, with Back and Forward.
bool HelpLoad(const std::string &path);
bool HelpShowPanel(uint32_t panel);

// The help window as it stands, for tests. Rectangles are in desktop pixels from its top-left
// corner.
struct DesktopRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
struct HelpWindowView {
    bool visible = false;
    DesktopRect window;      // with the window manager's frame around it
    DesktopRect screen;      // the free area of the screen it is on
    DesktopRect frameScreen; // the free area of the program frame's screen
    bool backEnabled = false, forwardEnabled = false;
    std::string anchor; // of the place shown ("panel-372"), empty at the top
};
bool InspectHelpWindow(HelpWindowView *view); // false when there is no help window
// The widths of the window manager's frame around a window.
struct FrameWidths {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// Where the help window goes, with its frame: wholly inside `free` (the free area of the
// program frame's screen), centred over `frame` where there is room, its text area `want`
// in size or as much of it as the screen holds.
DesktopRect PlaceHelpWindow(const DesktopRect &frame, const DesktopRect &free, DesktopRect want,
                            const FrameWidths &widths);
void HelpBack();        // as the Back button does
void HelpForward();     // as the Forward button does
void HelpCloseWindow(); // as its close button does
std::string EnvironmentValue(const char *name);
bool FileExists(const std::string &path);
// The installed data folder (the help file, macros/): the one beside the running program's
// bin folder when it has one (an install moved to another prefix), else the folder the
// build was configured to install to (share/zelvon under its prefix).
std::string InstalledDataDir();
// The source tree's resources folder when the running program lies in the build tree that
// made it; empty for an installed (or copied) program.
std::string BuildTreeDataDir();
