// The fm command in every dump dialect, in the whole program against the simulator speaking
// that dialect: the layout comes from zelvon-layout run as the make step on a program built
// from the simulator's header, the printed members are what the compiler says the structure
// holds; the Preferences dialog chooses the dialect, the lines each dialect sends once per
// connection go once, and again after a reconnect; cut and refused replies are reported.
#include "core/engine_messages.h"
#include "platform/os/command.h"
#include "platform/testing/test_devices.h"
#include "resources/dialog_ids.h"
#include "settings/preferences.h"
#include "tests/structs/program_fixture.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace structstest;

const std::string kTruth = ZELVON_BINARY_DIR "/tests/sim_task_truth";
const std::string kLayoutTool = ZELVON_BINARY_DIR "/tools/zelvon-layout/zelvon-layout";
const char kAddressing1[] = "Addressing error 1. Try .i to page it in.\n";
const char kAddressing2[] =
    "Addressing error 2. Increase COM Special Timeout on the heuristics dialog.\n";

// The lines a dump of the structure shows at `address`, from the compiler's truth: each
// member's offset, name and value as the truth program prints them.
Strings Expected(uint64_t address, bool segmented = false) {
    std::string out;
    EXPECT_EQ(RunAndCapture({kTruth, "--truth"}, &out), 0);
    Strings lines = {"Structure sim_task:\n"};
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string offset, name, value, word;
        words >> offset >> name;
        while (words >> word)
            value += (value.empty() ? "" : " ") + word;
        if (name == "next")
            value += " -> sim_task"; // a pointer to a structure the layouts know
        const uint64_t at = address + std::stoull(offset, nullptr, 16);
        char text[200];
        if (segmented)
            std::snprintf(text, sizeof text, "0030:%08X", unsigned(at));
        else
            std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(at));
        char shown[300];
        // A member with a value, an empty text (spare[48]) or none (stats, u).
        const bool named = name == "stats" || name == "u";
        std::snprintf(shown, sizeof shown, named ? "%s %-30s\n" : "%s %-30s %s\n", text,
                      name.c_str(), value.c_str());
        lines.push_back(shown);
    }
    return lines;
}

struct DialectCase {
    const char *name;
    const char *simulator; // --dialect
    const char *stored;    // dumpDialect
    bool pty;
    const char *prompt;
    const char *address; // as typed
    uint64_t at;         // as the rows print it
};

constexpr DialectCase kDialects[] = {
    {"kdb mdr", "kdb", "kdb", true, "[0]kdb> ", "0xffff888000003000", 0xffff888000003000ull},
    {"kdb md1c", "kdb", "kdb-md", true, "[0]kdb> ", "0xffff888000003000", 0xffff888000003000ull},
    {"QEMU xp", "qemu", "qemu-xp", false, "(qemu) ", "0x3000", 0x3000},
    {"QEMU x", "qemu", "qemu-x", false, "(qemu) ", "0xffff888000003000", 0xffff888000003000ull},
    {"gdb", "gdb", "gdb", true, "(gdb) ", "&g_sim_task", 0x3000},
    {"U-Boot", "u-boot", "u-boot", true, "=> ", "3000", 0x3000},
};

