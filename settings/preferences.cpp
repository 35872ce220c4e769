// The preferences table, its stored "name=value" form and its place in the profile.
#include "settings/preferences.h"

#include "platform/os/profile_store.h"

#include <iterator>
#include <string>
#include <vector>

// Converts between the live choices in g_preferences and their stored text. Each row of
// kPreferences binds a stored name to its list of choices and, through a member pointer, to the
// atomic that holds the chosen index; finding, setting, parsing and formatting all work from that
// table. Lines with unknown names pass through the kept string. Writing first shortens that string
// where needed, so that the result stays within the size that reading accepts.
Preferences g_preferences;

TextEncoding PreferredEncoding() {
    return g_preferences.encoding == ENCODING_LATIN1 ? TextEncoding::Latin1 : TextEncoding::Utf8;
}

static constexpr const char *APP_NAME = "Zelvon";
static constexpr const char *KEY_NAME = "Preferences";

// A choice's position is the number held in the preference, so the rows must follow the
// DumpDialect enumerators: "qemu-xp" is row 3, as DIALECT_QEMU_XP is 3. The same holds for the
// other choice tables and their enums.
static constexpr PreferenceChoice kDumpDialects[] = {
    {"classic", "Classic: db ADDR lLEN"},
    {"kdb", "kdb: mdr ADDR COUNT"},
    {"kdb-md", "kdb: md1cCOUNT ADDR"},
    {"qemu-xp", "QEMU monitor, physical: xp /COUNTxb ADDR"},
    {"qemu-x", "QEMU monitor, virtual: x /COUNTxb ADDR"},
    {"gdb", "gdb: x/COUNTxb ADDR"},
    {"u-boot", "U-Boot: md.b ADDR COUNT"},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kDumpDialects) == DIALECT_COUNT);

static constexpr PreferenceChoice kReopenChoices[] = {
    {"on", "Reopen it when it is back"},
    {"off", "Leave it closed"},
};
// "off" comes first here and "on" first in kReopenChoices, because TIMES_OFF and REOPEN_ON are the
// zero values.
static constexpr PreferenceChoice kTimesChoices[] = {
    {"off", "No times"},
    {"on", "Local time of its first byte"},
};
static constexpr PreferenceChoice kEscapeChoices[] = {
    {"color", "Colours shown, the rest taken out"},
    {"remove", "Taken out of the text"},
    {"raw", "Shown as received"},
};
static constexpr PreferenceChoice kEncodingChoices[] = {
    {"utf-8", "UTF-8"},
    {"latin-1", "Latin-1, a byte a character"},
};
static constexpr PreferenceChoice kLongLineChoices[] = {
    {"wrap", "Wrapped onto the next rows"},
    {"cut", "Cut at the window's edge"},
};
static constexpr PreferenceChoice kReturnChoices[] = {
    {"overwrite", "Back to the start of the line"},
    {"drop", "Dropped"},
};

static constexpr PreferenceChoice kStatusLineChoices[] = {
    {"on", "Shown under the output"},
    {"off", "Not shown"},
};
static constexpr PreferenceChoice kThemeChoices[] = {
    {"light", "Light: dark text on white"},
    {"dark", "Dark: light text on black"},
};

// A preference needs a row here to be parsed, stored or reset. The third column is an index into
// the row's own choices.
static const Preference kPreferences[] = {
    {"dumpDialect", kDumpDialects, DIALECT_CLASSIC, &Preferences::dumpDialect},
    {"reopenLink", kReopenChoices, REOPEN_ON, &Preferences::reopenLink},
    {"timestamps", kTimesChoices, TIMES_OFF, &Preferences::timestamps},
    {"escapeSequences", kEscapeChoices, ESCAPES_COLOR, &Preferences::escapeSequences},
    {"encoding", kEncodingChoices, ENCODING_UTF8, &Preferences::encoding},
    {"longLines", kLongLineChoices, LONG_LINES_WRAP, &Preferences::longLines},
    {"carriageReturn", kReturnChoices, CR_OVERWRITE, &Preferences::carriageReturn},
    {"statusLine", kStatusLineChoices, STATUS_LINE_ON, &Preferences::statusLine},
    {"theme", kThemeChoices, THEME_LIGHT, &Preferences::theme},
};

std::span<const Preference> PreferenceTable() {
    return kPreferences;
}

