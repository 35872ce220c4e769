// The names opened of late: newest first, each once, at most eight, and stored and read back
// beside the record.
#include "settings/recent_ports.h"

#include "platform/os/profile_store.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using namespace settingstest;
using Names = std::vector<std::string>;

TEST(RecentPorts, NewestFirstEachOnceAtMostEight) {
    struct Case {
        Names noted;
        Names kept;
    };
    const Case cases[] = {
        {{}, {}},
        {{"COM1"}, {"COM1"}},
        {{"COM1", "/dev/ttyUSB0"}, {"/dev/ttyUSB0", "COM1"}},
        {{"COM1", "/dev/ttyUSB0", "COM1"}, {"COM1", "/dev/ttyUSB0"}},
        {{"a", "b", "c", "d", "e", "f", "g", "h", "i"}, {"i", "h", "g", "f", "e", "d", "c", "b"}},
        {{"a", "", "b\nc", "tab\there", std::string(260, 'x'), std::string(259, 'y')},
         {std::string(259, 'y'), "a"}},
        {{"com1", "COM1"}, {"COM1", "com1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.noted.size());
        ForgetRecentPorts();
        for (const std::string &n : c.noted)
            NoteRecentPort(n);
        EXPECT_EQ(RecentPorts(), c.kept);
    }
    ForgetRecentPorts();
}

TEST(RecentPorts, StoredAndReadBack) {
    ScratchDir dir;
    const std::string path = dir.file("ZELVON.INI");
    ForgetRecentPorts();
    for (const char *n : {"COM1", "telnet:lab:3001", "/dev/serial/by-id/usb-FTDI_x-if00-port0"})
        NoteRecentPort(n);
    {
        ProfileHandle p = ProfileOpen(path);
        ASSERT_TRUE(WriteRecentPorts(p.get()));
    }
    ForgetRecentPorts();
    ProfileHandle p = ProfileOpen(path);
    ASSERT_TRUE(ReadRecentPorts(p.get()));
    EXPECT_EQ(RecentPorts(),
              (Names{"/dev/serial/by-id/usb-FTDI_x-if00-port0", "telnet:lab:3001", "COM1"}));

    // An edited value: blank lines, a repeat and more than eight names; the first eight
    // distinct names are kept, in their stored order.
    const std::string edited = "n1\n\nn2\nn1\nn3\nn4\nn5\nn6\nn7\nn8\nn9\n";
    ASSERT_TRUE(
        ProfileWrite(p.get(), "Zelvon", "RecentPorts", edited.data(), uint32_t(edited.size())));
    ASSERT_TRUE(ReadRecentPorts(p.get()));
    EXPECT_EQ(RecentPorts(), (Names{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"}));
    ForgetRecentPorts();
    ProfileHandle empty = ProfileOpen(dir.file("OTHER.INI"));
    EXPECT_FALSE(ReadRecentPorts(empty.get()));
    EXPECT_EQ(RecentPorts(), Names{});
}
} // namespace
