// The zelvon-profile tool, run as a user would, against profiles the program reads and writes.
#include "app/engine_requests.h"
#include "core/engine_messages.h"
#include "platform/os/command.h"
#include "platform/os/profile_store.h"
#include "settings/preferences.h"
#include "settings/profile_fields.h"
#include "settings/user_profile.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settingstest;

// Has to be an absolute path, since Tool changes directory before it runs this.
const std::string kTool = ZELVON_BINARY_DIR "/tools/zelvon-profile/zelvon-profile";

// Makes one shell word of any text. Inside single quotes the shell expands nothing, so spaces,
// brackets, % and backslashes arrive as written; a quote in the text closes the word, adds an
// escaped quote and opens it again, so a'b becomes 'a'\''b'. Empty text becomes '', which still
// counts as an argument.
std::string Quote(const std::string &s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct ToolRun {
    int status;
    std::string out, err;
};

// Runs the tool in `dir` with these arguments.
ToolRun Tool(const ScratchDir &dir, const std::vector<std::string> &args) {
    // The tests look for ZELVON.INI in the scratch directory, so the tool must start there; with
    // && a failed cd keeps it from running anywhere else.
    std::string line = "cd " + Quote(dir.path().string()) + " && " + Quote(kTool);
    for (const std::string &a : args)
        line += " " + Quote(a);
    // Every run reuses these two names and the redirection truncates them, so the texts must be
    // read back before the next call.
    const std::string out = dir.file("tool.out"), err = dir.file("tool.err");
    line += " >" + Quote(out) + " 2>" + Quote(err);
    ToolRun r;
    r.status = RunCommandLine(line.c_str());
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

// Splits at newlines and drops them. A final newline adds no empty entry, while blank lines in
// between are kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        // Without a further newline nl is npos and the count is far too large; substr then stops
        // at the end of the text, which keeps an unterminated last line.
        lines.push_back(text.substr(start, nl - start));
        start = nl == std::string::npos ? text.size() : nl + 1;
    }
    return lines;
}

// Reads the record through the profile store within the test process, so stored values are checked
// without relying on the tool's own output. A failed read is reported with EXPECT because ASSERT
// can't be used in a function that returns a value.
UserProfileStruct StoredRecord(const std::string &path) {
    UserProfileStruct r;
    std::memset(&r, 0, sizeof r);
    ProfileHandle p = ProfileOpen(path);
    EXPECT_TRUE(ReadStoredProfile(p.get(), &r));
    return r;
}

class ZelvonProfileTool : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes googletest skip the test body, so a missing binary gives this
    // one message.
    void SetUp() override { ASSERT_TRUE(fs::exists(kTool)) << "build zelvon-profile first"; }
    ScratchDir dir_;
};

