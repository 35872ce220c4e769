// Scroll bar benchmark: the cost the display's scroll bar adds to appending, against the same
// display without its bar, in the same run.
//
//   scroll_bar_bench [--lines N] [--rounds R]
//
// Lines are appended as the engine and the struct list hand them over (UM_APPENDTEXT, one a
// message), outside and inside review mode, into a ring that is filling and into a full one;
// each round times a display with its bar and one without it, alternately. Figures are ratios
// to compare runs with, never a pass or a fail.
#include "core/display_messages.h"
#include "display/display_data.h"
#include "display/display_window.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "resources/dialog_ids.h"
#include "settings/user_profile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

MsgResult BENCHCLIENTPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    return msg >= MSG_USER ? 0 : DefaultProc(w, msg, mp1, mp2);
}

OwnedText heap_line(uint32_t i) {
    char buf[96];
    int n =
        std::snprintf(buf, sizeof buf, "%08u a line of the benchmark, some sixty characters\n", i);
    return CopyText(std::string_view(buf, size_t(n)));
}

// Seconds to append `lines` lines, one message each, and paint what they left due.
double append_lines(Window display, uint32_t lines, bool review) {
    SendEraseAll(display);
    SendSetReview(display, review);
    ProcessEvents(20);
    const auto start = Clock::now();
    for (uint32_t i = 0; i < lines; ++i)
        SendAppendText(display, heap_line(i));
    ProcessEvents(0);
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    SendSetReview(display, false);
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    uint32_t lines = 100000, rounds = 9;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--lines"))
            lines = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PlatformInitialize(argc, argv);
    std::strcpy(g_profile.delimiters, "()=[]{}:.,'\"+-*# ");
    RegisterDisplayClass();
    RegisterWindowClass("ZelvonBenchClient", BENCHCLIENTPROC);
    Window client = 0;
    Window frame = CreateStdFrame("ZelvonBenchClient", 0, "scroll bar", &client);
    ShowFrameAt(frame, 0, 0, 900, 700);
    Window with = CreateWindow(DISPLAY_CLASS, client, client, ID_DISPLAY, 0);
    Window without = CreateWindow(DISPLAY_CLASS, client, client, ID_DISPLAY, 0);
    SendPlace(with, Rect{0, 0, 450, 700});
    // The same display with its bar taken away: nothing else differs.
    DisplayData *bare = DisplayDataOf(without);
    DropScrollBar(&bare->bar);
    SendPlace(without, Rect{450, 0, 900 - ScrollBarWidth(), 700});
    ProcessEvents(200);

    std::printf("scroll_bar_bench: %u lines a run, %u rounds, median seconds\n", lines, rounds);
    std::printf("%-34s %12s %12s %8s\n", "case", "with bar", "without", "ratio");
    for (bool review : {false, true}) {
        std::vector<double> a, b;
        for (uint32_t r = 0; r < rounds; ++r) {
            a.push_back(append_lines(with, lines, review));
            b.push_back(append_lines(without, lines, review));
        }
        const double ma = median(a), mb = median(b);
        std::printf("%-34s %12.4f %12.4f %8.3f\n",
                    review ? "appends in review mode" : "appends following the newest line", ma, mb,
                    ma / mb);
    }
    DestroyWindow(with);
    DestroyWindow(without);
    DestroyWindow(frame);
    return 0;
}
