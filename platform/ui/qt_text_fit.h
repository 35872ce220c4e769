// Private to the window layer: what a text needs where a widget draws it, so dialogs
// and message boxes are made wide enough for their texts and tests can check that they are.
#pragma once

#include "platform/ui/dialog.h"

#include <QString>

class QWidget;

// The width a top-level window needs for `caption`: the text in a title bar's (bold) font
// and room for the buttons a window manager draws beside it.
int CaptionWidthNeeded(const QWidget *window, const QString &caption);
// The width a control needs for its text at its font (its own preferred width; a group box
// the room its style gives the title); 0 for controls without a text.
int TextWidthNeeded(const QWidget *control);
// The height a label needs for its line of text at its font; 0 for other controls, whose
// templates leave room around their text.
int TextHeightNeeded(const QWidget *control);
// The control's text, what it needs and the room it is drawn in, as its style draws it.
DialogControlView InspectControl(const QWidget *control, uint32_t id);
// The window's caption, size and what the caption needs, with no controls.
DialogView InspectWindow(const QWidget *window);
