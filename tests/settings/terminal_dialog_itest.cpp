// The "Terminal Settings" dialog on real widgets: what it shows, what it refuses, what it stores.
#include "platform/os/link_device.h"
#include "resources/dialog_ids.h"
#include "settings/terminal_dialog.h"
#include "settings/user_profile.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settingstest;

// Runs the modal terminal settings dialog against the live record g_profile and checks its lists,
// its refusals and what OK or Cancel leaves in the record. A test sets fields of g_profile, then
// calls Run with a script that the modal driver executes inside the dialog's own loop. The script
// reads and edits the widgets and must close the dialog itself, or the driver reports a failure
// and dismisses it. Afterwards the test looks at the result, 1 for OK and 2 for Cancel, at the
// record and at the recorded message boxes.
const std::vector<std::string> kFixedPorts = {"COM1", "COM2", "COM3", "COM4", "\\PIPE\\DMPFMT"};
// The rates offered for picking are fewer than those accepted: 110 and 230400 are missing here,
// yet typing them works.
const std::vector<std::string> kRates = {"300",   "1200",  "2400",  "4800",  "9600",
                                         "19200", "38400", "57600", "115200"};

// Member order matters. The guard comes first, so it saves the record before SetUp overwrites it
// and restores it last. The log must precede the recorder, which keeps a pointer to it, so that
// the log is built earlier and destroyed later.
class TerminalDialog : public ::testing::Test {
  protected:
    void SetUp() override { BuildDefaultProfile(&g_profile, Placement(10, 10, 600, 400)); }

    uint32_t Run(const std::function<void(Window)> &script) {
        return ModalDriver::Drive([] { return RunTerminalSettingsDialog(0); }, script);
    }
    // The serial devices the dialog offers after its fixed items.
    static std::vector<std::string> Devices() {
        std::string found[32];
        const size_t n = ListSerialDevices(found, 32);
        return std::vector<std::string>(found, found + n);
    }

    LiveRecordGuard live_;
    DesktopLog desk_;
    RecordDesktop recording_{&desk_};
};

TEST_F(TerminalDialog, OpensOnTheDefaults) {
    UserProfileStruct before = g_profile;
    const uint32_t result = Run([&](Window dlg) {
        std::vector<std::string> ports = ListItems(dlg, IDC_TERM_PORT);
        // A failed ASSERT in a script leaves just the lambda, not the test. The dialog is then
        // still open, and the driver dismisses it so that the run ends.
        ASSERT_GE(ports.size(), kFixedPorts.size());
        EXPECT_EQ(std::vector<std::string>(ports.begin(), ports.begin() + 5), kFixedPorts);
        // The default name COM1 is one of the fixed items, so no extra item for a stored name
        // comes between them and the devices.
        EXPECT_EQ(std::vector<std::string>(ports.begin() + 5, ports.end()), Devices());
        EXPECT_EQ(SelectedText(dlg, IDC_TERM_PORT), "COM1");
        EXPECT_EQ(ItemText(dlg, IDC_TERM_PORT), "COM1");
        EXPECT_EQ(ListItems(dlg, IDC_TERM_BITRATE), kRates);
        EXPECT_EQ(SelectedText(dlg, IDC_TERM_BITRATE), "9600");
        EXPECT_EQ(ItemText(dlg, IDC_TERM_BITRATE), "9600");
        EXPECT_TRUE(ItemChecked(dlg, IDC_TERM_DATABITS_8));
        EXPECT_FALSE(ItemChecked(dlg, IDC_TERM_DATABITS_7));
        EXPECT_TRUE(ItemChecked(dlg, IDC_TERM_PARITY_NONE));
        EXPECT_FALSE(ItemChecked(dlg, IDC_TERM_PARITY_EVEN));
        PressItem(dlg, DID_CANCEL);
    });
    EXPECT_EQ(result, 2u);
    // Comparing the whole record byte by byte also catches changes to fields this dialog does not
    // show.
    EXPECT_EQ(std::memcmp(&g_profile, &before, sizeof before), 0);
    EXPECT_TRUE(desk_.boxes.empty());
}

