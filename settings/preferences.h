// Preferences: the settings that are not in the settings record, a table of named choices
// stored beside the record as "name=value" lines under "Zelvon" / "Preferences".
#pragma once

#include "core/utf8.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// How the fm command asks the debugger for a structure's bytes, and how its reply is read.
enum DumpDialect : uint32_t {
    DIALECT_CLASSIC = 0, // db ADDR l0LEN
    DIALECT_KDB,         // kdb: mdr ADDR COUNT
    DIALECT_KDB_MD,      // kdb: md1cCOUNT ADDR
    DIALECT_QEMU_XP,     // QEMU monitor, physical: xp /COUNTxb ADDR
    DIALECT_QEMU_X,      // QEMU monitor, virtual: x /COUNTxb ADDR
    DIALECT_GDB,         // gdb: x/COUNTxb ADDR
    DIALECT_UBOOT,       // U-Boot: md.b ADDR COUNT
    DIALECT_COUNT
};

// Whether a link that drops (the peer closed, a hang-up, the device gone) is opened again by
// itself under the same name.
enum LinkReopen : uint32_t { REOPEN_ON = 0, REOPEN_OFF };
// Whether each received line in the display and the log begins with the local time of its
// first byte.
enum LineTimes : uint32_t { TIMES_OFF = 0, TIMES_ON };
// What becomes of terminal escape sequences in what the display and the log receive: colours
// and styles (SGR) shown in the display and every other sequence taken out; all taken out; or
// everything shown as received, control characters in caret form.
enum EscapeHandling : uint32_t { ESCAPES_COLOR = 0, ESCAPES_REMOVED, ESCAPES_RAW };
// How received bytes become characters in the display: UTF-8 (a byte that is not part of a
// well-formed character shows as its Latin-1 character), or every byte its Latin-1 character.
enum EncodingChoice : uint32_t { ENCODING_UTF8 = 0, ENCODING_LATIN1 };
// A line wider than the display goes on in the rows below it, or is cut at the window's edge
// (with a horizontal scroll bar to see the rest).
enum LongLines : uint32_t { LONG_LINES_WRAP = 0, LONG_LINES_CUT };
// A carriage return that no line feed follows: back to the start of the line, so that what
// follows overwrites it as a terminal shows it, or dropped with the text joined.
enum CarriageReturn : uint32_t { CR_OVERWRITE = 0, CR_DROP };
// The status line under the display: the link, its line and state, logging and the modes.
enum StatusLineShown : uint32_t { STATUS_LINE_ON = 0, STATUS_LINE_OFF };
// The display's colours: dark text on a light background, or light text on a dark one.
enum DisplayTheme : uint32_t { THEME_LIGHT = 0, THEME_DARK };

// The live preferences. The user-interface thread writes them (the dialog), the engine reads
// them while it serves requests; each is one word, read at its use.
struct Preferences {
    std::atomic<uint32_t> dumpDialect{DIALECT_CLASSIC};
    // Read by the engine when the link drops and by the receive thread once per read.
    std::atomic<uint32_t> reopenLink{REOPEN_ON};
    std::atomic<uint32_t> timestamps{TIMES_OFF};
    std::atomic<uint32_t> escapeSequences{ESCAPES_COLOR};
    // Read by the receive thread once per read and by the display as it shows text.
    std::atomic<uint32_t> encoding{ENCODING_UTF8};
    std::atomic<uint32_t> longLines{LONG_LINES_WRAP};
    std::atomic<uint32_t> carriageReturn{CR_OVERWRITE};
    // Read by the client as it lays out and paints its windows.
    std::atomic<uint32_t> statusLine{STATUS_LINE_ON};
    std::atomic<uint32_t> theme{THEME_LIGHT};
    // Stored lines this program does not know (a newer one wrote them), written back as they
    // were so that a save here does not lose them. Loaded before the windows exist; written
    // only by start-up and the profile tool.
    std::string kept;
};
extern Preferences g_preferences;

// The encoding preference as the text units name it: how received bytes, the command line and
// the dialogs' texts are read as characters.
TextEncoding PreferredEncoding();

struct PreferenceChoice {
    const char *value; // as stored: "kdb"
    const char *label; // as the dialog lists it
};

struct Preference {
    const char *name; // as stored: "dumpDialect"
    std::span<const PreferenceChoice> choices;
    uint32_t defaultChoice;
    std::atomic<uint32_t> Preferences::*field; // the index of the chosen value
};

// Every preference, in the order they are stored and shown.
std::span<const Preference> PreferenceTable();
const Preference *FindPreference(std::string_view name);
// The index of `value` among the preference's choices; -1 when it is none of them.
int32_t FindPreferenceChoice(const Preference &p, std::string_view value);
// The stored name of the preference's current value.
const char *PreferenceValue(const Preference &p);
// Sets the preference to the named value; false (and no change) when it is not one of them.
bool SetPreference(const Preference &p, std::string_view value);

// Every preference back to its default; the kept lines are dropped.
void ResetPreferences();
// Takes "name=value" lines (a line feed ends each; blanks around name and value, carriage
// returns and empty lines do not count): a known name with one of its values sets it, a known
// name with any other value leaves the default, a line of an unknown name is kept.
void ParsePreferences(std::string_view text);
// The stored form: one "name=value\n" line per preference, then the kept lines.
std::string FormatPreferences();

struct ProfileFile;
// A stored value longer than this is not read, and none longer is written.
constexpr uint32_t PREFERENCES_VALUE_MAX = 65536;
// Drops kept lines, the oldest (first stored) first, until FormatPreferences() is at most
// PREFERENCES_VALUE_MAX bytes long; returns how many went.
size_t FitPreferencesToLimit();
// Reads the value under "Zelvon" / "Preferences" over the defaults; false when there is none
// (or it is too long), and the defaults stay.
bool ReadStoredPreferences(ProfileFile *file);
// Writes FormatPreferences() under "Zelvon" / "Preferences", after FitPreferencesToLimit, so
// that what is written is read back; the kept lines dropped to fit are counted in *dropped.
bool WriteStoredPreferences(ProfileFile *file, bool *locked = nullptr, size_t *dropped = nullptr);
