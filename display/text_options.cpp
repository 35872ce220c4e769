// The display's reading of its lines, taken from the preferences at each use.
#include "display/text_options.h"

#include "settings/preferences.h"

CellOptions DisplayCellOptions() {
    return CellOptions{PreferredEncoding(), g_preferences.escapeSequences == ESCAPES_RAW, true};
}
