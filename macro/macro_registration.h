// Registration of the macro host with the REXX interpreter at engine start-up.
#pragma once

// Where the subcommand environment, the getline function and the exit handler are
// registered; the macro host is not built yet, so nothing is registered.
void RegisterMacroHost();
