// Registration of the macro host with the REXX interpreter at engine start-up.
#pragma once

// Registers the subcommand environment "Zelvon", the external function "getline" and the
// exit handler "Zelvon" for the calling thread, which is the one that runs macros.
void RegisterMacroHost();
