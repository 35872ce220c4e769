// A one-shot watch on the user's next key press or pointer-button press anywhere in the
// program, for states that last "until the next key or click".
#pragma once

#include "platform/ui/window.h"

// The next key press or button press posts MSG_INPUTSEEN with `token` as mp1 to w, once;
// arming again before that only replaces w and token.
void PostOnNextInput(Window w, MsgParam token);
