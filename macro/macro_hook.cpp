// Placeholder for the macro call until the macro host plugs in here.
#include "macro/macro_hook.h"

MacroResult RunMacroLine(const char *) {
    // Without a macro host no macro file can be found.
    return MACRO_NOT_FOUND;
}
