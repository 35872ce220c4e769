// The one instance of the process-wide state and of the live settings record.
#include "app/app_state.h"

AppState g_app;
UserProfileStruct g_profile;