TEST_F(TerminalDialog, AStoredNameOutsideTheListBecomesASixthItem) {
    // The match with the list is case-sensitive: "com1" is not taken for COM1 and gets an item of
    // its own at index 5, right after the five fixed ones.
    for (const char *stored : {"com1", "/dev/ttyUSB7", "tcp:localhost:4555"}) {
        SCOPED_TRACE(stored);
        std::strcpy(g_profile.portName, stored);
        Run([&](Window dlg) {
            const std::vector<std::string> ports = ListItems(dlg, IDC_TERM_PORT);
            ASSERT_GE(ports.size(), 6u);
            EXPECT_EQ(std::vector<std::string>(ports.begin(), ports.begin() + 5), kFixedPorts);
            EXPECT_EQ(ports[5], stored);
            EXPECT_EQ(ListSelection(dlg, IDC_TERM_PORT), 5);
            EXPECT_EQ(ItemText(dlg, IDC_TERM_PORT), stored);
            // A device present is not offered twice.
            for (size_t i = 6; i < ports.size(); ++i)
                EXPECT_NE(ports[i], stored);
            PressItem(dlg, DID_CANCEL);
        });
    }
}

TEST_F(TerminalDialog, StoredRatesAndLineSettingsAreShown) {
    struct Case {
        int32_t baud, dataBits, parity;
        const char *selected, *text;
        bool eight, seven, none, even;
    };
    // Parity 0 is shown as none and 2 as even. A value without a button, such as 6 data bits or
    // parity 1, leaves both buttons of its group off. A rate outside the list selects nothing and
    // leaves the field empty; 96 must not match the start of 9600.
    const Case cases[] = {
        {38400, 7, 2, "38400", "38400", false, true, false, true},
        {115200, 8, 0, "115200", "115200", true, false, true, false},
        {110, 6, 1, "<none>", "", false, false, false, false},
        {96, 8, 0, "<none>", "", true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.baud);
        g_profile.baudRate = c.baud;
        g_profile.dataBits = c.dataBits;
        g_profile.parity = c.parity;
        Run([&](Window dlg) {
            EXPECT_EQ(SelectedText(dlg, IDC_TERM_BITRATE), c.selected);
            EXPECT_EQ(ItemText(dlg, IDC_TERM_BITRATE), c.text);
            EXPECT_EQ(ItemChecked(dlg, IDC_TERM_DATABITS_8), c.eight);
            EXPECT_EQ(ItemChecked(dlg, IDC_TERM_DATABITS_7), c.seven);
            EXPECT_EQ(ItemChecked(dlg, IDC_TERM_PARITY_NONE), c.none);
            EXPECT_EQ(ItemChecked(dlg, IDC_TERM_PARITY_EVEN), c.even);
            PressItem(dlg, DID_CANCEL);
        });
    }
}

