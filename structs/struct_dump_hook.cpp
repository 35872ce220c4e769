// Placeholder for the structure dump start until structure formatting plugs in here.
#include "structs/struct_dump_hook.h"

bool StructDumpStart(const char *, Window, RequestAnswer *) {
    // No layouts exist yet, so no fm line is taken: it is sent to the debugger unchanged.
    return false;
}
