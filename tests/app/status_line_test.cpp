// The status line's text: each part in its place, and only the parts that apply.
#include "app/status_line.h"

#include <gtest/gtest.h>

namespace {
// Parity and stop bits come in as codes, not as the values shown: parity 0 to 4 gives N, O, E, M,
// S, and stop codes 0, 1, 2 give 1, 1.5 and 2. So (7, 2, 0) reads 7E1. A code outside these ranges
// shows as a question mark, separately for each of the two.
TEST(StatusLine, TheFrameAsTerminalsWriteIt) {
    EXPECT_EQ(LineFrame(8, 0, 0), "8N1");
    EXPECT_EQ(LineFrame(7, 2, 0), "7E1");
    EXPECT_EQ(LineFrame(8, 1, 1), "8O1.5");
    EXPECT_EQ(LineFrame(8, 3, 2), "8M2");
    EXPECT_EQ(LineFrame(8, 4, 0), "8S1");
    EXPECT_EQ(LineFrame(8, 9, 7), "8??");
}

TEST(StatusLine, ALongNameKeepsItsEnds) {
    struct Case {
        const char *name;
        const char *shown;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789"},
        {"/tmp/zelvon-unprivileged.evTjjl/zelvon-e2e-status-ss1xb83z/sim.sock",
         "/tmp/zelvon-unpr...tus-ss1xb83z/sim.sock"},
        // Characters, not bytes: 41 of them, the cut between two, never inside one.
        {"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"
         "\u00e4\u00e4\u00fc"
         "012345678901234567890123",
         "\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4"
         "\u00e4\u00e4..."
         "345678901234567890123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortName(c.name), c.shown);
    }
}

TEST(StatusLine, EachPartInItsPlace) {
    struct Case {
        StatusFacts facts;
        const char *text;
    };
    // The base for the copies below, which inherit its line flag and whatever they do not set. It
    // gives no data bits or parity, so the 8N1 expected for it comes from the defaults of
    // StatusFacts.
    StatusFacts com{};
    com.port = "COM1";
    com.device = "/dev/ttyS0";
    com.line = true;
    com.rate = 9600;
    com.state = LinkShown::Open;
    StatusFacts usb = com;
    usb.port = "/dev/ttyUSB0";
    usb.device = "";
    usb.rate = 115200;
    usb.dataBits = 7;
    usb.parity = 2;
    usb.state = LinkShown::Reopening;
    usb.logName = "ZELVON.LOG";
    usb.review = true;
    // Without the line flag no rate or frame is shown, and the reason appears behind "cannot
    // open".
    StatusFacts pipe{};
    pipe.port = "\\PIPE\\DMPFMT";
    pipe.state = LinkShown::CannotOpen;
    pipe.reason = "nothing listens on /run/user/0/DMPFMT";
    pipe.direct = true;
    pipe.hex = true;
    pipe.dialect = "gdb";
    StatusFacts console = com;
    console.port = "telnet:lab:3001";
    console.device = "";
    // The server's own setting takes the place of the rate and frame, so the 9600 inherited from
    // com must not appear.
    console.serverLine = "115200 8N1";
    StatusFacts closed{};
    closed.port = "tcp:lab:4000";
    closed.state = LinkShown::Closed;
    StatusFacts none{};
    StatusFacts deep{};
    deep.port = "/tmp/zelvon-unprivileged.evTjjl/zelvon-e2e-status-ss1xb83z/sim.sock";
    deep.state = LinkShown::Open;
    // The log name is shortened by the same rule as the port, each on its own: 16 characters, the
    // dots, then 21.
    deep.logName = "/home/developer/projects/kernel/sessions/2027-01-03/ZELVON.LOG";
    // Parts are set apart by three spaces and one that does not apply leaves no gap. A device
    // stands in brackets only when there is one, and facts left at their defaults read as no port,
    // closed.
    const Case cases[] = {
        {com, "COM1 (/dev/ttyS0)   9600 8N1   open"},
        {usb, "/dev/ttyUSB0   115200 7E1   down, reopening   Logging ZELVON.LOG   Review"},
        {pipe, "\\PIPE\\DMPFMT   cannot open: nothing listens on /run/user/0/DMPFMT   Direct   "
               "Hex view   Dumps: gdb"},
        {console, "telnet:lab:3001   115200 8N1 (the server's)   open"},
        {closed, "tcp:lab:4000   closed"},
        {none, "(no port)   closed"},
        {deep, "/tmp/zelvon-unpr...tus-ss1xb83z/sim.sock   open   Logging "
               "/home/developer/...2027-01-03/ZELVON.LOG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatStatusLine(c.facts), c.text);
    }
}
} // namespace
