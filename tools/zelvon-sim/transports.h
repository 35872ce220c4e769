// The links a session is served on: a pseudo-terminal, a Unix socket (a pipe name is one), TCP.
//
// Each prints where a client finds it on one line of standard output once it is ready (the
// pty's slave path, the socket path, tcp:127.0.0.1:PORT), then serves one client after
// another until a stop is asked for; the pty serves its one master. Each returns the
// program's exit code.
#pragma once

#include "tools/zelvon-sim/session.h"

#include <string>

int ServePty(const SessionOptions &options);
int ServeUnixSocket(const std::string &path, const SessionOptions &options);
// PORT 0 picks a free port.
int ServeTcp(int port, const SessionOptions &options);

// The socket Zelvon opens for \PIPE\NAME: NAME in $XDG_RUNTIME_DIR, or else in a private
// folder of /tmp made for it; false, with a message, when that folder is not private.
bool PipeSocketPath(const std::string &name, std::string *path);
