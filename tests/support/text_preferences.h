// The preferences that decide how text is read as characters, set for one scope and put back
// after it: the encoding, escape sequences, long lines and the carriage return.
#pragma once

#include "app/client_window.h"
#include "platform/ui/window.h"
#include "settings/preferences.h"

#include <cstdint>

namespace testkit {

struct TextChoices {
    uint32_t encoding = ENCODING_UTF8;
    uint32_t escapeSequences = ESCAPES_COLOR;
    uint32_t longLines = LONG_LINES_WRAP;
    uint32_t carriageReturn = CR_OVERWRITE;
};
// The program's text as it was before these preferences: a byte a character, every escape
// sequence taken out, one row a line, a lone carriage return dropped.
inline constexpr TextChoices kBytesAsBefore{ENCODING_LATIN1, ESCAPES_REMOVED, LONG_LINES_CUT,
                                            CR_DROP};

class UseTextChoices {
  public:
    explicit UseTextChoices(const TextChoices &c) : saved_(current()) { install(c); }
    ~UseTextChoices() { install(saved_); }
    UseTextChoices(const UseTextChoices &) = delete;
    UseTextChoices &operator=(const UseTextChoices &) = delete;

  private:
    static TextChoices current() {
        return {g_preferences.encoding, g_preferences.escapeSequences, g_preferences.longLines,
                g_preferences.carriageReturn};
    }
    static void install(const TextChoices &c) {
        g_preferences.encoding = c.encoding;
        g_preferences.escapeSequences = c.escapeSequences;
        g_preferences.longLines = c.longLines;
        g_preferences.carriageReturn = c.carriageReturn;
    }

    TextChoices saved_;
};

// The window layer reads texts in the encoding preference for one scope, as in the program
// (whose client installs the same source), and in Latin-1 again after it.
class UiFollowsPreferences {
  public:
    UiFollowsPreferences() { SetUiEncodingSource(PreferredUiEncoding); }
    ~UiFollowsPreferences() { SetUiEncodingSource(nullptr); }
    UiFollowsPreferences(const UiFollowsPreferences &) = delete;
    UiFollowsPreferences &operator=(const UiFollowsPreferences &) = delete;
};

} // namespace testkit
