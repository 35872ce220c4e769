// The REXX interpreter seam: the host's handlers in our own types, and one macro run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the host does for a running macro. Every handler runs on the thread that runs the
// macro, except `push` and `queued`: the data queue is served by a helper thread of the run,
// which calls them while the macro's thread waits inside the interpreter for the answer.
struct RexxHandlers {
    // A host command of the macro's environment; returns the text the macro sees as RC.
    std::string_view (*command)(std::string_view text);
    // The registered external function, called with `argc` arguments. Fills *value and
    // returns 0, or returns the REXX error number the interpreter raises in the macro.
    uint32_t (*function)(size_t argc, std::string *value);
    // say and trace output (trace lines include the interpreter's error messages), one line
    // without its line end.
    void (*say)(std::string_view line);
    void (*trace)(std::string_view line);
    // A read from the terminal: pull or parse pull with the data queue empty, and input in
    // interactive tracing. Fills *line.
    void (*terminalRead)(std::string *line);
    // The queue and push instructions: the text of one entry (possibly empty). The
    // instruction completes when this returns.
    void (*push)(std::string_view text);
    // The queued() built-in function: the number of entries the macro is told about.
    uint32_t (*queued)();
};

// Registers, for the calling thread, the subcommand environment and the exit handler under
// `environment` and the external function `function`. The interpreter keeps registrations per
// thread: macros run with RexxRunMacro on this same thread. Returns false when a registration
// failed.
bool RexxRegisterHost(const char *environment, const char *function, const RexxHandlers &h);

enum class RexxRunResult {
    Ran,            // the interpreter ran (or refused) the macro; its messages went to trace
    NoQueueService, // the data queue could not be served; the macro was not started
};

// Runs the macro file at `path` as a subroutine with one argument string, in the environment
// registered on this thread, to its end. The macro's data queue (queue, push, queued(), and
// pull from it) is served by the registered handlers for the length of the run only.
RexxRunResult RexxRunMacro(const char *path, std::string_view argument);
