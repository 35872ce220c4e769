// The engine's log requests against real files: what they open, and how they answer.
#include "app/engine_requests.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/log_file.h"
#include "output/log_requests.h"
#include "settings/user_profile.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace settingstest;

// Serves log requests against real files in a scratch directory and checks the answer, the open
// state and the file's text. Open puts the name into g_profile.logFileName, and Serve then runs
// the handler and waits until the requester has one UM_DONE and the client window one UM_STATUS.
// The result the tests compare is the second parameter of the requester's message. The profile and
// the engine's log are shared by the whole process, so the log is closed before and after each
// test.
class LogRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        LogClose();
        g_app.client = client_;
    }
    void TearDown() override { LogClose(); }
    // Serves the request and waits for both answers; returns the UM_DONE result.
    MsgParam Open(const std::string &name, MsgParam button) {
        StoreName(name);
        return Serve(UM_OPENLOG, [&] { ServeRequest(UM_OPENLOG, requester_, button); });
    }
    MsgParam Close() {
        return Serve(UM_CLOSELOG, [&] { ServeRequest(UM_CLOSELOG, requester_, 0); });
    }
    static void StoreName(const std::string &name) {
        // The zero fill ends a shorter name with a terminator. A name as long as the array or
        // longer leaves none, which the cut test below relies on.
        std::memset(g_profile.logFileName, 0, sizeof g_profile.logFileName);
        std::memcpy(g_profile.logFileName, name.data(),
                    std::min(name.size(), sizeof g_profile.logFileName));
    }
    MsgParam Serve(Msg request, const std::function<void()> &handle) {
        // Both recorders must start empty, because the wait below asks for exactly one message of
        // each kind and got[0] must belong to this request.
        requester_.clear();
        client_.clear();
        handle();
        EXPECT_TRUE(WaitFor(
            [&] { return requester_.count(UM_DONE) == 1 && client_.count(UM_STATUS) == 1; }));
        const std::vector<Posted> got = requester_.posted();
        // A timed-out wait does not end the function, so got[0] needs this check.
        if (got.empty())
            return ~MsgParam(0);
        EXPECT_EQ(got[0].mp1, MsgParam(request));
        return got[0].mp2;
    }

    LiveRecordGuard live_;
    ScratchDir dir_;
    RecordingWindow requester_, client_;
};

TEST_F(LogRequests, OverwriteEmptiesAnExistingFile) {
    // Appending belongs to LOG_APPEND_BUTTON; these four other values, 0 included, must overwrite.
    for (MsgParam button : {MsgParam(1), MsgParam(0), MsgParam(2), MsgParam(105)}) {
        SCOPED_TRACE(button);
        const std::string log = dir_.file("ZELVON.LOG");
        WriteFile(log, "an older session\n");
        EXPECT_NE(Open(log, button), 0u);
        EXPECT_TRUE(LogIsOpen());
        // Read while the log is still open: the old text goes at the open, not at the first write.
        EXPECT_EQ(ReadFile(log), "");
        LogWriteText("new line\n");
        EXPECT_EQ(Close(), 1u);
        EXPECT_FALSE(LogIsOpen());
        EXPECT_EQ(ReadFile(log), "new line\n");
    }
}

TEST_F(LogRequests, AppendAddsToAnExistingFileOrCreatesOne) {
    const std::string log = dir_.file("session.log");
    WriteFile(log, "first\n");
    EXPECT_NE(Open(log, LOG_APPEND_BUTTON), 0u);
    LogWriteText("second\n");
    EXPECT_EQ(Close(), 1u);
    EXPECT_EQ(ReadFile(log), "first\nsecond\n");

    const std::string fresh = dir_.file("fresh.log");
    EXPECT_NE(Open(fresh, LOG_APPEND_BUTTON), 0u);
    LogWriteText("only\n");
    Close();
    EXPECT_EQ(ReadFile(fresh), "only\n");
}

TEST_F(LogRequests, NamesThatCannotBeOpenedFail) {
    CurrentDir cwd(dir_.path());
    fs::create_directory(dir_.path() / "adir");
    WriteFile(dir_.file("afile"), "x");
    struct Case {
        const char *what;
        std::string name;
    };
    // The 256 characters fit the 260-byte profile field, so that case fails on the usual Linux
    // limit of 255 bytes per file name and not by being cut.
    const Case cases[] = {
        {"empty", ""},
        {"a directory", dir_.file("adir")},
        {"in a missing directory", dir_.file("missing/ZELVON.LOG")},
        {"below a file", dir_.file("afile/ZELVON.LOG")},
        {"where nobody may write", "/proc/zelvon-test.log"},
        {"too long for the file system", std::string(256, 'n')}, // relative to the scratch dir
    };
    for (const Case &c : cases) {
        for (MsgParam button : {MsgParam(1), LOG_APPEND_BUTTON}) {
            SCOPED_TRACE(testing::Message() << c.what << " " << button);
            EXPECT_EQ(Open(c.name, button), 0u);
            EXPECT_FALSE(LogIsOpen());
        }
    }
    // The loop also tried the overwriting button, so the "x" shows that a failed open empties
    // nothing.
    EXPECT_TRUE(fs::is_directory(dir_.path() / "adir"));
    EXPECT_EQ(ReadFile(dir_.file("afile")), "x");
}

TEST_F(LogRequests, ANameFillingTheWholeArrayIsCutAtItsLastByte) {
    // 259 characters of a valid relative path, and a 260th byte where the terminator goes.
    CurrentDir cwd(dir_.path());
    // Split into folders so that no single component passes 255 bytes: 4 + 200 + 1 + 54 = 259.
    const std::string folder = "sub/" + std::string(200, 'a');
    fs::create_directories(folder);
    const std::string name = folder + "/" + std::string(54, 'c');
    ASSERT_EQ(name.size(), 259u);
    // The "b" is byte 260, so the array holds no terminator and the open has to stop after 259
    // bytes.
    StoreName(name + "b");
    EXPECT_NE(Serve(UM_OPENLOG, [&] { ServeRequest(UM_OPENLOG, requester_, 1); }), 0u);
    LogClose();
    EXPECT_TRUE(fs::exists(name));
    EXPECT_FALSE(fs::exists(name + "b"));
}

TEST_F(LogRequests, CloseWithoutALogStillAnswers) {
    EXPECT_FALSE(LogIsOpen());
    // The result is 1 here too, so it does not tell whether a log was open.
    EXPECT_EQ(Close(), 1u);
}

TEST_F(LogRequests, NoRequesterMeansNoAnswerButTheStatusStill) {
    const std::string log = dir_.file("quiet.log");
    StoreName(log);
    // Called directly, since Serve would wait for a UM_DONE that never comes.
    ServeRequest(UM_OPENLOG, 0, 1);
    EXPECT_TRUE(LogIsOpen());
    EXPECT_TRUE(client_.waitFor(UM_STATUS, 1));
    ServeRequest(UM_CLOSELOG, 0, 0);
    // Nothing clears client_ between the two requests, so the second status brings the count to
    // two.
    EXPECT_TRUE(client_.waitFor(UM_STATUS, 2));
    EXPECT_TRUE(requester_.posted().empty());
}

} // namespace
