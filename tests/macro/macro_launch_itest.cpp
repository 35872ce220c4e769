// The launch of a "*" line with the real Regina library: the name and its single argument,
// the file search, "File not found.", the lone carriage return after a run, and what say,
// trace, pull, host commands and errors inside a macro do.
#include "core/log_file.h"
#include "macro/macro_hook.h"
#include "macro_fixture.h"
#include "platform/ui/desktop.h"

#include <filesystem>

using namespace macrotest;

namespace {

// Says its argument count and its argument between brackets.
const char kShowArgs[] = "say arg() || '[' || arg(1) || ']'\n";

class Launch : public MacroFixture {
  protected:
    void SetUp() override {
        MacroFixture::SetUp();
        Connect(Peer::SimPty);
    }
};

TEST_F(Launch, TheArgumentIsTheRestOfTheLineFromTheFirstBlank) {
    Macro("args.cmd", kShowArgs);
    struct Case {
        const char *line, *said;
    };
    const Case cases[] = {
        {"*args", "1[]\n"},
        {"*args a b", "1[ a b]\n"},
        {"*  args a b", "1[ a b]\n"},
        {"*args  a  b  ", "1[  a  b]\n"}, // the line's trailing blanks are trimmed first
        {"  *args x", "1[ x]\n"},
        {"*args 'quoted' \"too\"", "1[ 'quoted' \"too\"]\n"},
    };
    size_t sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ClearSaid();
        EXPECT_EQ(Type(c.line), kRan);
        EXPECT_EQ(Rec().said, c.said);
        // Nothing but the carriage return that follows every run reaches the debugger.
        std::string got = Received(sent + 1);
        EXPECT_EQ(got.substr(sent), "\r");
        sent = got.size();
    }
    EXPECT_TRUE(EngineAlerts().empty());
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_NONE));
}

TEST_F(Launch, TheSearchTakesTheFirstFileInOrder) {
    // Each file says where it was found; the cases remove the winner one at a time.
    std::string cur = dir + "/m";
    std::string p1 = dir + "/p1", p2 = dir + "/p2";
    std::filesystem::create_directory(p1);
    std::filesystem::create_directory(p2);
    std::filesystem::create_directory(dir + "/m.rexx.d");
    const std::pair<std::string, std::string> files[] = {
        {cur, "cwd bare"},          {cur + ".CMD", "cwd .CMD"},
        {cur + ".cmd", "cwd .cmd"}, {cur + ".rexx", "cwd .rexx"},
        {p1 + "/m", "p1 bare"},     {p1 + "/m.cmd", "p1 .cmd"},
        {p2 + "/m.CMD", "p2 .CMD"},
    };
    for (auto &[path, text] : files)
        WriteFile(path, "say '" + text + "'\n");
    // Empty and missing entries, and a trailing slash, are taken as a shell takes them.
    setenv("PATH", ("/nonexistent-zelvon::" + p1 + "/:" + p2).c_str(), 1);
    for (auto &[path, text] : files) {
        SCOPED_TRACE(text);
        ClearSaid();
        EXPECT_EQ(Type("*m"), kRan);
        EXPECT_EQ(Rec().said, text + "\n");
        std::filesystem::remove(path);
    }
    ClearSaid();
    EXPECT_EQ(Type("*m"), kNotFound);
    EXPECT_EQ(Rec().said, "");
}

