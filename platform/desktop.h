// Message boxes, alarms and tones, clipboard and help: the desktop services Part code uses.
#pragma once

#include "platform/window.h"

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
void CloseActiveMessageBox();                // as its Cancel button does

enum class Alarm { Note, Warning, Error };
void SoundAlarm(Alarm a);
void SoundTone(uint32_t frequencyHz, uint32_t durationMs);

// Tests record alarms, tones and message boxes instead of ringing the bell or blocking.
struct DesktopRecorder {
    std::function<void(Alarm)> alarm;
    std::function<void(uint32_t hz, uint32_t ms)> tone;
    std::function<void(std::string_view caption, std::string_view text, BoxIcon)> box;
};
void SetDesktopRecorder(DesktopRecorder r); // empty members restore the real behaviour

bool SetClipboardText(std::string_view text);
std::string ClipboardText();

// Help: an HTML file shown in a help window, opened at a panel's anchor ("panel-372").
bool HelpLoad(const std::string &path);
bool HelpShowPanel(uint32_t panel);
std::string EnvironmentValue(const char *name);
bool FileExists(const std::string &path);
std::string InstalledDataDir();
// The source tree's resources folder when the running program lies in the build tree that
// made it; empty for an installed (or copied) program.
std::string BuildTreeDataDir();
