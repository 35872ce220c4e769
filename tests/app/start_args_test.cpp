// The command line: what each form asks for, the errors a bad one gets, and the overrides of
// the loaded record.
#include "app/start_args.h"

#include "core/dialog_text.h"
#include "settings/user_profile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Answers the parser's question about directories from a fixed list, so no case depends on the
// disk. The path arrives as typed, which is why "/boards/" needs its own entry.
bool only_boards_dir(const std::string &path) {
    return path == "/boards" || path == "/boards/" || path == "-dir";
}
// Decides which numbers count as bit rates: 12345 is a well-formed number and is still refused
// because it is not in this list.
bool common_rates(uint32_t r) {
    return r == 9600 || r == 19200 || r == 115200 || r == 4000000;
}

// The arguments are views and own nothing, so they must point at literals or at strings that
// outlive the table. The error is compared only for Bad; the other fields only when the action is
// not Bad.
struct Case {
    std::vector<std::string_view> args;
    StartAction action;
    std::string profileDir, port;
    int32_t rate;
    std::string error; // a part of the message
};

// One character over the 259 that the error message names. It must be defined before kCases:
// objects in one source file are initialised in order, and the table takes a view of this string.
const std::string kLong(260, 'x');

// After "--" everything is positional, so "--help" becomes a port there, and a single "-" is a
// port as well. Help and version win over the rest of the line: "COM1 -h" leaves the port empty,
// and words after --version raise no error. A rate must be digits alone, so a sign or a trailing
// space spoils it.
const Case kCases[] = {
    {{}, StartAction::Run, "", "", 0, ""},
    {{"/dev/ttyUSB0"}, StartAction::Run, "", "/dev/ttyUSB0", 0, ""},
    {{"/dev/ttyUSB0", "115200"}, StartAction::Run, "", "/dev/ttyUSB0", 115200, ""},
    {{"COM2", "4000000"}, StartAction::Run, "", "COM2", 4000000, ""},
    {{"--profile", "/boards", "telnet:lab:3001", "9600"},
     StartAction::Run,
     "/boards",
     "telnet:lab:3001",
     9600,
     ""},
    {{"--profile=/boards/"}, StartAction::Run, "/boards/", "", 0, ""},
    {{"\\PIPE\\DMPFMT", "--profile", "/boards"},
     StartAction::Run,
     "/boards",
     "\\PIPE\\DMPFMT",
     0,
     ""},
    // A directory named like an option is still the option's value.
    {{"--profile", "-dir"}, StartAction::Run, "-dir", "", 0, ""},
    {{"--", "-odd-name"}, StartAction::Run, "", "-odd-name", 0, ""},
    {{"-"}, StartAction::Run, "", "-", 0, ""},
    {{"--help"}, StartAction::Help, "", "", 0, ""},
    {{"COM1", "-h"}, StartAction::Help, "", "", 0, ""},
    {{"--version", "junk", "more", "still"}, StartAction::Version, "", "", 0, ""},
    {{"--", "--help"}, StartAction::Run, "", "--help", 0, ""},
    {{"--profile"}, StartAction::Bad, "", "", 0, "--profile needs a directory"},
    {{"--profile="}, StartAction::Bad, "", "", 0, "--profile needs a directory"},
    {{"--profile", "/nowhere"}, StartAction::Bad, "", "", 0, "/nowhere: no such directory"},
    {{"--port", "COM1"}, StartAction::Bad, "", "", 0, "unknown option --port"},
    {{"-x"}, StartAction::Bad, "", "", 0, "unknown option -x"},
    {{"COM1", "fast"}, StartAction::Bad, "", "", 0, "RATE fast is not a bit rate"},
    {{"COM1", "12345"}, StartAction::Bad, "", "", 0, "RATE 12345 is not a bit rate"},
    {{"COM1", "0"}, StartAction::Bad, "", "", 0, "RATE 0 is not"},
    {{"COM1", "+9600"}, StartAction::Bad, "", "", 0, "RATE +9600 is not"},
    {{"COM1", "9600 "}, StartAction::Bad, "", "", 0, "RATE 9600  is not"},
    {{"COM1", "99999999999"}, StartAction::Bad, "", "", 0, "RATE 99999999999 is not"},
    {{"COM1", "9600", "8N1"}, StartAction::Bad, "", "", 0, "too many arguments: 8N1"},
    {{""}, StartAction::Bad, "", "", 0, "PORT is empty"},
    {{"COM1\nCOM2"}, StartAction::Bad, "", "", 0, "PORT holds a control character"},
    {{kLong}, StartAction::Bad, "", "", 0, "PORT is longer than 259 characters"},
};

TEST(StartArgs, EachFormAndItsErrors) {
    for (const Case &c : kCases) {
        // The brackets make an empty argument or a trailing blank visible in a failure, as in
        // "[COM1][9600 ]". Cutting at 20 characters keeps kLong from flooding the output.
        std::string shown;
        for (std::string_view a : c.args)
            shown += "[" + std::string(a.substr(0, 20)) + "]";
        SCOPED_TRACE(shown);
        const ParsedStart p = ParseStartArgs(c.args, only_boards_dir, common_rates);
        EXPECT_EQ(p.action, c.action);
        // A bad command line is judged by its message alone; what the options hold after an error
        // is left unchecked.
        if (c.action == StartAction::Bad) {
            EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
            continue;
        }
        EXPECT_EQ(p.error, "");
        EXPECT_EQ(p.options.profileDir, c.profileDir);
        EXPECT_EQ(p.options.port, c.port);
        EXPECT_EQ(p.options.bitRate, c.rate);
    }
}

TEST(StartArgs, UsageNamesEveryForm) {
    const std::string usage = StartUsage("/usr/bin/zelvon");
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
    // starts with this line. The program name appears as it was passed in.
    EXPECT_EQ(usage.rfind("Usage: /usr/bin/zelvon [--profile DIR] [PORT [RATE]]\n", 0), 0u);
    for (const char *word : {"--profile DIR", "PORT", "RATE", "--help", "--version", "ZELVON.INI"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_EQ(StartVersion("0.1"), "zelvon 0.1\n");
}

TEST(StartArgs, OverridesReplaceOnlyWhatWasGiven) {
    UserProfileStruct p{};
    StoreText(p.portName, "COM1");
    p.baudRate = 9600;
    // An empty port and a rate of 0 mean "not given", so default options leave the record as it
    // was.
    ApplyStartOverrides(StartOptions{}, &p);
    EXPECT_EQ(FixedText(p.portName), "COM1");
    EXPECT_EQ(p.baudRate, 9600);

    // The values are the profile directory, the port and the rate, in that order. With the rate at
    // 0, the stored 9600 has to survive the change of port.
    ApplyStartOverrides(StartOptions{"", "/dev/ttyUSB0", 0}, &p);
    EXPECT_EQ(FixedText(p.portName), "/dev/ttyUSB0");
    EXPECT_EQ(p.baudRate, 9600);

    // A shorter name than the stored one leaves no part of the old name behind it.
    StoreText(p.portName, "/dev/serial/by-id/usb-FTDI-long-name");
    ApplyStartOverrides(StartOptions{"", "COM3", 115200}, &p);
    EXPECT_EQ(FixedText(p.portName), "COM3");
    EXPECT_EQ(p.baudRate, 115200);
}
} // namespace