TEST_F(Launch, AMacroMissingEverywhereIsNotFoundAndSendsNothing) {
    std::filesystem::create_directory(dir + "/adir");
    std::filesystem::create_directory(dir + "/adir.CMD");
    setenv("PATH", "::/nonexistent-zelvon/:", 1);
    // The reason below "File not found." names what was tried, and where.
    const std::string along =
        " in the current directory, on PATH or in " + InstalledDataDir() + "/macros";
    const std::pair<const char *, std::string> lines[] = {
        {"*nothere",
         "No readable macro file nothere, nothere.CMD, nothere.cmd or nothere.rexx" + along},
        {"*", "No macro name follows the \"*\""},    // no name at all
        {"*   ", "No macro name follows the \"*\""}, // blanks only
        {"*adir",
         "No readable macro file adir, adir.CMD, adir.cmd or adir.rexx" + along}, // a directory
        {"*..", "No readable macro file .., ...CMD, ...cmd or ...rexx" + along},
        {"*../nothere", "No readable macro file ../nothere, ../nothere.CMD, ../nothere.cmd or "
                        "../nothere.rexx"},
    };
    for (const auto &[line, reason] : lines) {
        SCOPED_TRACE(line);
        { ClearEngineAlerts(); }
        EXPECT_EQ(Type(line), kNotFound);
        EXPECT_EQ(EngineAlerts(), std::vector<Msg>{UM_FILENOTFOUND});
        EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_NONE));
        EXPECT_EQ(TakeMacroNotFoundReason(), reason);
        EXPECT_EQ(TakeMacroNotFoundReason(), "") << "taken once";
    }
    EXPECT_EQ(Received(size_t(0)), "") << "a macro that is not found leaves the debugger untouched";
}

TEST_F(Launch, ANameWithASlashIsAPathOfItsOwn) {
    std::filesystem::create_directory(dir + "/sub");
    Macro("sub/inner.cmd", "say 'inner'\n");
    std::string elsewhere = MakeTestDir();
    WriteFile(elsewhere + "/abs.rexx", "say 'absolute'\n");
    // The same name along PATH is not what a path names.
    WriteFile(elsewhere + "/inner.cmd", "say 'from PATH'\n");
    setenv("PATH", elsewhere.c_str(), 1);
    struct Case {
        std::string line;
        std::pair<MsgParam, MsgParam> done;
        std::string said;
    };
    const Case cases[] = {
        {"*sub/inner", kRan, "inner\n"},        {"*./sub/inner.cmd", kRan, "inner\n"},
        {"*sub/../sub/inner", kRan, "inner\n"}, {"*" + elsewhere + "/abs", kRan, "absolute\n"},
        {"*inner", kRan, "from PATH\n"},        {"*nosub/inner", kNotFound, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ClearSaid();
        EXPECT_EQ(Type(c.line), c.done);
        EXPECT_EQ(Rec().said, c.said);
    }
    RemoveTestDir(elsewhere);
}

TEST_F(Launch, EveryRunEndsWithOneCarriageReturnAndSwitchesCaptureBack) {
    Macro("quiet.cmd", "nop\n");
    Macro("bad.cmd", "say 'before'\nsay (\n");
    Macro("exits.cmd", "say 'one'\nexit 3\nsay 'never'\n");
    Macro("returns.cmd", "return 'a result'\n");
    size_t sent = 0;
    for (const char *line : {"*quiet", "*bad", "*exits", "*returns"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Type(line), kRan);
        std::string got = Received(sent + 1);
        EXPECT_EQ(got.substr(sent), "\r");
        sent = got.size();
        EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_NONE));
    }
    // After the run the debugger's answer to that carriage return is shown again.
    EXPECT_TRUE(WaitFor([] { return Rec().shown.size() > 2; })) << Rec().shown;
}

TEST_F(Launch, ErrorsInAMacroAppearInTheDisplayAndTheLog) {
    ASSERT_TRUE(LogOpen((dir + "/zelvon.log").c_str(), false));
    Macro("bad.cmd", "say 'before'\nsay (\n");
    Macro("divide.cmd", "say 'start'\nsay 1 / 0\nsay 'never'\n");
    EXPECT_EQ(Type("*bad"), kRan);
    // A syntax error stops the macro before its first clause runs.
    EXPECT_EQ(Rec().said.find("before"), std::string::npos) << Rec().said;
    EXPECT_NE(Rec().said.find("Error 36 running"), std::string::npos) << Rec().said;
    EXPECT_NE(Rec().said.find("bad.cmd\", line 2"), std::string::npos) << Rec().said;
    ClearSaid();
    EXPECT_EQ(Type("*divide"), kRan);
    EXPECT_EQ(Rec().said.rfind("start\n", 0), 0u) << Rec().said;
    EXPECT_NE(Rec().said.find("Error 42 running"), std::string::npos) << Rec().said;
    EXPECT_EQ(Rec().said.find("never"), std::string::npos) << Rec().said;
    LogClose();
    std::string log = ReadFile(dir + "/zelvon.log");
    EXPECT_NE(log.find("Error 36 running"), std::string::npos) << log;
    EXPECT_NE(log.find("start\n"), std::string::npos) << log;
}

