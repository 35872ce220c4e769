// The fl command in every dump dialect, in the whole program against the simulator speaking
// that dialect: the simulator's jobs (tools/zelvon-sim/sim_list.h) walked through their circle
// of embedded list heads and through their chains of pointers, with fields and without, to
// each of the walk's stops; the layouts from zelvon-layout run on a program built from that
// header, and from the C parser on the fixture headers (a 32-bit layout). Also: a click on a
// pointer's value types the fm that follows it, fm and fl alone repeat the last one, Break
// stops a walk, and a bad word is named before anything is sent.
#include "core/engine_messages.h"
#include "display/display_data.h"
#include "display/font_choice.h"
#include "platform/os/command.h"
#include "platform/ui/window.h"
#include "tests/structs/program_fixture.h"
#include "tools/zelvon-sim/sim_list.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace structstest;

const std::string kTruth = ZELVON_BINARY_DIR "/tests/sim_task_truth";
const std::string kLayoutTool = ZELVON_BINARY_DIR "/tools/zelvon-layout/zelvon-layout";
const std::string kFixtures = ZELVON_SOURCE_DIR "/tests/structs/fixtures";

struct WalkDialect {
    const char *name;
    const char *simulator; // --dialect
    const char *stored;    // dumpDialect, empty for the classic one
    bool pty;
    const char *prompt;
    const char *addressFormat; // how an address is typed, from its linear value
    bool segmented;            // the classic debugger's SEL:OFF addresses
};

constexpr WalkDialect kDialects[] = {
    {"classic", "classic", "", false, "##", "30:%x", true},
    {"kdb mdr", "kdb", "kdb", true, "[0]kdb> ", "0x%x", false},
    {"kdb md1c", "kdb", "kdb-md", false, "[0]kdb> ", "0x%x", false},
    {"QEMU xp", "qemu", "qemu-xp", false, "(qemu) ", "0x%x", false},
    {"QEMU x", "qemu", "qemu-x", true, "(qemu) ", "0x%x", false},
    {"gdb", "gdb", "gdb", true, "(gdb) ", "0x%x", false},
    {"U-Boot", "u-boot", "u-boot", false, "=> ", "%x", false},
};

void PrintTo(const WalkDialect &d, std::ostream *os) {
    *os << d.name;
}

uint64_t Job(int n) {
    return SIM_JOBS_ADDRESS + uint64_t(n) * SIM_JOB_SLOT;
}

std::string Typed(const WalkDialect &d, uint64_t at) {
    char text[40];
    std::snprintf(text, sizeof text, d.addressFormat, unsigned(at));
    return text;
}

// An address as the lines show it: 16 digits for a listing with extra fields, the segment's
// selector and the offset in the classic dialect.
std::string AddressShown(const WalkDialect &d, uint64_t at) {
    char text[40];
    if (d.segmented)
        std::snprintf(text, sizeof text, "0030:%08X", unsigned(at));
    else
        std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(at));
    return text;
}

std::string Member(const WalkDialect &d, uint64_t at, const char *name, const std::string &value) {
    char text[300];
    std::snprintf(text, sizeof text, value.empty() ? "%s %-30s\n" : "%s %-30s %s\n",
                  AddressShown(d, at).c_str(), name, value.c_str());
    return text;
}

std::string Hex(uint64_t v, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(v));
    return text;
}

int LinkPrev(int n) {
    for (int m = 0; m < SIM_JOB_COUNT; ++m)
        if (sim_job_link_next[m] == n)
            return m;
    return n;
}

// The lines of job n's entry: all members, or id and name.
Strings Entry(const WalkDialect &d, int index, int n, bool fields) {
    const uint64_t at = Job(n);
    Strings lines = {"Entry " + std::to_string(index) + " at " + AddressShown(d, at) + ":\n"};
    const auto link = [&](int to) {
        return Hex(sim_job_pointer(to, SIM_JOBS_ADDRESS, SIM_JOB_SLOT, 8), 16) + " -> sim_link";
    };
    lines.push_back(Member(d, at, "id", Hex(sim_job_id(n), 8)));
    if (!fields) {
        lines.push_back(Member(d, at + 4, "state", Hex(n % 3, 8)));
        lines.push_back(Member(d, at + 8, "link", ""));
        lines.push_back(Member(d, at + 8, "link.next", link(sim_job_link_next[n])));
        lines.push_back(Member(d, at + 16, "link.prev", link(LinkPrev(n))));
    }
    lines.push_back(Member(d, at + 24, "name[16]", sim_job_names[n]));
    if (!fields) {
        lines.push_back(
            Member(d, at + 40, "chain",
                   Hex(sim_job_pointer(sim_job_chain[n], SIM_JOBS_ADDRESS, SIM_JOB_SLOT, 0), 16) +
                       " -> sim_job"));
        lines.push_back(Member(d, at + 48, "ticks", Hex(1000u * uint32_t(n), 16)));
    }
    return lines;
}

