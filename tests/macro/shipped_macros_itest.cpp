// The macros shipped in macros/, found along PATH as a user installs them, run against the
// simulator over a pseudo-terminal and over a Unix socket, and against a scripted peer.
#include "macro_fixture.h"

#include <thread>

using namespace macrotest;

namespace {

// The simulator's chain at 00030000 in the order its pointers link it.
const char *const kChain[] = {"idle", "shell", "pager", "sched", "init", "logger", "timer", "netd"};
const char *const kChainAt[] = {"30:30000",    "30:00030140", "30:00030080", "30:000301c0",
                                "30:00030040", "30:00030100", "30:00030180", "30:000300c0"};

class Shipped : public MacroFixture, public ::testing::WithParamInterface<Peer> {
  protected:
    void SetUp() override {
        MacroFixture::SetUp();
        setenv("PATH", ("/nonexistent-zelvon:" + kMacros).c_str(), 1);
        Connect(GetParam().kind);
    }
};

std::string peer_name(const ::testing::TestParamInfo<Peer> &info) {
    return info.param.name;
}

TEST_P(Shipped, WalkFollowsTheChainToItsEnd) {
    EXPECT_EQ(Type("*walk 30:30000"), kRan);
    std::vector<std::string> lines = Lines(Rec().said);
    std::vector<std::string> headers;
    std::string names;
    for (const std::string &l : lines) {
        if (l.rfind("entry ", 0) == 0)
            headers.push_back(l);
        // The first row of an entry shows its name in the character column.
        for (const char *name : kChain)
            if (l.size() > 74 && l.substr(73).rfind(std::string(name) + ".", 0) == 0)
                names += std::string(name) + " ";
    }
    ASSERT_EQ(headers.size(), 8u) << Rec().said;
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(headers[i], "entry " + std::to_string(i + 1) + " at " + kChainAt[i]);
    EXPECT_EQ(names, "idle shell pager sched init logger timer netd ");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "walk: the chain ends here");
    EXPECT_EQ(lines.back(), "walk: 8 entries");
    // Each entry's two rows, as the debugger printed them.
    EXPECT_NE(Rec().said.find("entry 1 at 30:30000\n"
                              "  0030:00030000 40 01 03 00 01 00 00 00-69 64 6c 65 00 00 00 00  "
                              "@.......idle....\n"
                              "  0030:00030010 00 00 00 00 00 00 00 00-18 19 1a 1b 1c 1d 1e 1f  "
                              "................\n"
                              "entry 2 at 30:00030140\n"),
              std::string::npos)
        << Rec().said;
    std::string sent;
    for (const char *at : kChainAt)
        sent += std::string("db ") + at + " l20\r";
    ExpectReceived(sent + "\r");
}

TEST_P(Shipped, WalkStopsWhereTheDebuggerCannotRead) {
    // The text at 30:1000 begins "Zelv", which as a pointer leads nowhere.
    EXPECT_EQ(Type("*walk 30:1000"), kRan);
    EXPECT_EQ(Rec().said,
              "entry 1 at 30:1000\n"
              "  0030:00001000 5a 65 6c 76 6f 6e 20 73-69 6d 75 6c 61 74 65 64  Zelvon simulated\n"
              "  0030:00001010 20 6b 65 72 6e 65 6c 20-6d 65 6d 6f 72 79 2e 20   kernel memory.\n"
              "entry 2 at 30:766c655a\n"
              "walk: Page not present at %766c655a\n"
              "walk: 1 entry\n");
}

