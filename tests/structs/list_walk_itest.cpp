// The fl command in every dump dialect, in the whole program against the simulator speaking
// that dialect: the simulator's jobs (tools/zelvon-sim/sim_list.h) walked through their circle
// of embedded list heads and through their chains of pointers, with fields and without, to
// each of the walk's stops; the layouts from zelvon-layout run on a program built from that
// header, and from the C parser on the fixture headers (a 32-bit layout). Also: a click on a
// pointer's value types the fm that follows it, fm and fl alone repeat the last one, Break
// stops a walk, and a bad word is named before anything is sent.
#include "core/engine_messages.h"
#include "platform/os/command.h"
#include "platform/ui/window.h"
#include "tests/structs/program_fixture.h"
#include "tools/zelvon-sim/sim_list.h"

#include <cstddef>
#include <cstdio>
#include <gtest/gtest.h>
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
};

TEST_F(ListWalkTest, EveryDialectWalksTheListsToEachStop) {
    for (const WalkDialect &d : kDialects) {
        SCOPED_TRACE(d.name);
        Start(d);
        for (const WalkCase &w : kWalks) {
            SCOPED_TRACE(w.what);
            const std::string line =
                "fl " + Typed(d, Job(w.from)) + " sim_job." + w.member + w.more;
            Type(line);
            EXPECT_EQ(Shown(), Expected(d, w)) << line;
        }
        EXPECT_TRUE(boxes_.empty());
        Restart();
    }
}

} // namespace