struct WalkCase {
    const char *what;
    const char *member;
    int from;
    const char *more; // COUNT and FIELDs after TAG.MEMBER
    bool fields;      // id and name only
    std::vector<int> entries;
    enum Stop { Back, Null, Count, Loop, Refused } stop;
};

const WalkCase kWalks[] = {
    {"the circle of heads, with fields",
     "link",
     0,
     " 32 id,name",
     true,
     {0, 3, 1, 4, 2},
     WalkCase::Back},
    {"the circle of heads, whole entries", "link", 0, "", false, {0, 3, 1, 4, 2}, WalkCase::Back},
    {"the chain to its null pointer, with fields",
     "chain",
     0,
     " id name",
     true,
     {0, 1, 2, 3, 4},
     WalkCase::Null},
    {"the chain to its null pointer, whole entries",
     "chain",
     0,
     "",
     false,
     {0, 1, 2, 3, 4},
     WalkCase::Null},
    {"as many entries as the count", "link", 0, " 3 id,name", true, {0, 3, 1}, WalkCase::Count},
    {"a loop that does not pass the start",
     "chain",
     5,
     " name,id",
     true,
     {5, 6, 7},
     WalkCase::Loop},
    {"a pointer into memory that is not there",
     "chain",
     8,
     " 10 id,name",
     true,
     {8, 9},
     WalkCase::Refused},
};

Strings Expected(const WalkDialect &d, const WalkCase &w) {
    Strings lines = {std::string("List of sim_job through ") + w.member + " from " +
                     Typed(d, Job(w.from)) + ":\n"};
    for (size_t i = 0; i < w.entries.size(); ++i) {
        const Strings entry = Entry(d, int(i), w.entries[i], w.fields);
        lines.insert(lines.end(), entry.begin(), entry.end());
    }
    const std::string n = std::to_string(w.entries.size());
    switch (w.stop) {
    case WalkCase::Back:
        lines.push_back("End of the list: back at the first entry after " + n + " entries.\n");
        break;
    case WalkCase::Null:
        lines.push_back("End of the list: a null pointer after " + n + " entries.\n");
        break;
    case WalkCase::Count:
        lines.push_back("Stopped after " + n +
                        " entries, as many as asked for; the next entry "
                        "is at " +
                        AddressShown(d, Job(4)) + ".\n");
        break;
    case WalkCase::Loop:
        lines.push_back("Stopped after 3 entries: entry 2 points to entry 1 at " +
                        AddressShown(d, Job(6)) +
                        " again, a loop that does not pass the first entry.\n");
        break;
    case WalkCase::Refused:
        lines.push_back("Entry 2 at " + AddressShown(d, SIM_UNMAPPED) +
                        ": Addressing error 1. Try .i to page it in.\n");
        break;
    }
    return lines;
}

class ListWalkTest : public ProgramTest {
  protected:
    // The simulator in the dialect, the listing zelvon-layout makes of the lists' program.
    void Start(const WalkDialect &d, std::vector<std::string> extra = {}) {
        extra.insert(extra.begin(), {"--dialect", d.simulator, "--record", dir_->file("received")});
        StartSimulator(d.pty, extra);
        prompt_ = d.prompt;
        const std::string make = kLayoutTool + " " + kTruth + " sim_job sim_link > c.lst";
        ASSERT_EQ(RunCommandLine(make.c_str()), 0);
        profile_.structFlags = STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER;
        if (d.stored[0])
            preferences_ = std::string("dumpDialect=") + d.stored + "\n";
        StartProgram();
    }
    void Restart() {
        TearDown();
        frame_ = 0;
        boxes_.clear();
        preferences_.clear();
        SetUp();
    }
    std::string Received() const { return ReadFile(dir_->file("received")); }
    // What a button-2 click types into the empty command line on column `col` of the shown
    // line `line` (Shown()'s index); the command line is emptied again after.
    std::string ClickOn(size_t line, size_t col) {
        SetWindowText(g_app.entry, "");
        const DisplayData *d = DisplayDataOf(g_app.display);
        const int32_t height = RowHeight(d->fonts), width = CharWidth(d->fonts);
        // Rows count from the bottom, where the newest line stands.
        const int32_t fromBottom = int32_t(Shown().size() - 1 - line);
        SendMsg(g_app.display, MSG_BUTTON2DOWN, FromInt(int32_t(col) * width + width / 2),
                FromInt(fromBottom * height + height / 2));
        ProcessEvents(20);
        char text[400] = {};
        GetWindowText(g_app.entry, text, sizeof text);
        const std::string typed = text;
        SetWindowText(g_app.entry, "");
        return typed;
    }
    void LoadParsedHeaders() {
        const std::string make =
            "gcc -E -P -I" + kFixtures + "/include " + kFixtures + "/include/kernel.h > c.lst";
        ASSERT_EQ(RunCommandLine(make.c_str()), 0);
        profile_.structFlags = STRUCT_FORMATTING_ENABLED;
    }
};

