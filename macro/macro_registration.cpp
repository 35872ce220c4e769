// Engine start-up's REXX registration; empty until the macro host exists.
#include "macro/macro_registration.h"

void RegisterMacroHost() {}