TEST_F(Launch, SayTracePullAndHostCommands) {
    ASSERT_TRUE(LogOpen((dir + "/zelvon.log").c_str(), false));
    std::string longText(300, 'w');
    Macro("io.cmd", "say ''\n"
                    "say 'plain'\n"
                    "say copies('w', 300)\n"
                    "pull a\n"
                    "parse pull b\n"
                    "say 'pulled[' || a || '][' || b || ']' queued()\n"
                    "'db 30:1000'\n"
                    "say 'rc=' || rc\n"
                    "address Zelvon 'anything at all'\n"
                    "say 'rc=' || rc\n"
                    "say 'two' || '0a'x || 'lines'\n"
                    "say 'nul' || '00'x || 'byte'\n"
                    "trace r\n"
                    "x = 1\n");
    EXPECT_EQ(Type("*io"), kRan);
    std::string expected =
        "\nplain\n" + longText + "\npulled[][] 0\nrc=0\nrc=0\ntwo\nlines\n" + "nulbyte\n";
    EXPECT_EQ(Rec().said.substr(0, expected.size()), expected);
    // The lines that trace r shows after the instruction itself.
    EXPECT_NE(Rec().said.find("*-* x = 1\n"), std::string::npos) << Rec().said;
    // One display line per line of text: an empty say is an empty line of its own, the long
    // one is not cut, and a line feed inside a text starts a new line.
    ASSERT_GE(Rec().pieces.size(), 7u);
    EXPECT_EQ(Rec().pieces[0], "\n");
    EXPECT_EQ(Rec().pieces[2], longText + "\n");
    EXPECT_EQ(Rec().pieces[6], "two\n");
    EXPECT_EQ(Rec().pieces[7], "lines\n");
    // A host command does nothing: the debugger gets only the closing carriage return.
    ExpectReceived("\r");
    // The debugger's prompt was unfinished when the macro began: its first line comes after
    // a line feed, in the display and in the log alike.
    EXPECT_EQ(Rec().breaks, 1u);
    LogClose();
    std::string log = ReadFile(dir + "/zelvon.log");
    EXPECT_EQ(log.substr(0, expected.size() + 1), "\n" + expected);
}

TEST_F(Launch, AMacroSeesItselfAsASubroutineFromItsFile) {
    Macro("whoami.cmd", "/* first line */\n"
                        "parse source system how name\n"
                        "say how name\n"
                        "say sourceline(1) sourceline()\n"
                        "say symbol('RESULT')\n");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ClearSaid();
        EXPECT_EQ(Type("*whoami"), kRan);
        EXPECT_EQ(Rec().said, "SUBROUTINE " + (std::filesystem::path(dir) / "whoami.cmd").string() +
                                  "\n/* first line */ 5\nLIT\n");
    }
}

TEST_F(Launch, InteractiveTraceReadsNothingAndGoesOn) {
    Macro("itrace.cmd", "trace ?r\nsay 'one'\nsay 'two'\n");
    EXPECT_EQ(Type("*itrace"), kRan);
    EXPECT_NE(Rec().said.find("one\n"), std::string::npos) << Rec().said;
    EXPECT_NE(Rec().said.find("two\n"), std::string::npos) << Rec().said;
}

} // namespace