TEST_P(Shipped, WalkArgumentsAndTheirLimits) {
    struct Case {
        const char *line;
        std::string said; // the last line said
        size_t entries;
        const char *shows = ""; // a line among the others
    };
    const Case cases[] = {
        {"*walk", "usage: *walk ADDRESS [SIZE [NEXT [MOST]]]", 0},
        {"*walk 30:30000 20 0 3", "walk: 3 entries", 3},
        // A linear start keeps its form along the chain.
        {"*walk %30000 8 0 2", "walk: 2 entries", 2, "entry 2 at %00030140\n"},
        {"*walk 30:30000 8 6", "walk: a pointer at 6 does not lie inside 8 bytes", 0},
        {"*walk 30:30000 zz", "walk: SIZE and NEXT are hexadecimal numbers, MOST a whole number",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ClearSaid();
        EXPECT_EQ(Type(c.line), kRan);
        std::vector<std::string> lines = Lines(Rec().said);
        // The carriage return after the macro gets a fresh prompt; a user sees it before the
        // next line, and a macro started before it came would read the prompt as its answer.
        EXPECT_TRUE(WaitFor([] { return Rec().shown.find("##") != std::string::npos; }));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.said);
        size_t entries = 0;
        for (auto &l : lines)
            entries += l.rfind("entry ", 0) == 0;
        EXPECT_EQ(entries, c.entries);
        EXPECT_NE(Rec().said.find(c.shows), std::string::npos) << Rec().said;
    }
}

TEST_P(Shipped, UntilWaitsForAnAnswerToChange) {
    // The simulator's tick counter moves ten times a second.
    EXPECT_EQ(Type("*until db 30:30400 l4"), kRan);
    std::vector<std::string> lines = Lines(Rec().said);
    ASSERT_EQ(lines.size(), 4u) << Rec().said;
    EXPECT_EQ(lines[0].rfind("until: \"db 30:30400 l4\" changed after ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("  0030:00030400 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "until: and is now:");
    EXPECT_EQ(lines[3].rfind("  0030:00030400 ", 0), 0u) << lines[3];
    EXPECT_NE(lines[1], lines[3]);
}

TEST_P(Shipped, UntilGivesUpAfterItsRepeats) {
    EXPECT_EQ(Type("*until -n 3 r"), kRan);
    std::vector<std::string> lines = Lines(Rec().said);
    ASSERT_EQ(lines.size(), 4u) << Rec().said;
    EXPECT_EQ(lines[0], "until: \"r\" unchanged after 3 repeats:");
    EXPECT_EQ(lines[1].rfind("  eax=00000000 ", 0), 0u) << lines[1];
    ExpectReceived("r\rr\rr\rr\r\r");
    ClearSaid();
    EXPECT_EQ(Type("*until -n x r"), kRan);
    EXPECT_EQ(Rec().said, "usage: *until [-n MOST] COMMAND\n");
}

const Peer kSimulators[] = {{Peer::SimPty, "pty"}, {Peer::SimSocket, "socket"}};
INSTANTIATE_TEST_SUITE_P(Links, Shipped, ::testing::ValuesIn(kSimulators), peer_name);

// A chain that leads back to its start, served by a peer that answers db the way the
// simulator does.
TEST_F(MacroFixture, WalkNoticesARing) {
    setenv("PATH", kMacros.c_str(), 1);
    Connect(Peer::ScriptSocket);
    std::thread actor([this] {
        for (const char *row : {"0030:00002000 40 20 00 00 61 61 61 61\r\n##",
                                "0030:00002040 00 20 00 00 62 62 62 62\r\n##"}) {
            std::string seen;
            if (!peer.readUntil(&seen, "\r", 10000))
                return;
            peer.write(seen.substr(0, seen.size() - 1) + "\r\n" + row);
        }
        std::string rest;
        peer.readUntil(&rest, "\r", 10000);
    });
    EXPECT_EQ(Type("*walk 30:2000 8"), kRan);
    actor.join();
    std::vector<std::string> lines = Lines(Rec().said);
    ASSERT_GE(lines.size(), 2u) << Rec().said;
    EXPECT_EQ(lines[lines.size() - 2], "walk: back at 30:00002000 - the chain is a ring");
    EXPECT_EQ(lines.back(), "walk: 2 entries");
}

} // namespace