// The C parser's 32-bit layout of kernel/queue.h: 4-byte pointers, the parsed member format.
TEST_F(ListWalkTest, TheParsedLayoutWalksTheSameListsWithFourBytePointers) {
    StartSimulator(false, {"--record", dir_->file("received")});
    LoadParsedHeaders();
    StartProgram();
    auto member = [](uint64_t at, const char *name, const std::string &value) {
        char text[200];
        std::snprintf(text, sizeof text, "0000:%08X %-28s %s\n", unsigned(at), name, value.c_str());
        return std::string(text);
    };
    auto qjob = [](int n) { return uint64_t(SIM_QJOBS_ADDRESS + n * SIM_JOB_SLOT); };
    Type("fl %35000 QJOB.qj_link 32 qj_id,qj_name");
    Strings want = {"List of QJOB through qj_link from %35000:\n"};
    int index = 0;
    for (int n : {0, 3, 1, 4, 2}) {
        char head[80];
        std::snprintf(head, sizeof head, "Entry %d at 0000:%08X:\n", index++, unsigned(qjob(n)));
        want.push_back(head);
        want.push_back(member(qjob(n), "qj_id", Hex(sim_job_id(n), 8) + " "));
        want.push_back(member(qjob(n) + 16, "qj_name", sim_job_names[n]));
    }
    want.push_back("End of the list: back at the first entry after 5 entries.\n");
    EXPECT_EQ(Shown(), want);
    EXPECT_NE(Received().find("db %00035000 l020\r"), std::string::npos)
        << "one read of the span from qj_id to the end of qj_name";

    Type("fl %35200 QJOB.qj_chain");
    want = {"List of QJOB through qj_chain from %35200:\n",
            "Entry 0 at 0000:00035200:\n",
            member(qjob(8), "qj_id", "0000006c "),
            member(qjob(8) + 4, "qj_state", "00000002 "),
            member(qjob(8) + 8, "qj_link", ""),
            member(qjob(8) + 16, "qj_name", "lost"),
            member(qjob(8) + 32, "qj_chain", "00035240 -> QJOB"),
            member(qjob(8) + 36, "qj_ticks", "00001f40 "),
            "Entry 1 at 0000:00035240:\n",
            member(qjob(9), "qj_id", "0000006d "),
            member(qjob(9) + 4, "qj_state", "00000000 "),
            member(qjob(9) + 8, "qj_link", ""),
            member(qjob(9) + 16, "qj_name", "stray"),
            member(qjob(9) + 32, "qj_chain", "00050000 -> QJOB"),
            member(qjob(9) + 36, "qj_ticks", "00002328 "),
            "Entry 2 at 0000:00050000: Addressing error 1. Try .i to page it in.\n"};
    EXPECT_EQ(Shown(), want);

    // A click on a pointer's value types the fm that follows it, in the dialect's address.
    Type("fm %35000 QJOB");
    ASSERT_EQ(Shown().size(), 7u);
    EXPECT_EQ(Shown()[5], member(qjob(0) + 32, "qj_chain", "00035040 -> QJOB"));
    EXPECT_EQ(ClickOn(5, 43), "fm %00035040 QJOB");
    EXPECT_EQ(ClickOn(5, 50), "fm %00035040 QJOB");
    EXPECT_EQ(ClickOn(5, 56), "QJOB") << "the tag after the value is a word as any other";
    EXPECT_EQ(ClickOn(5, 16), "qj_chain");
    EXPECT_EQ(ClickOn(1, 43), "00000064") << "a number is no pointer";
}

