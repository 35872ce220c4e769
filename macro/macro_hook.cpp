// The macro launch: the name and argument of a "*" line, the file search, the capture mode
// around the run, and Break forwarding while the run keeps the window disabled.
#include "macro/macro_hook.h"

#include "core/link_state.h"
#include "core/text_trim.h"
#include "macro/macro_handlers.h"
#include "macro/macro_search.h"
#include "platform/os/thread.h"
#include "platform/rexx/rexx.h"
#include "platform/ui/desktop.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

static constexpr size_t kForwarderStack = 64000;

// While a macro runs the engine serves no request, so a Break the user presses would wait
// behind the macro; this thread sends it to the debugger at once instead.
class BreakForwarder {
  public:
    BreakForwarder() {
        g_link.breakRequest.reset();
        thread_ = Thread(kForwarderStack, [this] { run(); });
    }
    ~BreakForwarder() {
        stop_ = true;
        g_link.breakRequest.post();
        thread_.join();
    }
    BreakForwarder(const BreakForwarder &) = delete;
    BreakForwarder &operator=(const BreakForwarder &) = delete;

  private:
    void run() {
        for (;;) {
            g_link.breakRequest.wait();
            g_link.breakRequest.reset();
            if (stop_)
                return;
            LinkSend("\x03", 1);
        }
    }
    std::atomic<bool> stop_{false};
    Thread thread_;
};

// Set by the engine as a name is not found, taken by the client as it shows the alert.
static std::mutex g_notFoundLock;
static std::string g_notFound;

static MacroResult not_found(std::string reason) {
    std::lock_guard lock(g_notFoundLock);
    g_notFound = std::move(reason);
    return MACRO_NOT_FOUND;
}

// The macros shipped with Zelvon, searched after the current directory and PATH.
static std::string shipped_macros() {
    return InstalledDataDir() + "/macros";
}

// Every name the search tried, and where, so a user sees at once a misspelt name, a missing
// extension or a folder left off PATH.
static std::string not_found_reason(const std::string &name) {
    if (name.empty())
        return "No macro name follows the \"*\"";
    std::string tried = name;
    const size_t n = std::size(kMacroExtensions);
    for (size_t i = 0; i < n; ++i)
        tried += (i + 1 < n ? ", " : " or ") + name + kMacroExtensions[i];
    if (name.find('/') != std::string::npos)
        return "No readable macro file " + tried;
    return "No readable macro file " + tried + " in the current directory, on PATH or in " +
           shipped_macros();
}

std::string TakeMacroNotFoundReason() {
    std::lock_guard lock(g_notFoundLock);
    return std::exchange(g_notFound, std::string());
}

MacroResult RunMacroLine(const char *line) {
    // The "*" becomes a blank, so blanks between it and the name go with the trim.
    std::string text = line;
    if (text.empty())
        return not_found(not_found_reason(""));
    text[0] = ' ';
    TrimLeft(text.data());
    text.resize(std::char_traits<char>::length(text.c_str()));
    // The argument is the rest of the line from the first blank on, that blank included.
    size_t blank = text.find(' ');
    std::string name = text.substr(0, blank);
    std::string argument = blank == std::string::npos ? "" : text.substr(blank);

    std::string path = FindMacroFile(name, std::getenv("PATH"), shipped_macros());
    if (path.empty())
        return not_found(not_found_reason(name));
    TakeMacroNotFoundReason();

    // Mode first, so that nothing the debugger sends from here on reaches the display; then
    // whatever an earlier run left is dropped, and getline waits for this run's first line.
    SetCaptureMode(CAPTURE_MACRO);
    StringQueueClear(&g_link.captureQueue);
    g_link.lineAvailable.reset();
    {
        BreakForwarder forwarder;
        if (RexxRunMacro(path.c_str(), argument) == RexxRunResult::NoQueueService)
            MacroSay("The macro was not run: its data queue could not be served.");
    }
    SetCaptureMode(CAPTURE_NONE);
    return MACRO_FINISHED;
}
