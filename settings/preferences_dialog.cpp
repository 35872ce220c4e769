// The "Preferences" dialog procedure: a table ties each preference to its drop-down list.
#include "settings/preferences_dialog.h"

#include "platform/ui/dialog.h"
#include "settings/preferences.h"

#include <algorithm>
#include <string>

namespace {

// Offers preferences as drop-down lists, stores the picked choices on OK, and shows a sentence
// about the debugger prompt seen last. on_init appends the labels in the order of the preference's
// choices, so a list index is also a choice index, which on_ok relies on to find the value to set.
// DialectHint builds the sentence before the dialog opens; it informs the user and changes no
// preference.
struct PreferenceControl {
    const char *name;
    uint32_t list;
};
// Each name must match a row of the preference table exactly, because on_init and on_ok use the
// pointer from FindPreference directly. The theme has no list here, so OK leaves it as it is.
constexpr PreferenceControl kControls[] = {
    {"reopenLink", IDC_PREF_REOPEN},        {"timestamps", IDC_PREF_TIMES},
    {"escapeSequences", IDC_PREF_ESCAPES},  {"encoding", IDC_PREF_ENCODING},
    {"longLines", IDC_PREF_LONG_LINES},     {"carriageReturn", IDC_PREF_RETURN},
    {"dumpDialect", IDC_PREF_DUMP_DIALECT}, {"statusLine", IDC_PREF_STATUS_LINE},
};

// Prompts that debuggers print by default, and the dialect each belongs to.
struct PromptShape {
    // Compared with a prompt whose outer blanks are gone, so it must be written without a trailing
    // space.
    std::string_view prompt;
    bool anywhere; // may stand after other text ("[0]kdb> ")
    const char *debugger;
};
constexpr PromptShape kPrompts[] = {
    {"kdb>", true, "kdb"},   {"(qemu)", false, "the QEMU monitor"}, {"(gdb)", false, "gdb"},
    {"=>", false, "U-Boot"}, {"##", false, "the classic debugger"},
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

MsgResult on_init(Window dlg, const std::string *hint) {
    for (const PreferenceControl &c : kControls) {
        const Preference *p = FindPreference(c.name);
        ListClear(dlg, c.list);
        for (const PreferenceChoice &choice : p->choices)
            ListAppend(dlg, c.list, choice.label);
        // PreferenceValue falls back to the default for an index out of range, so the value is one
        // of the choices and an item gets selected.
        ListSelect(dlg, c.list, FindPreferenceChoice(*p, PreferenceValue(*p)));
    }
    SetItemText(dlg, IDC_PREF_PROMPT_HINT, hint ? *hint : std::string());
    return 0;
}

MsgResult on_ok(Window dlg) {
    for (const PreferenceControl &c : kControls) {
        const Preference *p = FindPreference(c.name);
        const int32_t i = ListSelection(dlg, c.list);
        // With no selection the index is negative and the preference keeps its value.
        if (i >= 0 && size_t(i) < p->choices.size())
            SetPreference(*p, p->choices[size_t(i)].value);
    }
    DismissDialog(dlg, 1);
    return 0;
}

MsgResult on_command(Window dlg, MsgParam id) {
    switch (id) {
    case DID_OK: return on_ok(dlg);
    default: return DefaultDialogProc(dlg, MSG_COMMAND, id, 0); // Cancel ends with 2
    }
}

} // namespace

// Matching uses the whole trimmed prompt; the text cut to 40 bytes is only for display. "[0]kdb> "
// is trimmed to "[0]kdb>" and matches by its ending, while "(gdb)" must be the entire prompt.
std::string DialectHint(std::string_view lastPrompt) {
    const std::string_view prompt = trimmed(lastPrompt);
    if (prompt.empty())
        return "No prompt seen yet.";
    // Cut on a whole character: in UTF-8 no continuation byte begins the part left out.
    size_t cut = std::min<size_t>(prompt.size(), 40);
    // If a two-byte character occupies bytes 39 and 40, the cut moves back from 40 to 39 and
    // leaves it out whole. In Latin-1 each byte is a character, so any cut will do.
    if (PreferredEncoding() == TextEncoding::Utf8)
        while (cut > 0 && cut < prompt.size() &&
               (static_cast<unsigned char>(prompt[cut]) & 0xC0) == 0x80)
            --cut;
    std::string shown(prompt.substr(0, cut));
    for (const PromptShape &s : kPrompts) {
        // The length test must come first: for a prompt shorter than the shape the subtraction
        // would wrap round and substr would throw.
        const bool match = s.anywhere
                               ? prompt.size() >= s.prompt.size() &&
                                     prompt.substr(prompt.size() - s.prompt.size()) == s.prompt
                               : prompt == s.prompt;
        if (match)
            return "The prompt seen last is \"" + shown + "\", as " + s.debugger +
                   " prompts. Only the dialect chosen above counts.";
    }
    return "The prompt seen last is \"" + shown + "\", like no debugger known here.";
}

MsgResult PREFERENCESDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_INITDIALOG: return on_init(dlg, ParamAs<const std::string>(mp2));
    case MSG_COMMAND: return on_command(dlg, mp1);
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}

uint32_t RunPreferencesDialog(Window owner, std::string_view lastPrompt) {
    // The dialog receives the address of this string, so it must live until RunDialog returns.
    const std::string hint = DialectHint(lastPrompt);
    return RunDialog(owner, DLG_PREFERENCES, PREFERENCESDLGPROC, ParamOf(&hint));
}