TEST_F(ListWalkTest, AClickOnAPointersValueTypesTheFmThatFollowsIt) {
    Start(kDialects[1]); // kdb, mdr
    Type("fm 0x34000 sim_job");
    const Strings lines = Shown();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[7], Member(kDialects[1], Job(0) + 40, "chain", "0000000000034040 -> sim_job"));
    EXPECT_EQ(ClickOn(7, 48), "fm 0x34040 sim_job");
    EXPECT_EQ(ClickOn(7, 63), "fm 0x34040 sim_job");
    EXPECT_EQ(ClickOn(4, 55), "fm 0x340c8 sim_link") << "link.next points to a sim_link";
    EXPECT_EQ(ClickOn(7, 64), "") << "the blank after the value";
    EXPECT_EQ(ClickOn(8, 48), "0000000000000000") << "ticks is a number";
    // Typed, the command follows the pointer; its own chain value follows on.
    Type("fm 0x34040 sim_job");
    EXPECT_EQ(Shown()[1], Member(kDialects[1], Job(1), "id", "00000065"));
    EXPECT_EQ(ClickOn(7, 50), "fm 0x34080 sim_job");
    // An entry of fl follows as well.
    Type("fl 0x34000 sim_job.link 2 chain");
    ASSERT_EQ(Shown().size(), 6u);
    EXPECT_EQ(ClickOn(4, 50), "fm 0x34100 sim_job") << "job 3's chain leads to job 4";
}

