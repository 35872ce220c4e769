// Private to the window layer: the window of a procedure (the client's and the display's).
#pragma once

#include "platform/ui/window.h"

#include <QPixmap>
#include <string_view>

class QWidget;

// Makes the widget of a procedure window inside `parentWidget`, enters it in the handle
// table and shows it; returns its handle (0 when the table is full). User-interface thread.
Window CreateProcWindow(QWidget *parentWidget, std::string_view cls, WindowProc proc, Window parent,
                        Window owner, uint32_t id);
// A whole render of the widget in which windows that keep their pixels paint afresh instead
// of copying them, so the kept pixels can be compared with a whole new paint.
QPixmap GrabAfresh(QWidget *wgt);