const Preference *FindPreference(std::string_view name) {
    for (const Preference &p : kPreferences)
        if (name == p.name)
            return &p;
    return nullptr;
}

// The match is exact, including case: "KDB" gives -1 where "kdb" gives 1.
int32_t FindPreferenceChoice(const Preference &p, std::string_view value) {
    for (size_t i = 0; i < p.choices.size(); ++i)
        if (value == p.choices[i].value)
            return int32_t(i);
    return -1;
}

const char *PreferenceValue(const Preference &p) {
    // Loaded once, so that the range test and the lookup use the same index even if another thread
    // changes it in between. An index outside the choices reads as the default.
    const uint32_t i = (g_preferences.*p.field).load();
    return p.choices[i < p.choices.size() ? i : p.defaultChoice].value;
}

bool SetPreference(const Preference &p, std::string_view value) {
    const int32_t i = FindPreferenceChoice(p, value);
    if (i < 0)
        return false;
    (g_preferences.*p.field).store(uint32_t(i));
    return true;
}

void ResetPreferences() {
    for (const Preference &p : kPreferences)
        (g_preferences.*p.field).store(p.defaultChoice);
    g_preferences.kept.clear();
}

static std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Nothing is reset first: a name missing from the text keeps its present value, and unknown lines
// are added to those already kept, so parsing the same text twice would keep them twice.
void ParsePreferences(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Without a line feed the rest of the text is the last line, and removing all of it ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty())
            continue;
        // The first '=' divides the line, so "a=b=c" has the name "a" and the value "b=c". A line
        // with no '=' is treated like an unknown name.
        const size_t eq = line.find('=');
        const Preference *p =
            eq == std::string_view::npos ? nullptr : FindPreference(trimmed(line.substr(0, eq)));
        if (!p) {
            // Not ours: a newer program's setting, kept as it stands. A NUL would end the
            // stored text early, so such a line is not kept.
            if (line.find('\0') == std::string_view::npos) {
                g_preferences.kept.append(line);
                g_preferences.kept.push_back('\n');
            }
            continue;
        }
        // The result is ignored on purpose of the format: "theme=blue" changes nothing, and the
        // line is not kept either.
        SetPreference(*p, trimmed(line.substr(eq + 1)));
    }
}

std::string FormatPreferences() {
    std::string out;
    for (const Preference &p : kPreferences) {
        out += p.name;
        out += '=';
        out += PreferenceValue(p);
        out += '\n';
    }
    return out + g_preferences.kept;
}

bool ReadStoredPreferences(ProfileFile *file) {
    uint32_t size = 0;
    // The size is checked before the buffer is allocated, and only after the query has filled it
    // in.
    if (!file || !ProfileQuerySize(file, APP_NAME, KEY_NAME, &size) || size > PREFERENCES_VALUE_MAX)
        return false;
    std::vector<char> value(size);
    const uint32_t got = ProfileRead(file, APP_NAME, KEY_NAME, value.data(), size);
    // Only the bytes actually read are parsed, which may be fewer than the size asked for.
    ParsePreferences(std::string_view(value.data(), got));
    return true;
}

size_t FitPreferencesToLimit() {
    // The known lines alone are far below the limit, so dropping kept lines always ends.
    const size_t own = FormatPreferences().size() - g_preferences.kept.size();
    std::string &kept = g_preferences.kept;
    size_t dropped = 0, from = 0;
    // `from` is where the lines still kept begin. With 200 bytes of known lines and 65400 of kept
    // ones in lines of 100, the total of 65600 is over 65536; dropping one line gives 65500 and
    // the loop stops. The text is erased once, after the loop.
    while (own + kept.size() - from > PREFERENCES_VALUE_MAX && from < kept.size()) {
        const size_t end = kept.find('\n', from);
        from = end == std::string::npos ? kept.size() : end + 1;
        ++dropped;
    }
    kept.erase(0, from);
    return dropped;
}

bool WriteStoredPreferences(ProfileFile *file, bool *locked, size_t *dropped) {
    const size_t gone = FitPreferencesToLimit();
    // The count is added to *dropped, so the caller must have initialised it. The kept lines are
    // shortened in memory even when the file is null or the write fails.
    if (dropped)
        *dropped += gone;
    const std::string text = FormatPreferences();
    return file &&
           ProfileWrite(file, APP_NAME, KEY_NAME, text.data(), uint32_t(text.size()), locked);
}
