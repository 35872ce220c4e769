// Private to the window layer: input holds, under which a widget refuses input but looks the same.
#pragma once

#include "platform/ui/window.h"

class QWidget;

// Holds or releases `wgt`; while held, its key events go to `keysTo`'s procedure when that
// is not 0, and its other input is dropped.
void HoldWidget(QWidget *wgt, Window keysTo, bool hold);
bool WidgetHeld(const QWidget *wgt);