TEST_F(ZelvonProfileTool, ShowOnAMissingProfileCreatesItWithTheDefaults) {
    const ToolRun r = Tool(dir_, {"show"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // The record's fields, then the preferences stored beside it.
    const std::vector<std::string> preferences = {
        "dumpDialect=classic",      "reopenLink=on",  "timestamps=off",
        "escapeSequences=color",    "encoding=utf-8", "longLines=wrap",
        "carriageReturn=overwrite", "statusLine=on",  "theme=light"};
    // Must be fatal: the iterator arithmetic and the indexing into ProfileFields() below rely on
    // this exact count.
    ASSERT_EQ(lines.size(), ProfileFields().size() + preferences.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - ptrdiff_t(preferences.size()), lines.end()),
              preferences);
    lines.resize(lines.size() - preferences.size());
    UserProfileStruct d;
    BuildDefaultProfile(&d, WindowPlacement{});
    for (size_t i = 0; i < lines.size(); ++i) {
        const ProfileField &f = ProfileFields()[i];
        EXPECT_EQ(lines[i], f.name + "=" + FormatProfileField(d, f));
    }
    // The loop takes its names from the same table as the tool, so it would accept a reordered
    // table; this pins one position by hand.
    EXPECT_EQ(lines[11], "portName=COM1");
    const UserProfileStruct stored = StoredRecord(dir_.file("ZELVON.INI"));
    // Compares the whole record, including bytes that no printed field shows, such as those after
    // a text's terminator.
    EXPECT_EQ(std::memcmp(&stored, &d, sizeof d), 0);
}

TEST_F(ZelvonProfileTool, SetThenGetRoundTrips) {
    struct Case {
        const char *field, *value, *shown;
    };
    // The rows run in order against one profile, so the second dumpDialect replaces the first. The
    // delimiters value itself holds "=" and ends in a space: only the first "=" may separate field
    // from value, and the space must survive both ways.
    const Case cases[] = {
        {"portName", "/dev/ttyUSB3", "/dev/ttyUSB3"},
        {"baudRate", "115200", "115200"},
        {"structFlags", "0x11", "0x11"},
        {"functionKeys[13].text", "db %ds:0 l80", "db %ds:0 l80"},
        {"functionKeys[13].submitWithEnter", "1", "1"},
        {"dumpDialect", "kdb-md", "kdb-md"},
        {"dumpDialect", "u-boot", "u-boot"},
        {"windowPlacement.x", "-20", "-20"},
        {"delimiters", "()= ", "()= "},
        {"printQueueName", "", ""},
        {"reservedText2", "kept along", "kept along"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const ToolRun set = Tool(dir_, {"set", std::string(c.field) + "=" + c.value});
        ASSERT_EQ(set.status, 0) << set.err;
        // A separate process reads the value back, so it must have passed through the file.
        const ToolRun get = Tool(dir_, {"get", c.field});
        ASSERT_EQ(get.status, 0) << get.err;
        EXPECT_EQ(get.out, std::string(c.shown) + "\n");
    }
    // Earlier sets stay: each one changes only its own field.
    const UserProfileStruct stored = StoredRecord(dir_.file("ZELVON.INI"));
    EXPECT_STREQ(stored.portName, "/dev/ttyUSB3");
    EXPECT_EQ(stored.baudRate, 115200);
    EXPECT_STREQ(stored.functionKeys[13].text, "db %ds:0 l80");
    // A neighbouring key that no row touches still has its default text.
    EXPECT_STREQ(stored.functionKeys[9].text, "n/a");
}

TEST_F(ZelvonProfileTool, SeveralFieldsInOneSetAndAnotherFile) {
    const std::string other = dir_.file("other.ini");
    const ToolRun r =
        Tool(dir_, {"--file", other, "set", "dataBits=7", "parity=2", "logFileName=session.log"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --file the default profile in the working directory must not even be created.
    EXPECT_FALSE(fs::exists(dir_.file("ZELVON.INI")));
    const UserProfileStruct stored = StoredRecord(other);
    EXPECT_EQ(stored.dataBits, 7);
    EXPECT_EQ(stored.parity, 2);
    EXPECT_STREQ(stored.logFileName, "session.log");
}

TEST_F(ZelvonProfileTool, TheProgramLoadsWhatTheToolSets) {
    ASSERT_EQ(Tool(dir_, {"set", "portName=\\PIPE\\DMPFMT", "windowPlacement.x=10",
                          "windowPlacement.y=20", "windowPlacement.width=700",
                          "windowPlacement.height=500", "comTimeout=6"})
                  .status,
              0);
    LiveRecordGuard live;
    CurrentDir cwd(dir_.path());
    // The fallback placement differs from the stored one, so the 10 and 500 checked below can only
    // come from the file.
    LoadProfileAtStartup(Placement(1, 1, 2, 2), 1920, 1080);
    EXPECT_STREQ(g_profile.portName, "\\PIPE\\DMPFMT");
    EXPECT_EQ(g_profile.windowPlacement.x, 10);
    EXPECT_EQ(g_profile.windowPlacement.height, 500);
    EXPECT_EQ(g_profile.comTimeout, 6);
}

TEST_F(ZelvonProfileTool, TheToolShowsWhatTheProgramSaved) {
    const UserProfileStruct r = PatternRecord();
    {
        LiveRecordGuard live;
        CurrentDir cwd(dir_.path());
        // Loading fills g_profile, so it has to come before the pattern is assigned or it would
        // overwrite it.
        LoadProfileAtStartup(WindowPlacement{}, 1920, 1080);
        g_profile = r;
        g_preferences.dumpDialect = DIALECT_GDB;
        g_preferences.reopenLink = REOPEN_OFF;
        g_preferences.timestamps = TIMES_ON;
        g_preferences.escapeSequences = ESCAPES_RAW;
        ServeRequest(UM_SAVESETTINGS, 0, 0);
        // The preferences are global to the test process, so they are put back for later tests,
        // but only after the save has written the four changed ones.
        ResetPreferences();
    }
    const ToolRun show = Tool(dir_, {"show"});
    ASSERT_EQ(show.status, 0) << show.err;
    std::vector<std::string> lines = Lines(show.out);
    const std::vector<std::string> preferences = {
        "dumpDialect=gdb",          "reopenLink=off", "timestamps=on",
        "escapeSequences=raw",      "encoding=utf-8", "longLines=wrap",
        "carriageReturn=overwrite", "statusLine=on",  "theme=light"};
    ASSERT_EQ(lines.size(), ProfileFields().size() + preferences.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - ptrdiff_t(preferences.size()), lines.end()),
              preferences);
    lines.resize(lines.size() - preferences.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const ProfileField &f = ProfileFields()[i];
        EXPECT_EQ(lines[i], f.name + "=" + FormatProfileField(r, f));
    }
    // Showing changed nothing in the file.
    const UserProfileStruct stored = StoredRecord(dir_.file("ZELVON.INI"));
    EXPECT_EQ(std::memcmp(&stored, &r, sizeof r), 0);
}

TEST_F(ZelvonProfileTool, BadRequestsFailWithAReasonAndChangeNothing) {
    // Gives the failing requests a real file to leave alone; its bytes are the reference after
    // each case.
    ASSERT_EQ(Tool(dir_, {"set", "portName=COM3"}).status, 0);
    const std::string before = ReadFile(dir_.file("ZELVON.INI"));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *said;
    };
    // The long values are one character over the limit where the message names it: 260 against
    // 259, 100 against 99. In the rows with two assignments the first is valid and the second is
    // not, so set must check all of them before it writes.
    const Case cases[] = {
        {{"get", "nosuch"}, 2, "unknown field \"nosuch\""},
        {{"set", "nosuch=1"}, 2, "unknown field"},
        {{"set", "functionKeys[48].text=x"}, 2, "unknown field"},
        {{"set", "portName"}, 2, "expected FIELD=VALUE"},
        {{"set", "delimiters=" + std::string(32, 'd')}, 2, "too long"},
        {{"set", "portName=" + std::string(260, 'p')}, 2, "at most 259"},
        {{"set", "functionKeys[2].text=" + std::string(100, 'k')}, 2, "at most 99"},
        {{"set", "baudRate=fast"}, 2, "not a valid signed"},
        {{"set", "recordSize=-4"}, 2, "not a valid unsigned"},
        {{"set", "dataBits=7", "parity=odd"}, 2, "parity"}, // the good one is not applied
        {{"set", "dumpDialect=vax"}, 2, "\"vax\" is no value of dumpDialect (one of classic, kdb,"},
        {{"set", "dumpDialect=gdb", "dumpDialect=GDB"}, 2, "no value of dumpDialect"},
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "usage"},
        {{"get"}, 2, "usage"},
        {{"show", "extra"}, 2, "usage"},
        {{"--file"}, 2, "usage"},
    };
    for (const Case &c : cases) {
        std::string name;
        for (const std::string &a : c.args)
            name += a.substr(0, 40) + " ";
        SCOPED_TRACE(name);
        const ToolRun r = Tool(dir_, c.args);
        EXPECT_EQ(r.status, c.status);
        // Looks for a part of the message only, so the wording around it may change.
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(ReadFile(dir_.file("ZELVON.INI")), before);
    }
}

TEST_F(ZelvonProfileTool, AProfileThatCannotBeCreatedFails) {
    // Linux allows no directories to be made under /proc, even by root, so creation fails without
    // any permission setup. The status is 1 here, against 2 for a malformed request.
    const ToolRun r = Tool(dir_, {"--file", "/proc/no/such/ZELVON.INI", "show"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open or create the profile"), std::string::npos) << r.err;
}

} // namespace
