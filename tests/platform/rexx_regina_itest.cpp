// The REXX seam over the real Regina library, with handlers the test defines: results longer
// than the interpreter's own buffers, error numbers, the RC text, the single argument, and the
// process's signal handlers, which must survive registration and runs.
#include "platform/rexx/rexx.h"

#include "platform/testing/test_devices.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The handlers are plain functions with no context argument, so what they record and return goes
// through these globals, which SetUp resets.
std::vector<std::string> g_said;
std::string g_functionValue, g_terminalLine;
uint32_t g_functionError = 0;
// The type the language lets a signal handler write to.
volatile std::sig_atomic_t g_signalled = 0;
bool g_handlersKeptDuringRun = true;

void on_signal(int sig) {
    g_signalled = sig;
}

// std::signal is the only probe used, and it installs on_signal as it asks. A check that returns
// false has therefore also put the handlers back, and a second call would return true.
bool our_handlers_in_place() {
    bool ours = true;
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
        auto previous = std::signal(sig, on_signal);
        ours = ours && previous == on_signal;
    }
    return ours;
}

std::string_view on_command(std::string_view text) {
    // The views point at string literals, so they stay valid after the return.
    return text == "answer" ? "42" : "0";
}
uint32_t on_function(size_t argc, std::string *value) {
    *value = g_functionValue + std::to_string(argc);
    return g_functionError;
}
void on_say(std::string_view line) {
    g_said.emplace_back(line);
    // Once false it stays false for the test. It has to, because the failing check itself restores
    // the handlers and later ones would pass.
    g_handlersKeptDuringRun = g_handlersKeptDuringRun && our_handlers_in_place();
}
void on_read(std::string *line) {
    *line = g_terminalLine;
}

class ReginaSeam : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed before registration, so that the check after RexxRegisterHost can tell whether
        // it replaced them.
        for (int sig : {SIGHUP, SIGINT, SIGTERM})
            std::signal(sig, on_signal);
        RexxHandlers h{};
        h.command = on_command;
        h.function = on_function;
        h.say = on_say;
        // Trace output lands in g_said beside the macro's own lines; the error test finds its
        // message there.
        h.trace = on_say;
        h.terminalRead = on_read;
        ASSERT_TRUE(RexxRegisterHost("ZelvonTest", "probe", h));
        EXPECT_TRUE(our_handlers_in_place()) << "registration took the signal handlers";
        g_said.clear();
        g_functionValue = "v";
        g_functionError = 0;
        g_terminalLine.clear();
        g_handlersKeptDuringRun = true;
        dir = MakeTestDir();
    }
    void TearDown() override {
        for (int sig : {SIGHUP, SIGINT, SIGTERM})
            std::signal(sig, SIG_DFL);
        RemoveTestDir(dir);
    }
    std::vector<std::string> run(const std::string &source, std::string_view argument = "") {
        std::string path = dir + "/m.cmd";
        // The temporary stream is closed at the end of this statement, so the macro is wholly on
        // disk before it runs.
        std::ofstream(path) << source;
        g_said.clear();
        // Ran is expected even for a macro that ends in an error or has a syntax error; such
        // failures show only in the lines said.
        EXPECT_EQ(RexxRunMacro(path.c_str(), argument), RexxRunResult::Ran);
        return g_said;
    }
    std::string dir;
};

TEST_F(ReginaSeam, ResultsLongerThanTheInterpretersBuffers) {
    // on_function appends the argument count, one digit here, so both calls give 1000 + 1 = 1001
    // characters.
    g_functionValue = std::string(1000, 'f');
    g_terminalLine = std::string(700, 't');
    auto said = run("say length(probe()) length(probe('a', 'b'))\n"
                    "pull line\n"
                    "say length(line)\n");
    EXPECT_EQ(said, (std::vector<std::string>{"1001 1001", "700"}));
}

TEST_F(ReginaSeam, ErrorNumbersRcAndTheArgument) {
    struct Case {
        const char *source;
        std::string_view argument;
        std::string firstSaid;
    };
    // An empty argument still counts as one that exists, and " a b" arrives as a single string
    // with its leading blank.
    const Case cases[] = {
        {"say arg() '[' || arg(1) || ']' arg(1, 'E')\n", "", "1 [] 1"},
        {"say arg() '[' || arg(1) || ']'\n", " a b", "1 [ a b]"},
        {"parse source . how .\nsay how\n", "", "SUBROUTINE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        auto said = run(c.source, c.argument);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0], c.firstSaid);
    }
    // A clause that is only a string goes to on_command, and the text it returns becomes RC.
    EXPECT_EQ(run("'answer'\nsay rc\n'other'\nsay rc\n"), (std::vector<std::string>{"42", "0"}));
    // A nonzero number from the function handler ends the macro with that REXX error.
    g_functionError = 40;
    auto said = run("x = probe()\nsay 'not reached'\n");
    ASSERT_FALSE(said.empty());
    // Only the last line is searched, as other lines may come before the message.
    EXPECT_NE(said.back().find("Error 40 running"), std::string::npos) << said.back();
}

TEST_F(ReginaSeam, TheProgramKeepsItsSignalHandlers) {
    run("say 'during'\n");
    EXPECT_TRUE(g_handlersKeptDuringRun) << "the macro ran with the interpreter's handlers";
    EXPECT_TRUE(our_handlers_in_place()) << "the run left the interpreter's handlers behind";
    g_signalled = 0;
    // raise returns only after the handler has run, so g_signalled can be checked at once.
    std::raise(SIGTERM);
    EXPECT_EQ(g_signalled, SIGTERM);
    // A macro that the interpreter refuses (a syntax error) never reaches its first clause.
    run("say (\n");
    EXPECT_TRUE(our_handlers_in_place());
}

} // namespace
