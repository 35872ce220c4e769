// zelvon-sim: a simulated kernel debugger on a pseudo-terminal, a Unix socket or a TCP port.
//
// It prints a prompt, echoes what it receives and runs a line at carriage return. Ctrl-C
// breaks in, XOFF/XON pause and resume output, and `flood N` prints N numbered lines as fast
// as the link takes them, in every dialect. The classic dialect (classic_dialect.cpp) dumps
// with `db`; --dialect kdb, qemu, gdb or u-boot speaks as that debugger does, with its
// prompt, echo, dump commands, rows, errors and pager (kdb_dialect.cpp and the others). The
// memory they read is memory_image.cpp's. This file reads the command line and starts the
// link it names.
#include "tools/zelvon-sim/dialect.h"
#include "tools/zelvon-sim/memory_image.h"
#include "tools/zelvon-sim/session.h"
#include "tools/zelvon-sim/transports.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const Dialect *const kDialects[] = {&kClassicDialect, &kKdbDialect, &kQemuDialect, &kGdbDialect,
                                    &kUBootDialect};

struct Options {
    enum { None, Pty, Socket, Tcp } mode = None;
    std::string socketPath;
    int tcpPort = -1;
    bool promptSet = false;
    std::string recordPath;
    SessionOptions session;
};

void OnSignal(int) {
    RequestStop();
}

void Usage() {
    std::fprintf(stderr,
                 "usage: zelvon-sim (--pty | --socket PATH | --pipe NAME | --tcp PORT)\n"
                 "                  [--dialect classic|kdb|qemu|gdb|u-boot] [--prompt TEXT]\n"
                 "                  [--slow MS] [--stall ROWS,MS] [--record FILE]\n"
                 "Prints the pty's slave path, the socket path or tcp:127.0.0.1:PORT on one line\n"
                 "once it is ready (--tcp 0 picks a free port). --slow waits before every dump\n"
                 "row, --stall waits once more before the row after the first ROWS rows.\n");
}

const Dialect *FindDialect(const std::string &name) {
    for (const Dialect *d : kDialects)
        if (name == d->name)
            return d;
    return nullptr;
}

bool ParseArgs(int argc, char **argv, Options *opt) {
    SessionOptions &s = opt->session;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (a == "--pty") {
            opt->mode = Options::Pty;
        } else if (a == "--socket" && (v = value())) {
            opt->mode = Options::Socket;
            opt->socketPath = v;
        } else if (a == "--pipe" && (v = value())) {
            if (!PipeSocketPath(v, &opt->socketPath))
                return false;
            opt->mode = Options::Socket;
        } else if (a == "--tcp" && (v = value())) {
            opt->mode = Options::Tcp;
            opt->tcpPort = std::atoi(v);
        } else if (a == "--prompt" && (v = value())) {
            s.prompt = v;
            opt->promptSet = true;
        } else if (a == "--dialect" && (v = value())) {
            if (!(s.dialect = FindDialect(v)))
                return false;
        } else if (a == "--slow" && (v = value())) {
            s.slowMs = std::max(0, std::atoi(v));
        } else if (a == "--stall" && (v = value())) {
            if (std::sscanf(v, "%d,%d", &s.stallRows, &s.stallMs) != 2 || s.stallRows < 0 ||
                s.stallMs < 0)
                return false;
        } else if (a == "--record" && (v = value())) {
            opt->recordPath = v;
        } else {
            return false;
        }
    }
    if (!opt->promptSet)
        s.prompt = s.dialect->prompt;
    return opt->mode != Options::None;
}

} // namespace

int main(int argc, char **argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        Usage();
        return 2;
    }
    if (const std::string fault = ImageFault(); !fault.empty()) {
        std::fprintf(stderr, "zelvon-sim: %s\n", fault.c_str());
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal; // no SA_RESTART: poll must return to see the stop
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    if (!opt.recordPath.empty()) {
        opt.session.recordFd =
            ::open(opt.recordPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (opt.session.recordFd < 0) {
            std::perror("zelvon-sim: record");
            return 1;
        }
    }
    switch (opt.mode) {
    case Options::Pty: return ServePty(opt.session);
    case Options::Socket: return ServeUnixSocket(opt.socketPath, opt.session);
    case Options::Tcp: return ServeTcp(opt.tcpPort, opt.session);
    default: return 2;
    }
}