TEST_F(ListWalkTest, ABadWordIsNamedAndNothingIsSent) {
    Start(kDialects[1]);
    const std::string before = Received();
    const struct {
        const char *line;
        const char *said;
    } cases[] = {
        {"fl 0x34000", "fl: usage: fl ADDR TAG.MEMBER [COUNT] [FIELD[,FIELD...]]\n"},
        {"fl 0x34000 sim_job", "fl: sim_job is no TAG.MEMBER.\n"},
        {"fl 0x34000 nosuch.link", "fl: unknown struct tag nosuch. Tags are case sensitive.\n"},
        {"fl 0x34000 Sim_job.link", "fl: unknown struct tag Sim_job. Tags are case sensitive.\n"},
        {"fl 0x34000 sim_job.nolink", "fl: sim_job has no member nolink.\n"},
        {"fl 0x34000 sim_job.id", "fl: sim_job.id is neither a pointer to a sim_job nor a list "
                                  "head.\n"},
        {"fl 0x34000 sim_job.name", "fl: sim_job.name is neither a pointer to a sim_job nor a "
                                    "list head.\n"},
        {"fl 0x34000 sim_job.link.next", "fl: sim_job.link.next points to a sim_link, not a "
                                         "sim_job.\n"},
        {"fl 0x34000 sim_job.link 32 id,nofield", "fl: sim_job has no member nofield.\n"},
        {"fl 0x34000 sim_job.link id nofield", "fl: sim_job has no member nofield.\n"},
        {"fl 0x34000 sim_job.link 0", "fl: COUNT is 0; it must be 1 to 10240 entries.\n"},
        {"fl 0x34000 sim_job.link 10241 id",
         "fl: COUNT is 10241; it must be 1 to 10240 entries.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        Type(c.line);
        EXPECT_EQ(Shown(), Strings{c.said});
    }
    EXPECT_EQ(Received(), before) << "nothing went to the debugger";
    // The largest count is taken.
    Type("fl 0x34000 sim_job.link 10240 id");
    EXPECT_EQ(Shown().back(), "End of the list: back at the first entry after 5 entries.\n");
}

TEST_F(ListWalkTest, FmAndFlAloneRepeatTheLastOne) {
    Start(kDialects[1]);
    Type("fm");
    EXPECT_EQ(Shown(), Strings{"No fm or fl to repeat yet.\n"});
    Type("FL");
    EXPECT_EQ(Shown(), Strings{"No fm or fl to repeat yet.\n"});
    Type("fl 0x34000 sim_job.chain 2 name");
    const Strings walked = Shown();
    ASSERT_EQ(walked.size(), 6u);
    Type("fl");
    EXPECT_EQ(Shown(), walked);
    Type("fm"); // the last of either kind
    EXPECT_EQ(Shown(), walked);
    Type("fm 0x34080 sim_job");
    const Strings dumped = Shown();
    ASSERT_EQ(dumped.size(), 9u);
    Type("Fl");
    EXPECT_EQ(Shown(), dumped);
    // A line that did not start is not repeated.
    Type("fl 0x34000 sim_job.nolink");
    Type("fm");
    EXPECT_EQ(Shown(), dumped);
    // fmx alone is a plain line, as before; flood stays the simulator's command.
    const size_t sent = Received().size();
    Type("fmx");
    EXPECT_EQ(Received().substr(sent), "fmx\r");
}

TEST_F(ListWalkTest, BreakStopsAWalkBetweenEntries) {
    // Each row of a dump takes a while: the walk is still going when Break is pressed.
    Start(kDialects[2], {"--slow", "150"}); // kdb md1c, on a socket
    SendEraseAll(g_app.display);
    SetWindowText(g_app.entry, "fl 0x34000 sim_job.link 32 id,name,chain");
    ASSERT_TRUE(SimulateKey(g_app.entry, VK_NEWLINE, '\r'));
    ASSERT_TRUE(ProcessEventsUntil(
        [] {
            for (const std::string &l : Ring())
                if (l.rfind("Entry 1 at", 0) == 0)
                    return true;
            return false;
        },
        20000));
    ASSERT_TRUE(g_app.busy.load());
    // The user presses Ctrl+C (Break) in the command line: the held client takes the key.
    ASSERT_TRUE(SimulateKey(g_app.entry, VK_NONE, 'c', KF_CTRL));
    EXPECT_TRUE(g_link.breakRequest.posted() || !g_app.busy) << "the client took the Break";
    ASSERT_TRUE(ProcessEventsUntil([] { return !g_app.busy; }, 20000));
    const Strings lines = Shown();
    ASSERT_FALSE(lines.empty());
    const std::string &last = lines.back();
    ASSERT_EQ(last.rfind("Stopped by Break after ", 0), 0u) << last;
    const int entries = std::stoi(last.substr(std::strlen("Stopped by Break after ")));
    EXPECT_GE(entries, 2);
    EXPECT_LT(entries, 5);
    const int order[] = {0, 3, 1, 4, 2};
    EXPECT_EQ(last, "Stopped by Break after " + std::to_string(entries) +
                        " entries; the next entry is at " +
                        AddressShown(kDialects[2], Job(order[entries])) + ".\n");
    EXPECT_EQ(lines.size(), 1 + size_t(entries) * 4 + 1);
    // The next walk is not stopped by that Break.
    Type("fl 0x34000 sim_job.link 2 id");
    EXPECT_EQ(Shown().back().rfind("Stopped after 2 entries", 0), 0u);
}

// A first entry named by a symbol: kdb's mdr rows carry no address, so kdb is asked for the
// symbol's value first; the other dialects' rows say where the first read lay.
TEST_F(ListWalkTest, AFirstEntryNamedByASymbolIsFoundWhereTheDebuggerSaysItLies) {
    const struct {
        const WalkDialect &d;
        const char *typed;
        const char *asked; // the first thing sent after the once-per-connection lines
    } cases[] = {
        {kDialects[1], "sim_job0", "sim_job0\rmdr 0x34000 40\r"},
        {kDialects[2], "sim_job0", "md1c40 sim_job0\r"},
        {kDialects[5], "&sim_job0", "x/40xb &sim_job0\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.d.name);
        Start(c.d);
        Type(std::string("fl ") + c.typed + " sim_job.link 3 id,name");
        Strings want = {std::string("List of sim_job through link from ") + c.typed + ":\n"};
        const int order[] = {0, 3, 1};
        for (int i = 0; i < 3; ++i) {
            const Strings entry = Entry(c.d, i, order[i], true);
            want.insert(want.end(), entry.begin(), entry.end());
        }
        want.push_back("Stopped after 3 entries, as many as asked for; the next entry is at " +
                       AddressShown(c.d, Job(4)) + ".\n");
        EXPECT_EQ(Shown(), want);
        EXPECT_NE(Received().find(c.asked), std::string::npos) << Received();
        Restart();
    }
    // A symbol kdb does not know is the first entry's refused read.
    Start(kDialects[1]);
    Type("fl init_task sim_job.link 3 id");
    EXPECT_EQ(Shown(), (Strings{"List of sim_job through link from init_task:\n",
                                "Entry 0 at init_task: Addressing error 1. Try .i to page it "
                                "in.\n"}));
}

// One dialect per test, so that they run side by side.
class ListWalkDialect : public ListWalkTest, public ::testing::WithParamInterface<WalkDialect> {};

TEST_P(ListWalkDialect, WalksTheListsToEachStop) {
    const WalkDialect &d = GetParam();
    Start(d);
    for (const WalkCase &w : kWalks) {
        SCOPED_TRACE(w.what);
        const std::string line = "fl " + Typed(d, Job(w.from)) + " sim_job." + w.member + w.more;
        Type(line);
        EXPECT_EQ(Shown(), Expected(d, w)) << line;
    }
    EXPECT_TRUE(boxes_.empty());
    // Only the reads of the walks went to the debugger: no classic request in another dialect.
    if (d.stored[0]) {
        EXPECT_EQ(Received().find("db "), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDialect, ListWalkDialect, ::testing::ValuesIn(kDialects),
                         [](const ::testing::TestParamInfo<WalkDialect> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
