// The "Terminal Settings" dialog procedure.
#include "settings/terminal_dialog.h"

#include "core/app_state.h"
#include "core/dialog_text.h"
#include "platform/desktop.h"
#include "platform/dialog.h"
#include "platform/link_device.h"
#include "settings/user_profile.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

// Texts read back from a control.
static constexpr size_t WORK_TEXT_SIZE = 400;
// More serial devices than anyone attaches; the list stays short enough to scan.
static constexpr size_t MAX_LISTED_DEVICES = 32;

int ContainsIgnoreCase(const char *needle, const char *haystack) {
    const size_t n = std::strlen(needle), h = std::strlen(haystack);
    if (n > h)
        return 0;
    for (size_t start = 0; start + n <= h; ++start) {
        size_t i = 0;
        while (i < n && std::tolower(static_cast<unsigned char>(needle[i])) ==
                            std::tolower(static_cast<unsigned char>(haystack[start + i])))
            ++i;
        if (i == n)
            return 1;
    }
    return 0;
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

static MsgResult on_init(Window dlg) {
    fill_port_list(dlg);
    fill_bit_rate_list(dlg);
    SetItemCheck(dlg, IDC_TERM_DATABITS_7, g_profile.dataBits == 7);
    SetItemCheck(dlg, IDC_TERM_DATABITS_8, g_profile.dataBits == 8);
    SetItemCheck(dlg, IDC_TERM_PARITY_EVEN, g_profile.parity == 2);
    SetItemCheck(dlg, IDC_TERM_PARITY_NONE, g_profile.parity == 0);
    return 0;
}

static MsgResult on_ok(Window dlg) {
    char rate[WORK_TEXT_SIZE];
    GetItemText(dlg, IDC_TERM_BITRATE, rate, sizeof rate);
    if (!ContainsIgnoreCase(rate, BIT_RATE_LIST)) {
        alert(dlg, "Baud rate is invalid.");
        return 0;
    }
    char port[WORK_TEXT_SIZE];
    GetItemText(dlg, IDC_TERM_PORT, port, sizeof port);
    if (!*port) {
        alert(dlg, "Filename is invalid.");
        return 0;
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
    // The whole number as typed, not cut to 16 bits, so 38400 and 115200 survive. A text that
    // passed the list test without being a number (empty, "4800 9600") keeps the old rate.
    int32_t value = 0;
    if (ParseWholeNumber(rate, &value))
        g_profile.baudRate = value;
    DismissDialog(dlg, 1);
    return 0;
}

static MsgResult on_command(Window dlg, MsgParam id) {
    switch (id) {
    case DID_OK: return on_ok(dlg);
    default: return DefaultDialogProc(dlg, MSG_COMMAND, id, 0); // Cancel ends with 2
    }
}

MsgResult TERMINALDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_INITDIALOG: return on_init(dlg);
    case MSG_COMMAND: return on_command(dlg, mp1);
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}

uint32_t RunTerminalSettingsDialog(Window owner) {
    return RunDialog(owner, DLG_TERMINAL_SETTINGS, TERMINALDLGPROC, 0);
}
