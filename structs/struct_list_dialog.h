// The "Struct Tagnames" dialog: the sorted tag list whose selection is the current
// structure, the layout view, and the letter jump of its key filter.
#pragma once

#include "platform/ui/window.h"

// Dialog-private: show the layout of the selected tag.
enum : Msg { UM_SHOWLAYOUT = MSG_USER + 0 };

// Loads the modeless dialog, hidden, with STRUCTLISTKEYPROC in front of its list box.
Window LoadStructListDialog(Window owner);
MsgResult STRUCTLISTDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
// Hands typed characters to the dialog (the letter jump) and everything else to the list.
MsgResult STRUCTLISTKEYPROC(Window list, Msg msg, MsgParam mp1, MsgParam mp2);