// Only a rate the line can be set to is stored: a piece of the list ("96", "0") would be
// stored while the line silently kept its old speed.
TEST_F(TerminalDialog, TheBitRateMustBeOneTheLineCanBeSetTo) {
    struct Case {
        const char *typed;
        bool accepted;
        int32_t stored; // baudRate afterwards
        // Rows that leave this out start from 4800, which none of the accepted rows stores, so a
        // kept rate cannot be mistaken for a new one.
        int32_t before = 4800;
    };
    // A leading plus is accepted, while a minus, a trailing space or two valid rates in one text
    // are refused. 230401 misses a valid rate by one, and 99999999999 does not fit in 32 bits.
    const Case cases[] = {
        {"38400", true, 38400},
        {"115200", true, 115200},
        {"1200", true, 1200},
        {"110", true, 110},
        {"230400", true, 230400},
        {"+9600", true, 9600},
        {"96", false, 4800},
        {"0", false, 4800},
        {"5", false, 4800},
        {"4800 9600", false, 4800},
        {"230401", false, 4800},
        {"-9600", false, 4800},
        {"9600 ", false, 4800},
        {"fast", false, 4800},
        {"99999999999", false, 4800},
        // An empty field (a stored rate that is not in the list) keeps a rate the line takes.
        {"", true, 110, 110},
        {"", false, 96, 96},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.typed << "\" after " << c.before);
        g_profile.baudRate = c.before;
        // The log collects boxes for the whole test, so it is emptied before each case.
        desk_.boxes.clear();
        const uint32_t result = Run([&](Window dlg) {
            SetItemText(dlg, IDC_TERM_BITRATE, c.typed);
            PressItem(dlg, DID_OK);
            // An accepted OK has already closed the dialog, so there is nothing left to cancel.
            if (c.accepted)
                return;
            EXPECT_EQ(ActiveDialog(), dlg) << "the dialog stays open";
            EXPECT_EQ(ItemText(dlg, IDC_TERM_BITRATE), c.typed) << "with its contents";
            PressItem(dlg, DID_CANCEL);
        });
        EXPECT_EQ(result, c.accepted ? 1u : 2u);
        EXPECT_EQ(g_profile.baudRate, c.stored);
        if (c.accepted)
            EXPECT_TRUE(desk_.boxes.empty());
        else
            EXPECT_EQ(desk_.boxes, std::vector<std::string>{"Zelvon|Baud rate is invalid."});
    }
}

TEST_F(TerminalDialog, AnEmptyPortIsRefusedAfterTheBitRate) {
    struct Case {
        const char *rate, *box;
    };
    // The rate is checked before the port, and the first failure ends the check, so one box
    // appears even when both fields are wrong.
    const Case cases[] = {
        {"9600", "Zelvon|Filename is invalid."},
        {"96", "Zelvon|Baud rate is invalid."}, // both wrong: only the first test speaks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        const UserProfileStruct before = g_profile;
        desk_.boxes.clear();
        desk_.activeAtBox.clear();
        const uint32_t result = Run([&](Window dlg) {
            SetItemText(dlg, IDC_TERM_PORT, "");
            SetItemText(dlg, IDC_TERM_BITRATE, c.rate);
            // This edit is valid in itself. If OK stored fields as it went along instead of after
            // all checks, the comparison with the old record would show it.
            SetItemCheck(dlg, IDC_TERM_DATABITS_7, true);
            PressItem(dlg, DID_OK);
            EXPECT_EQ(ActiveDialog(), dlg);
            PressItem(dlg, DID_CANCEL);
        });
        EXPECT_EQ(result, 2u);
        EXPECT_EQ(desk_.boxes, std::vector<std::string>{c.box});
        ASSERT_EQ(desk_.activeAtBox.size(), 1u);
        // The recorder notes the active dialog as the box appears; a nonzero handle means the
        // dialog was still running at that moment.
        EXPECT_NE(desk_.activeAtBox[0], Window(0)) << "shown over the dialog";
        EXPECT_EQ(std::memcmp(&g_profile, &before, sizeof before), 0) << "nothing stored";
    }
}

