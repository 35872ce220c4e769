// The one debugger link of the process and the capture paths it feeds.
#include "link/link_state.h"

LinkState g_link;