class Dialects : public ProgramTest {
  protected:
    // The simulator in the dialect, the listing made by zelvon-layout at start-up's load.
    void Start(const DialectCase &c) {
        StartSimulator(c.pty, {"--dialect", c.simulator, "--record", dir_->file("received")});
        prompt_ = c.prompt;
        const std::string make = kLayoutTool + " " + kTruth + " sim_task > c.lst";
        ASSERT_EQ(RunCommandLine(make.c_str()), 0);
        profile_.structFlags = STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER;
        preferences_ = std::string("dumpDialect=") + c.stored + "\n";
        StartProgram();
    }
    // Between the cases of one test: the program and the simulator ended, a fresh start.
    void Restart() {
        TearDown();
        frame_ = 0;
        boxes_.clear();
        SetUp();
    }
    std::string Received() const { return ReadFile(dir_->file("received")); }
    static size_t Count(const std::string &text, const std::string &what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST_F(Dialects, EveryDialectPrintsTheMembersTheCompilerLaidOut) {
    for (const DialectCase &c : kDialects) {
        SCOPED_TRACE(c.name);
        Start(c);
        EXPECT_EQ(PreferenceValue(*FindPreference("dumpDialect")), std::string(c.stored));
        Type(std::string("fm ") + c.address + " sim_task");
        EXPECT_EQ(Shown(), Expected(c.at));
        EXPECT_TRUE(boxes_.empty());
        Restart();
    }
}

TEST_F(Dialects, TheClassicDialectReadsTheSameListingWithSegmentedAddresses) {
    StartSimulator(false);
    const std::string make = kLayoutTool + " " + kTruth + " sim_task > c.lst";
    ASSERT_EQ(RunCommandLine(make.c_str()), 0);
    profile_.structFlags = STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER;
    StartProgram();
    Type("fm 30:3000 sim_task");
    EXPECT_EQ(Shown(), Expected(0x3000, true));
}

TEST_F(Dialects, TheLinesSentOnceGoOncePerConnection) {
    Start(kDialects[0]); // kdb
    Type("fm 0xffff888000003000 sim_task");
    Type("fm 0xffff888000003000 sim_task");
    EXPECT_EQ(Count(Received(), "set LINES 10000\r"), 1u);
    EXPECT_EQ(Count(Received(), "mdr 0xffff888000003000 144\r"), 2u);
    // A reconnect is a new connection: the lines go again before the next request.
    SendMsg(g_app.client, UM_DISABLE);
    PostMsg(g_app.engine, UM_OPENLINK, g_app.client);
    ASSERT_TRUE(ProcessEventsUntil([] { return !g_app.busy; }, 20000));
    Type("fm 0xffff888000003000 sim_task");
    EXPECT_EQ(Shown(), Expected(0xffff888000003000ull));
    EXPECT_EQ(Count(Received(), "set LINES 10000\r"), 2u);
    const std::string received = Received();
    EXPECT_LT(received.rfind("set LINES 10000\r"), received.rfind("mdr "));
    // The answer to those lines is not shown, nor anything of the dumps.
    for (const std::string &l : Ring())
        EXPECT_EQ(l.find("set LINES"), std::string::npos) << l;
}

TEST_F(Dialects, GdbIsToldToStopPagingAndStylingBeforeItsFirstDump) {
    Start(kDialects[4]);
    Type("fm &g_sim_task sim_task");
    const std::string received = Received();
    EXPECT_EQ(received.find("set pagination off\rset style enabled off\rx/144xb &g_sim_task\r"), 0u)
        << received;
    // Two dumps larger than gdb's page: no pager held them.
    Type("fm 0x1000 sim_task");
    EXPECT_EQ(Shown().size(), Expected(0x1000).size());
}

TEST_F(Dialects, CutAndRefusedRepliesAreReportedAsAddressingErrors) {
    struct Case {
        const DialectCase &dialect;
        const char *address;
        size_t membersShown; // before the error; none: addressing error 1
        const char *error;
    };
    // Mapped memory ends at linear 00041000: a structure at 40ff0 has 16 bytes.
    const Case cases[] = {
        {kDialects[0], "0x40ff0", 2, kAddressing2},   {kDialects[1], "0x40ff0", 2, kAddressing2},
        {kDialects[3], "0x40ff0", 2, kAddressing2},   {kDialects[4], "0x40ff0", 2, kAddressing2},
        {kDialects[2], "0x50000", 0, kAddressing1},   {kDialects[5], "50000", 0, kAddressing1},
        {kDialects[0], "init_task", 0, kAddressing1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dialect.name) + " " + c.address);
        Start(c.dialect);
        Type(std::string("fm ") + c.address + " sim_task");
        const Strings lines = Shown();
        ASSERT_EQ(lines.size(), c.membersShown + 2) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.back(), c.error);
        Restart();
    }
}

TEST_F(Dialects, ThePreferencesDialogChoosesTheDialectAndTheSaveKeepsIt) {
    StartSimulator(false, {"--dialect", "qemu"});
    prompt_ = "(qemu) ";
    const std::string make = kLayoutTool + " " + kTruth + " sim_task > c.lst";
    ASSERT_EQ(RunCommandLine(make.c_str()), 0);
    profile_.structFlags = STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER;
    StartProgram();
    // The classic request: QEMU refuses it.
    Type("fm 0x3000 sim_task");
    EXPECT_EQ(Shown(), (Strings{"Structure sim_task:\n", kAddressing1}));
    // Leaves the monitor's prompt as the newest line once its answer has come: Enter ends the
    // request as soon as the line is sent.
    Type("info version");
    ASSERT_TRUE(WaitFor([this] { return !Ring().empty() && Ring().back() == prompt_; }));
    ModalDriver::Drive(
        [] {
            SendMsg(g_app.client, MSG_COMMAND, CMD_PREFERENCES, CMDSRC_MENU);
            return 0u;
        },
        [](Window dlg) {
            EXPECT_EQ(SelectedText(dlg, IDC_PREF_DUMP_DIALECT), "Classic: db ADDR lLEN");
            EXPECT_EQ(ItemText(dlg, IDC_PREF_PROMPT_HINT),
                      "The prompt seen last is \"(qemu)\", as the QEMU monitor prompts. Only "
                      "the dialect chosen above counts.");
            EXPECT_TRUE(
                SelectItem(dlg, IDC_PREF_DUMP_DIALECT, "QEMU monitor, physical: xp /COUNTxb ADDR"));
            PressItem(dlg, DID_OK);
        });
    EXPECT_EQ(g_preferences.dumpDialect.load(), uint32_t(DIALECT_QEMU_XP));
    Type("fm 0x3000 sim_task");
    EXPECT_EQ(Shown(), Expected(0x3000));
    // Saved beside the record, which stays as it was.
    SendMsg(g_app.client, MSG_SAVEAPPLICATION);
    ASSERT_TRUE(ProcessEventsUntil([] { return !g_app.busy; }, 20000));
    auto store = ProfileOpen("ZELVON.INI");
    char stored[192] = {};
    const char *want = "dumpDialect=qemu-xp\nreopenLink=on\ntimestamps=off\n"
                       "escapeSequences=color\nencoding=utf-8\nlongLines=wrap\n"
                       "carriageReturn=overwrite\nstatusLine=on\ntheme=light\n";
    EXPECT_EQ(ProfileRead(store.get(), "Zelvon", "Preferences", stored, sizeof stored - 1),
              std::strlen(want));
    EXPECT_STREQ(stored, want);
    uint32_t size = 0;
    EXPECT_TRUE(ProfileQuerySize(store.get(), "Zelvon", "UserProfileStruct", &size));
    EXPECT_EQ(size, PROFILE_RECORD_SIZE);
}

} // namespace
