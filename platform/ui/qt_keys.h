// Private to the window layer: Qt's key events as the parameters of MSG_KEY.
#pragma once

#include "platform/ui/window.h"

class QKeyEvent;

// Translates a Qt key event into MSG_KEY parameters; false for keys we do not model.
bool TranslateKey(const QKeyEvent *e, MsgParam *mp1, MsgParam *mp2);
