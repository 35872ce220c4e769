// Dialogs built from templates, and the operations on their controls.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A dialog procedure is a window procedure: it receives MSG_INITDIALOG, MSG_COMMAND for push
// buttons (mp1 = button id) and MSG_CONTROL for notifications; other messages and what it
// passes on go to DefaultDialogProc. Command 2 (Cancel) and the close button dismiss with 2
// when they reach DefaultDialogProc.
MsgResult DefaultDialogProc(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);

// Runs a modal dialog in a nested loop (cross-thread sends are served meanwhile) and
// returns the value given to DismissDialog, or 0 when the template is missing.
uint32_t RunDialog(Window owner, uint32_t templateId, WindowProc proc, MsgParam createParam);
// Builds a modeless dialog, hidden; shown with ShowWindow.
Window LoadDialog(Window owner, uint32_t templateId, WindowProc proc, MsgParam createParam);
void DismissDialog(Window dlg, uint32_t result);

Window DialogItem(Window dlg, uint32_t id); // the control's own handle
void SetItemText(Window dlg, uint32_t id, std::string_view text);
size_t GetItemText(Window dlg, uint32_t id, char *buf, size_t size);
void SetItemTextLimit(Window dlg, uint32_t id, uint32_t limit);
void EnableItem(Window dlg, uint32_t id, bool enable);
bool IsItemEnabled(Window dlg, uint32_t id);
void SetItemCheck(Window dlg, uint32_t id, bool on);
bool ItemChecked(Window dlg, uint32_t id);
void SetItemFocus(Window dlg, uint32_t id);

// List boxes and the lists of combo boxes.
void ListClear(Window dlg, uint32_t id);
int32_t ListAppend(Window dlg, uint32_t id, std::string_view text); // index of the new item
void ListSelect(Window dlg, uint32_t id, int32_t index);            // -1: no selection
int32_t ListSelection(Window dlg, uint32_t id);                     // -1: none
int32_t ListCount(Window dlg, uint32_t id);
size_t ListItemText(Window dlg, uint32_t id, int32_t index, char *buf, size_t size);
// Sends a push-button press to the dialog as a user would (for tests and keyboard).
void PressItem(Window dlg, uint32_t id);
// The modal dialog now running, for tests that drive one from a timer; 0 when none.
Window ActiveDialog();

// How the texts of a dialog or a message box fit where they are drawn, for the tests that
// check that no caption, label or button is cut short. Sizes are pixels.
struct DialogControlView {
    uint32_t id = 0;
    std::string text; // as shown, without mnemonic marks; empty for entry fields and lists
    Rect rect;        // within the window, lower-left origin
    int32_t textWidth = 0, textHeight = 0; // what the text needs in the font it is drawn in
    int32_t roomWidth = 0, roomHeight = 0; // the room the control draws it in
    int32_t lines = 0;                     // lines of text as drawn, wrapped ones included
};
struct DialogView {
    std::string caption;
    int32_t width = 0, height = 0;
    // The caption in the title font with room for the title bar's buttons beside it.
    int32_t captionWidth = 0;
    std::vector<DialogControlView> controls; // template order; a message box: text, buttons
};
// False when dlg is no dialog.
bool InspectDialog(Window dlg, DialogView *view);
