// The status line's text and its window.
#include "app/status_line.h"

#include "app/hex_view.h"
#include "core/app_state.h"
#include "core/dialog_text.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "link/link_session.h"
#include "platform/os/link_device.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"

#include <cstdio>
#include <vector>

// Builds the status line in two steps: a snapshot of the live link, profile, preference and mode
// state is gathered into a StatusFacts, and a formatter that reads nothing else turns that into
// one line of text. UpdateStatusLine runs both and compares the result with what the window shows
// before setting it. The formatter can therefore be exercised with made-up facts and no link.
// Parts are set apart by the gap below, and a part with nothing to say leaves no gap behind.
static constexpr const char *kGap = "   ";

std::string ShortName(const std::string &name) {
    // Character starts, so that a UTF-8 name is never cut inside a character.
    std::vector<size_t> starts;
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them
    // alone: the two bytes C3 A9 count as one character.
    for (size_t i = 0; i < name.size(); ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    if (starts.size() <= kShortNameMost)
        return name;
    // 40 - 16 - 3 leaves 21 characters for the end, so a shortened name is exactly 40 long. At 41
    // characters the tail starts at index 20, past the head's 16, so the two never overlap.
    const size_t tail = kShortNameMost - kShortNameHead - 3;
    return name.substr(0, starts[kShortNameHead]) + "..." +
           name.substr(starts[starts.size() - tail]);
}

std::string LineFrame(int32_t dataBits, int32_t parity, int32_t stopBits) {
    static constexpr char kParity[] = {'N', 'O', 'E', 'M', 'S'};
    static constexpr const char *kStops[] = {"1", "1.5", "2"};
    // The codes index the tables, so they are range-checked first; an unknown one shows as "?".
    // Codes 8, 1, 1 give "8O1.5", as stop code 1 means one and a half.
    const char p = parity >= 0 && parity < 5 ? kParity[parity] : '?';
    const char *stops = stopBits >= 0 && stopBits < 3 ? kStops[stopBits] : "?";
    return std::to_string(dataBits) + p + stops;
}

static const char *state_text(LinkShown s) {
    switch (s) {
    case LinkShown::Open: return "open";
    case LinkShown::Reopening: return "down, reopening";
    case LinkShown::Closed: return "closed";
    case LinkShown::CannotOpen: return "cannot open";
    }
    return "";
}

std::string FormatStatusLine(const StatusFacts &f) {
    std::string s = f.port.empty() ? std::string("(no port)") : ShortName(f.port);
    if (!f.device.empty())
        s += " (" + ShortName(f.device) + ")";
    // A server's own report replaces the stored rate and frame, which may differ from what its
    // line really uses.
    if (f.line && !f.serverLine.empty())
        s += kGap + f.serverLine + " (the server's)";
    else if (f.line)
        s += kGap + std::to_string(f.rate) + " " + LineFrame(f.dataBits, f.parity, f.stopBits);
    s += kGap;
    s += state_text(f.state);
    if (f.state == LinkShown::CannotOpen && !f.reason.empty())
        s += ": " + f.reason;
    // The std::string is needed: kGap and a literal are both pointers and cannot be added.
    if (!f.logName.empty())
        s += kGap + std::string("Logging ") + ShortName(f.logName);
    if (f.review)
        s += kGap + std::string("Review");
    if (f.direct)
        s += kGap + std::string("Direct");
    if (f.hex)
        s += kGap + std::string("Hex view");
    if (!f.dialect.empty())
        s += kGap + std::string("Dumps: ") + f.dialect;
    return s;
}

// A reason is one line in the status line: the first line of it.
static std::string first_line(std::string text) {
    const size_t end = text.find('\n');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

StatusFacts CurrentStatusFacts() {
    StatusFacts f;
    f.port = std::string(FixedText(g_profile.portName));
    f.device = ComDevicePath(f.port.c_str());
    f.rate = g_profile.baudRate;
    f.dataBits = g_profile.dataBits;
    f.parity = g_profile.parity;
    f.stopBits = g_profile.stopBits;
    const std::string failure = LastOpenFailure();
    const bool open = g_link.port.handle() != 0;
    // A link marked as down or reopening is shown so whatever the handle says; only otherwise do
    // the handle and then the last failure decide.
    switch (g_link.linkDown.load()) {
    case LINK_REOPENING: f.state = LinkShown::Reopening; break;
    case LINK_DOWN: f.state = LinkShown::Closed; break;
    default:
        f.state = open              ? LinkShown::Open
                  : failure.empty() ? LinkShown::Closed
                                    : LinkShown::CannotOpen;
        break;
    }
    // Filled in for any state; the formatter shows it only with CannotOpen.
    f.reason = first_line(failure);
    // The line's settings where they reach a line: a serial device, or a console server's.
    f.line = f.state != LinkShown::CannotOpen &&
             (g_link.port.kind() == LINK_SERIAL || g_link.port.telnet());
    // Needs the state and the line flag settled above. While the link is not open the report stays
    // empty, so the record's settings are shown.
    if (f.line && f.state == LinkShown::Open)
        g_link.port.serverLine(&f.serverLine);
    if (LogIsOpen())
        f.logName = std::string(FixedText(g_profile.logFileName));
    f.review = g_app.reviewMode.load() != 0;
    f.direct = g_app.directMode.load() != 0;
    f.hex = HexViewShown();
    if (g_preferences.dumpDialect.load() != DIALECT_CLASSIC)
        f.dialect = PreferenceValue(*FindPreference("dumpDialect"));
    return f;
}

Window CreateStatusLine(Window client, uint32_t id) {
    return CreateStatusText(client, id);
}

int32_t StatusLineHeight(Window statusLine) {
    if (!statusLine || g_preferences.statusLine.load() != STATUS_LINE_ON)
        return 0;
    return StatusTextHeight(statusLine);
}

void UpdateStatusLine(Window statusLine) {
    if (!statusLine)
        return;
    const std::string text = FormatStatusLine(CurrentStatusFacts());
    char shown[512];
    GetWindowText(statusLine, shown, sizeof shown);
    if (text != shown)
        SetWindowText(statusLine, text);
}
