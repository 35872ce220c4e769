// Fuzz target: the decoder of one dump dialect (see tests/fuzz/dialect_fuzz.h for what it
// must hold), here DIALECT_UBOOT.
#include "tests/fuzz/dialect_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return dialectfuzz::Run(DIALECT_UBOOT, data, size);
}