TEST_F(TerminalDialog, OkStoresTheEditsAndTheNextOpeningShowsThem) {
    const uint32_t result = Run([&](Window dlg) {
        // The port is typed and the rate picked from the list, so both ways of filling a field are
        // stored by one OK.
        SetItemText(dlg, IDC_TERM_PORT, "/dev/ttyUSB9");
        EXPECT_TRUE(SelectItem(dlg, IDC_TERM_BITRATE, "57600"));
        PressItem(dlg, IDC_TERM_DATABITS_7);
        PressItem(dlg, IDC_TERM_PARITY_EVEN);
        PressItem(dlg, DID_OK);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_STREQ(g_profile.portName, "/dev/ttyUSB9");
    EXPECT_EQ(g_profile.baudRate, 57600);
    EXPECT_EQ(g_profile.dataBits, 7);
    EXPECT_EQ(g_profile.parity, 2);
    EXPECT_EQ(g_profile.stopBits, 0);
    // The second opening is filled from the record, so the typed port, which is not a fixed item,
    // now comes back as the selected sixth one.
    Run([&](Window dlg) {
        const std::vector<std::string> ports = ListItems(dlg, IDC_TERM_PORT);
        ASSERT_GE(ports.size(), 6u);
        EXPECT_EQ(ports[5], "/dev/ttyUSB9");
        EXPECT_EQ(SelectedText(dlg, IDC_TERM_PORT), "/dev/ttyUSB9");
        EXPECT_EQ(SelectedText(dlg, IDC_TERM_BITRATE), "57600");
        EXPECT_TRUE(ItemChecked(dlg, IDC_TERM_DATABITS_7));
        EXPECT_TRUE(ItemChecked(dlg, IDC_TERM_PARITY_EVEN));
        PressItem(dlg, DID_CANCEL);
    });
}

TEST_F(TerminalDialog, ChoosingAListedPortStoresIt) {
    Run([&](Window dlg) {
        // Picking the item is enough; the script never types into the field. The doubled
        // backslashes in the literal are single ones in the name.
        EXPECT_TRUE(SelectItem(dlg, IDC_TERM_PORT, "\\PIPE\\DMPFMT"));
        PressItem(dlg, DID_OK);
    });
    EXPECT_STREQ(g_profile.portName, "\\PIPE\\DMPFMT");
}

TEST_F(TerminalDialog, ThePortTextIsLimitedToWhatTheRecordHolds) {
    const std::string typed(300, 'x');
    Run([&](Window dlg) {
        SetItemText(dlg, IDC_TERM_PORT, typed);
        // The limit holds for text set by the program too: of 300 characters the field keeps the
        // first 259, and OK stores exactly those.
        EXPECT_EQ(ItemText(dlg, IDC_TERM_PORT).size(), 259u);
        PressItem(dlg, DID_OK);
    });
    EXPECT_EQ(std::string(g_profile.portName), typed.substr(0, 259));
}

TEST_F(TerminalDialog, ASettingNoRadioButtonShowsIsKept) {
    // Neither value has a button, so OK finds no button on in either group and must leave both
    // fields alone rather than store a default.
    g_profile.dataBits = 5;
    g_profile.parity = 1;
    Run([&](Window dlg) { PressItem(dlg, DID_OK); });
    EXPECT_EQ(g_profile.dataBits, 5);
    EXPECT_EQ(g_profile.parity, 1);
}

TEST_F(TerminalDialog, CancelAfterEditsChangesNothing) {
    const UserProfileStruct before = g_profile;
    const uint32_t result = Run([&](Window dlg) {
        // Port and rate are both valid here, so it is Cancel and not a failed check that keeps the
        // record unchanged.
        SetItemText(dlg, IDC_TERM_PORT, "COM4");
        SetItemText(dlg, IDC_TERM_BITRATE, "300");
        PressItem(dlg, IDC_TERM_DATABITS_7);
        PressItem(dlg, IDC_TERM_PARITY_EVEN);
        SendMsg(dlg, MSG_COMMAND, 999, CMDSRC_PUSHBUTTON); // ignored
        EXPECT_EQ(ActiveDialog(), dlg);
        PressItem(dlg, DID_CANCEL);
    });
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(std::memcmp(&g_profile, &before, sizeof before), 0);
}

TEST_F(TerminalDialog, AnUnterminatedStoredNameIsReadWithinItsArray) {
    // The fill leaves no NUL anywhere in the array, so an unbounded read would run on into the
    // fields behind it.
    std::memset(g_profile.portName, 'Z', sizeof g_profile.portName);
    Run([&](Window dlg) {
        EXPECT_EQ(ItemText(dlg, IDC_TERM_PORT), std::string(259, 'Z'));
        PressItem(dlg, DID_OK);
    });
    // OK writes the name back with a terminator: the text now ends after 259 characters, which is
    // what makes this plain string conversion valid.
    EXPECT_EQ(std::string(g_profile.portName), std::string(259, 'Z'));
}

} // namespace
