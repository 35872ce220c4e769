// The bit-rate test of the terminal settings dialog.
#include "settings/terminal_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(AcceptBitRate, OnlyRatesTheLineCanBeSetTo) {
    struct Case {
        const char *text;
        int32_t current;
        bool accepted;
        int32_t rate;
    };
    const Case cases[] = {
        {"9600", 4800, true, 9600},
        {"19200", 4800, true, 19200},
        {"110", 4800, true, 110},         // not in the list, but the line takes it
        {"4000000", 4800, true, 4000000}, // the fastest one termios knows
        {"+300", 4800, true, 300},
        {"", 4800, true, 4800}, // the empty field keeps a usable rate
        {"", 96, false, 0},     // but not an unusable one
        {"", 0, false, 0},      //
        {"96", 4800, false, 0}, // pieces of the list text
        {"0", 4800, false, 0},  //
        {"5", 4800, false, 0},  //
        {"4800 9600", 4800, false, 0},
        {"12345", 4800, false, 0},
        {"230401", 4800, false, 0},
        {"-9600", 4800, false, 0},
        {" 9600", 4800, false, 0},
        {"9600baud", 4800, false, 0},
        {"4294967296", 4800, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" current " << c.current);
        int32_t rate = -1;
        EXPECT_EQ(AcceptBitRate(c.text, c.current, &rate), c.accepted);
        EXPECT_EQ(rate, c.accepted ? c.rate : -1) << "nothing is stored for a refused text";
    }
}

} // namespace
