// The status line under the display: the link's name (and the device a COM name stands for),
// a serial line's rate and frame, the link's state, logging, review and direct mode and a dump
// dialect other than the classic one. A child window of the client, kept up to date on the
// user-interface thread from what the engine publishes.
#pragma once

#include "platform/ui/window.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class LinkShown { Open, Reopening, Closed, CannotOpen };

// What the status line says, gathered from the live state or made by a test.
struct StatusFacts {
    std::string port;   // as the settings name it
    std::string device; // the device a COM name stands for; empty otherwise
    bool line = false;  // a serial line (or a console server's), whose settings are shown
    int32_t rate = 0, dataBits = 8, parity = 0, stopBits = 0; // the record's codes
    std::string serverLine; // a console server's report of its line, in place of the record's
    LinkShown state = LinkShown::Closed;
    std::string reason;  // why it cannot open
    std::string logName; // empty: not logging
    bool review = false, direct = false, hex = false;
    std::string dialect; // empty: the classic one
};

// A name of more than kShortNameMost characters (a socket's path in a deep folder) keeps its
// first kShortNameHead and its end, with "..." between, so that the parts after it stay on the
// line: "/tmp/zelvon-unpr...tus-ss1xb83z/sim.sock".
constexpr size_t kShortNameMost = 40, kShortNameHead = 16;
std::string ShortName(const std::string &name);

// The line's frame as terminals write it: "8N1", "7E1", "8O1.5".
std::string LineFrame(int32_t dataBits, int32_t parity, int32_t stopBits);
// "COM1 (/dev/ttyS0)   9600 8N1   open   Logging ZELVON.LOG   Review   Direct   Hex view
// Dumps: gdb"
std::string FormatStatusLine(const StatusFacts &facts);
// The facts as they stand now.
StatusFacts CurrentStatusFacts();

// Creates the status line's window, a child of the client, hidden until laid out.
Window CreateStatusLine(Window client, uint32_t id);
// The height the layout gives it: 0 while the preference hides it.
int32_t StatusLineHeight(Window statusLine);
// Sets its text from CurrentStatusFacts() where it has changed.
void UpdateStatusLine(Window statusLine);
