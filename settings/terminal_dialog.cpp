// The "Terminal Settings" dialog procedure.
#include "settings/terminal_dialog.h"

#include "core/app_state.h"
#include "core/dialog_text.h"
#include "platform/os/link_device.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "settings/ok_cancel_dialog.h"
#include "settings/recent_ports.h"
#include "settings/user_profile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Texts read back from a control.
static constexpr size_t WORK_TEXT_SIZE = 400;
// More serial devices than anyone attaches; the list stays short enough to scan.
static constexpr size_t MAX_LISTED_DEVICES = 32;

// Each piece of the list text used to pass ("96", "0", the empty text): the piece was stored
// and the line silently kept its old speed. Only what the line takes passes now.
bool AcceptBitRate(const char *text, int32_t current, int32_t *rate) {
    int32_t value = current;
    if (*text && !ParseWholeNumber(text, &value))
        return false;
    if (value <= 0 || !SerialBitRateSupported(uint32_t(value)))
        return false;
    *rate = value;
    return true;
}

static void alert(Window dlg, const char *text) {
    ShowMessageBox(dlg, "Zelvon", text, BoxIcon::None);
}

static void fill_port_list(Window dlg) {
    const std::string_view stored = FixedText(g_profile.portName);
    std::vector<std::string> items;
    int32_t selected = -1;
    ListClear(dlg, IDC_TERM_PORT);
    ForEachWord(PORT_LIST, [&](std::string_view item) {
        const int32_t index = ListAppend(dlg, IDC_TERM_PORT, item);
        items.emplace_back(item);
        if (selected < 0 && item == stored)
            selected = index;
    });
    if (selected < 0) {
        selected = ListAppend(dlg, IDC_TERM_PORT, stored);
        items.emplace_back(stored);
    }
    // The devices present, so a USB adapter can be picked without knowing its path.
    std::string devices[MAX_LISTED_DEVICES];
    const size_t count = ListSerialDevices(devices, MAX_LISTED_DEVICES);
    for (size_t i = 0; i < count; ++i) {
        bool listed = false;
        for (const std::string &item : items)
            listed = listed || item == devices[i];
        if (listed || devices[i].empty() || devices[i].size() > PORT_TEXT_LIMIT)
            continue;
        ListAppend(dlg, IDC_TERM_PORT, devices[i]);
        items.push_back(devices[i]);
    }
    // Then the names opened of late, newest first, that the list does not hold yet.
    for (const std::string &name : RecentPorts()) {
        if (std::find(items.begin(), items.end(), name) != items.end())
            continue;
        ListAppend(dlg, IDC_TERM_PORT, name);
        items.push_back(name);
    }
    ListSelect(dlg, IDC_TERM_PORT, selected);
    SetItemTextLimit(dlg, IDC_TERM_PORT, PORT_TEXT_LIMIT);
}

static void fill_bit_rate_list(Window dlg) {
    int32_t selected = -1;
    ListClear(dlg, IDC_TERM_BITRATE);
    ForEachWord(BIT_RATE_LIST, [&](std::string_view item) {
        const int32_t index = ListAppend(dlg, IDC_TERM_BITRATE, item);
        int32_t value = 0;
        if (selected < 0 && ParseWholeNumber(item, &value) && value == g_profile.baudRate)
            selected = index;
    });
    // No matching item: no selection and an empty entry field.
    ListSelect(dlg, IDC_TERM_BITRATE, selected);
}

static void fill(Window dlg) {
    fill_port_list(dlg);
    fill_bit_rate_list(dlg);
    SetItemCheck(dlg, IDC_TERM_DATABITS_7, g_profile.dataBits == 7);
    SetItemCheck(dlg, IDC_TERM_DATABITS_8, g_profile.dataBits == 8);
    SetItemCheck(dlg, IDC_TERM_PARITY_EVEN, g_profile.parity == 2);
    SetItemCheck(dlg, IDC_TERM_PARITY_NONE, g_profile.parity == 0);
}

static bool store(Window dlg) {
    char rate[WORK_TEXT_SIZE];
    GetItemText(dlg, IDC_TERM_BITRATE, rate, sizeof rate);
    int32_t bitRate = 0;
    if (!AcceptBitRate(rate, g_profile.baudRate, &bitRate)) {
        alert(dlg, "Baud rate is invalid.");
        return false;
    }
    char port[WORK_TEXT_SIZE];
    GetItemText(dlg, IDC_TERM_PORT, port, sizeof port);
    if (!*port) {
        alert(dlg, "Filename is invalid.");
        return false;
    }
    StoreText(g_profile.portName, port);
    if (ItemChecked(dlg, IDC_TERM_DATABITS_7))
        g_profile.dataBits = 7;
    else if (ItemChecked(dlg, IDC_TERM_DATABITS_8))
        g_profile.dataBits = 8;
    if (ItemChecked(dlg, IDC_TERM_PARITY_EVEN))
        g_profile.parity = 2;
    else if (ItemChecked(dlg, IDC_TERM_PARITY_NONE))
        g_profile.parity = 0;
    // The whole number as typed, not cut to 16 bits, so 38400 and 115200 survive.
    g_profile.baudRate = bitRate;
    return true;
}

MsgResult TERMINALDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    static constexpr OkCancelDialog dialog = {fill, store};
    return OkCancelDialogProc(dialog, dlg, msg, mp1, mp2);
}

uint32_t RunTerminalSettingsDialog(Window owner) {
    return RunDialog(owner, DLG_TERMINAL_SETTINGS, TERMINALDLGPROC, 0);
}
