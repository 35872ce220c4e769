// CLIENTWINPROC: the client window of the main frame (class ZelvonClientWindow).
#pragma once

#include "platform/ui/window.h"

constexpr const char *CLIENT_CLASS = "ZelvonClientWindow";
constexpr uint32_t ENTRY_TEXT_LIMIT = 260;

MsgResult CLIENTWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
// The encoding preference as the window layer names it; the client's creation makes it the
// window layer's source (SetUiEncodingSource).
UiEncoding PreferredUiEncoding();
// Text of the title bar for the current review and logging state; direct mode follows them,
// then `link` (the link's state while it is down) when it is not empty.
void FormatTitleStatus(char *buf, size_t size, bool review, bool logging, bool direct = false,
                       const char *link = nullptr);
// The engine thread object, started by the client's creation.
bool EngineThreadRunning();
bool WaitForEngineThread(int timeoutMs);
