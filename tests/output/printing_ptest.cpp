// Printing as a user meets it: the whole program in this process (offscreen), lines marked in
// the real display, the Print and Printer Setup dialogs, and a real CUPS daemon whose queues
// write each job to a PDF file.
#include "app/client_window.h"
#include "app/zelvon_main.h"
#include "core/app_state.h"
#include "core/display_messages.h"
#include "core/text_cells.h"
#include "display/display_data.h"
#include "output/print_text.h"
#include "output/printing.h"
#include "output/queue_dialog.h"
#include "platform/os/profile_store.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"
#include "tests/output/print_server.h"
#include "tests/settings/settings_test_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace settingstest;
using namespace printtest;

// Message boxes (with their icons) and alarms, recorded instead of shown or rung.
struct Desk {
    std::vector<std::string> boxes; // "caption|text|icon"
    std::vector<Alarm> alarms;
};

class RecordDesk {
  public:
    explicit RecordDesk(Desk *desk) {
        DesktopRecorder r;
        r.alarm = [desk](Alarm a) { desk->alarms.push_back(a); };
        r.tone = [](uint32_t, uint32_t) {};
        r.box = [desk](std::string_view caption, std::string_view text, BoxIcon icon) {
            desk->boxes.push_back(std::string(caption) + "|" + std::string(text) + "|" +
                                  std::to_string(int(icon)));
        };
        SetDesktopRecorder(r);
    }
    ~RecordDesk() { SetDesktopRecorder(DesktopRecorder{}); }
};

// The test queues' page: US Letter, printable to its edges.
constexpr int32_t kPageTwips = 792 * 20;

std::string Numbered(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "line %05d", i);
    return buf;
}

class Printing : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(server_.problem(), "");
        ASSERT_TRUE(server_.run("queues"));
        for (const char *q : {kFileQueue, kDefaultQueue})
            fs::remove(server_.output(q));
        jobsBefore_ = server_.jobs(kFileQueue).size();
        defaultJobsBefore_ = server_.jobs(kDefaultQueue).size();
    }
    void TearDown() override {
        if (frame_) {
            PostMsg(g_app.client, MSG_CLOSE);
            EXPECT_TRUE(ProcessEventsUntil([] { return !EngineThreadRunning(); }, 20000));
            DestroyWindow(frame_);
            DestroyWindow(g_app.printDialog);
        }
        EXPECT_TRUE(server_.run("queues"));
    }

    // Starts the program on a link file of `count` numbered lines (or `lines`), with the
    // profile changed by `edit`, and waits until the display holds every line.
    void Start(int count, const std::function<void(UserProfileStruct &)> &edit = {},
               std::vector<std::string> lines = {}) {
        // The program's threads and windows come up once per process, as ctest runs each
        // test on its own.
        static bool started = false;
        ASSERT_FALSE(started) << "run one Printing test per process (--gtest_filter)";
        started = true;
        for (int i = 1; i <= count; ++i)
            lines.push_back(Numbered(i));
        std::string text;
        for (const std::string &l : lines)
            text += l + "\n";
        WriteFile(dir_.file("link.txt"), text);
        UserProfileStruct p{};
        BuildDefaultProfile(&p, Placement(40, 30, 600, 400));
        std::strcpy(p.portName, dir_.file("link.txt").c_str());
        if (edit)
            edit(p);
        {
            auto store = ProfileOpen("ZELVON.INI");
            ASSERT_TRUE(ProfileWrite(store.get(), "Zelvon", "UserProfileStruct", &p, sizeof p));
        }
        RegisterZelvonClasses();
        frame_ = CreateStdFrame(CLIENT_CLASS, ID_FRAME_RESOURCE, "Zelvon", nullptr);
        ASSERT_NE(frame_, 0u);
        ASSERT_TRUE(WaitFor([] { return g_app.startupComplete && !g_app.busy; }));
        ASSERT_NE(g_app.printDialog, 0u);
        d_ = DisplayDataOf(g_app.display);
        ASSERT_NE(d_, nullptr);
        const size_t expected = lines.size();
        ASSERT_TRUE(WaitFor([&] { return d_->ring.lineCount >= expected; }, 60000));
        // The client lays the display out once the frame is shown.
        ASSERT_TRUE(WaitFor([&] { return d_->view.visibleRows >= 10; }));
        lineHeight_ = d_->fonts.current->maxBaselineExt;
    }

    // Marks the newest `count` lines with button 1 as a user would: a press on the lowest row,
    // then the pointer held above the window, which scrolls the view back one line a move.
    void MarkNewest(uint32_t count) {
        const Window w = g_app.display;
        const int32_t h = lineHeight_;
        SendSetReview(w, false); // the view on the newest line
        SendMsg(w, MSG_BUTTON1DOWN, 5, FromInt(h / 2));
        // The release ends where the last move was, so it changes nothing.
        int32_t y = h / 2;
        const uint32_t first = SlotMinus(d_->ring.newest, count - 1);
        // Up a row at a time, as lines that wrap take more rows than one a line.
        for (uint32_t row = 1; row < d_->view.visibleRows && d_->marks.first != first; ++row) {
            y = int32_t(row) * h + h / 2;
            SendMsg(w, MSG_MOUSEMOVE, 5, FromInt(y));
        }
        if (d_->marks.first != first) { // above the window, which scrolls the view back
            y = d_->view.clientRect.top + 5;
            for (uint32_t i = 0; i < 2 * kRingSlots && d_->marks.first != first; ++i)
                SendMsg(w, MSG_MOUSEMOVE, 5, FromInt(y));
        }
        SendMsg(w, MSG_BUTTON1UP, 5, FromInt(y));
        ASSERT_EQ(d_->marks.shown, 1u);
        ASSERT_EQ(d_->marks.last, d_->ring.newest);
        ASSERT_EQ(d_->marks.first, SlotMinus(d_->ring.newest, count - 1));
    }

    // "Print marked area..." and then OK in the Print dialog.
    void PressPrint() {
        ASSERT_TRUE(IsMenuItemEnabled(frame_, CMD_PRINT_MARKED));
        SendMsg(g_app.client, MSG_COMMAND, CMD_PRINT_MARKED, CMDSRC_MENU);
        EXPECT_TRUE(IsWindowVisible(g_app.printDialog));
        EXPECT_EQ(ActiveDialog(), 0u) << "the Print dialog is modeless: the frame stays usable";
        PressItem(g_app.printDialog, IDC_PRINT_OK);
        EXPECT_TRUE(PrintDialogPrinting());
        EXPECT_FALSE(IsItemEnabled(g_app.printDialog, IDC_PRINT_OK));
        EXPECT_FALSE(IsMenuItemEnabled(frame_, CMD_PRINT_MARKED)) << "one job at a time";
        EXPECT_EQ(ItemText(g_app.printDialog, IDC_PRINT_STATUS), "Printing...");
    }
    // Waits for the engine's answer and the dialog's return to idle.
    void WaitIdle() {
        ASSERT_TRUE(WaitFor([] { return !PrintDialogPrinting(); }, 120000));
        ASSERT_TRUE(WaitFor([] { return !IsWindowVisible(g_app.printDialog); }));
        EXPECT_EQ(ItemText(g_app.printDialog, IDC_PRINT_STATUS), "Press OK to print marked area.");
        EXPECT_TRUE(IsItemEnabled(g_app.printDialog, IDC_PRINT_OK));
        EXPECT_TRUE(IsItemEnabled(g_app.printDialog, IDC_PRINT_CANCEL));
        EXPECT_TRUE(IsMenuItemEnabled(frame_, CMD_PRINT_MARKED));
    }
    // Waits until `queue` has finished `count` more jobs than before the test.
    std::vector<Job> WaitForJobs(const std::string &queue, size_t before, size_t count) {
        std::vector<Job> jobs;
        WaitFor(
            [&] {
                jobs = server_.jobs(queue);
                return jobs.size() >= before + count &&
                       std::all_of(jobs.begin(), jobs.end(),
                                   [](const Job &j) { return j.state == "completed"; });
            },
            60000);
        return jobs;
    }

    PrintServer server_;
    LiveRecordGuard live_;
    ScratchDir dir_;
    CurrentDir cwd_{dir_.path()};
    Desk desk_;
    RecordDesk recording_{&desk_};
    Window frame_ = 0;
    DisplayData *d_ = nullptr;
    int32_t lineHeight_ = 0;
    size_t jobsBefore_ = 0, defaultJobsBefore_ = 0;
};

TEST_F(Printing, MarkedLinesPrintInOrderWithThePageBreakWhereTheGeometrySays) {
    // Line 50 is empty: it prints as an empty line, one line step like any other.
    std::vector<std::string> lines;
    for (int i = 1; i <= 100; ++i)
        lines.push_back(i == 50 ? "" : Numbered(i));
    Start(
        0,
        [](UserProfileStruct &p) {
            std::strcpy(p.printQueueName, kFileQueue);
            p.printFontSize = 10;
        },
        lines);
    MarkNewest(80); // lines 21 to 100
    PressPrint();
    WaitIdle();
    EXPECT_TRUE(desk_.alarms.empty()) << "a printed job sounds no alarm";

    std::vector<Job> jobs = WaitForJobs(kFileQueue, jobsBefore_, 1);
    ASSERT_EQ(jobs.size(), jobsBefore_ + 1);
    EXPECT_EQ(jobs.back().name, "Zelvon");
    EXPECT_EQ(server_.jobs(kDefaultQueue).size(), defaultJobsBefore_) << "only the chosen queue";

    const std::string pdf = server_.output(kFileQueue);
    EXPECT_EQ(PdfPageSize(pdf).rfind("612 x 792 pts", 0), 0u) << "the queue's own page";
    // The scoring prefers an upright, regular fixed-pitch font; the system has one.
    const std::vector<std::string> fonts = PdfFonts(pdf);
    ASSERT_EQ(fonts.size(), 1u);
    for (const char *style : {"Oblique", "Italic", "Bold"}) {
        EXPECT_EQ(fonts[0].find(style), std::string::npos) << fonts[0];
    }
    // A page of height H takes floor(H / d) - 2 lines of step d = 20 x 10 twips.
    const int perPage = kPageTwips / 200 - 2;
    ASSERT_EQ(perPage, 77);
    ASSERT_EQ(PdfPageCount(pdf), 2);
    std::vector<std::string> page1, page2;
    for (int i = 21; i < 21 + perPage; ++i)
        if (i != 50)
            page1.push_back(Numbered(i));
    for (int i = 21 + perPage; i <= 100; ++i)
        page2.push_back(Numbered(i));
    EXPECT_EQ(PdfPageLines(pdf, 1), page1);
    EXPECT_EQ(PdfPageLines(pdf, 2), page2);
}

TEST_F(Printing, AStoredQueueThatNoLongerExistsFallsBackToTheDefault) {
    Start(5, [](UserProfileStruct &p) { std::strcpy(p.printQueueName, "zelvon-gone"); });
    EXPECT_STREQ(g_profile.printQueueName, kDefaultQueue) << "settled at start-up";
    MarkNewest(3);
    PressPrint();
    WaitIdle();
    std::vector<Job> jobs = WaitForJobs(kDefaultQueue, defaultJobsBefore_, 1);
    ASSERT_EQ(jobs.size(), defaultJobsBefore_ + 1);
    EXPECT_EQ(jobs.back().name, "Zelvon");
    EXPECT_EQ(server_.jobs(kFileQueue).size(), jobsBefore_);
    EXPECT_EQ(PdfPageLines(server_.output(kDefaultQueue), 1),
              (std::vector<std::string>{Numbered(3), Numbered(4), Numbered(5)}));
}

TEST_F(Printing, CancelDuringALongJobAbortsItWithNoAlarm) {
    Start(int(kRingSlots) - 1, [](UserProfileStruct &p) {
        std::strcpy(p.printQueueName, kFileQueue);
        p.printFontSize = 2; // many lines to a page, so the job runs long
    });
    MarkNewest(kRingSlots - 1);
    PressPrint();
    // Cancel once the job is under way: past its first page.
    ASSERT_TRUE(WaitFor([] { return g_printedLines > 400 || !PrintDialogPrinting(); }, 60000));
    ASSERT_TRUE(PrintDialogPrinting()) << "the job ended before Cancel could be pressed";
    PressItem(g_app.printDialog, IDC_PRINT_CANCEL);
    if (PrintDialogPrinting()) {
        EXPECT_EQ(ItemText(g_app.printDialog, IDC_PRINT_STATUS), "Stopping print...");
        EXPECT_FALSE(IsItemEnabled(g_app.printDialog, IDC_PRINT_CANCEL));
    }
    WaitIdle();
    EXPECT_LT(g_printedLines.load(), kRingSlots - 1) << "stopped between two lines";
    EXPECT_TRUE(desk_.alarms.empty()) << "a cancelled job is no failure";
    // The engine answers only after the spooler has taken a job, so none will come now.
    EXPECT_EQ(server_.jobs(kFileQueue).size(), jobsBefore_);
    EXPECT_FALSE(fs::exists(server_.output(kFileQueue)));

    // The dialog is ready for the next job, which prints whole.
    SendUnmark(g_app.display);
    MarkNewest(2);
    PressPrint();
    WaitIdle();
    WaitForJobs(kFileQueue, jobsBefore_, 1);
    EXPECT_EQ(
        PdfPageLines(server_.output(kFileQueue), 1),
        (std::vector<std::string>{Numbered(int(kRingSlots) - 2), Numbered(int(kRingSlots) - 1)}));
}

TEST_F(Printing, WithNoQueueAtAllPrintingIsDisabledUntilAQueueIsAdded) {
    ASSERT_TRUE(server_.run("clear"));
    Start(3, [](UserProfileStruct &p) { std::strcpy(p.printQueueName, kFileQueue); });
    EXPECT_FALSE(IsMenuItemEnabled(frame_, CMD_PRINT_MARKED)) << "no queue at start-up";
    EXPECT_STREQ(g_profile.printQueueName, "") << "the start-up probe clears the name";
    EXPECT_TRUE(IsMenuItemEnabled(frame_, CMD_PRINTER_SETUP));

    SendMsg(g_app.client, MSG_COMMAND, CMD_PRINTER_SETUP, CMDSRC_MENU);
    const std::string warning = std::to_string(int(BoxIcon::Warning));
    EXPECT_EQ(desk_.boxes,
              std::vector<std::string>{"Zelvon|No printers on this system.|" + warning});
    EXPECT_FALSE(IsMenuItemEnabled(frame_, CMD_PRINT_MARKED));

    ASSERT_TRUE(server_.run("queues"));
    const uint32_t result = ModalDriver::Drive(
        [&] {
            SendMsg(g_app.client, MSG_COMMAND, CMD_PRINTER_SETUP, CMDSRC_MENU);
            return 1u;
        },
        [&](Window dlg) {
            EXPECT_EQ(ListItems(dlg, IDC_QUEUE_LIST),
                      (std::vector<std::string>{"Zelvon test queue zelvon-default",
                                                "Zelvon test queue zelvon-file"}));
            EXPECT_EQ(SelectedText(dlg, IDC_QUEUE_LIST), "Zelvon test queue zelvon-default")
                << "an empty name becomes the default queue";
            ASSERT_TRUE(SelectItem(dlg, IDC_QUEUE_LIST, "Zelvon test queue zelvon-file"));
            // A double-click on the item chooses it and closes the dialog.
            SendMsg(dlg, MSG_CONTROL, MakeControlParam(IDC_QUEUE_LIST, CN_ENTER), 0);
        });
    EXPECT_EQ(result, 1u);
    EXPECT_STREQ(g_profile.printQueueName, kFileQueue);
    EXPECT_TRUE(IsMenuItemEnabled(frame_, CMD_PRINT_MARKED));
    EXPECT_EQ(desk_.boxes.size(), 1u);
}

TEST_F(Printing, APrintWithNothingMarkedSoundsTheNoteAlarm) {
    Start(3);
    PressPrint();
    WaitIdle();
    EXPECT_EQ(desk_.alarms, std::vector<Alarm>{Alarm::Note});
    EXPECT_EQ(server_.jobs(kFileQueue).size(), jobsBefore_);
    EXPECT_EQ(server_.jobs(kDefaultQueue).size(), defaultJobsBefore_);

    // Cancel in the idle dialog hides it and gives the frame back to the user.
    SendMsg(g_app.client, MSG_COMMAND, CMD_PRINT_MARKED, CMDSRC_MENU);
    ASSERT_TRUE(IsWindowVisible(g_app.printDialog));
    PressItem(g_app.printDialog, IDC_PRINT_CANCEL);
    EXPECT_FALSE(IsWindowVisible(g_app.printDialog));
    EXPECT_EQ(desk_.alarms.size(), 1u);
}

TEST_F(Printing, ALineLongerThan255CharactersPrintsWhole) {
    std::string longLine;
    for (int i = 0; longLine.size() < 300; ++i)
        longLine += std::to_string(i % 10);
    Start(0,
          [](UserProfileStruct &p) {
              std::strcpy(p.printQueueName, kFileQueue);
              p.printFontSize = 2; // small enough for 300 characters across the page
          },
          {"first", longLine + "   ", "last"});
    MarkNewest(3);
    PressPrint();
    WaitIdle();
    WaitForJobs(kFileQueue, jobsBefore_, 1);
    EXPECT_EQ(PdfPageLines(server_.output(kFileQueue), 1),
              (std::vector<std::string>{"first", longLine, "last"}));
}

// In UTF-8 the marked lines print as the characters the display shows: letters beyond ASCII,
// signs, wide characters (from a font that has them) and a byte that is no part of a character
// as its Latin-1 letter, each on its column of the page's grid, so that what follows a wide
// character or a glyph of another font stands where it stands on the display.
TEST_F(Printing, Utf8LinesPrintAsTheirCharactersOnTheirColumns) {
    Start(0,
          [](UserProfileStruct &p) {
              std::strcpy(p.printQueueName, kFileQueue);
              p.printFontSize = 10;
          },
          {"first", "Gr\u00fc\u00dfe \u2014 \u2713 \u00b5s \u00b0C", "\u6f22\u5b57 wide|",
           "caf\xe9 au lait", "last"});
    ASSERT_EQ(g_preferences.encoding, ENCODING_UTF8) << "the default";
    MarkNewest(4);
    PressPrint();
    WaitIdle();
    EXPECT_TRUE(desk_.alarms.empty());
    WaitForJobs(kFileQueue, jobsBefore_, 1);
    const std::vector<std::string> shown = {"Gr\u00fc\u00dfe \u2014 \u2713 \u00b5s \u00b0C",
                                            "\u6f22\u5b57 wide|", "caf\u00e9 au lait", "last"};

    // The words of each printed line, in order, spell the line, and each begins on the column
    // its first character has on the display (an ASCII word's width gives a column's).
    const std::vector<PdfWord> words = PdfPageWords(server_.output(kFileQueue), 1);
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(words.back().text, "last");
    const double advance = (words.back().right - words.back().x) / 4;
    ASSERT_GT(advance, 0);
    std::vector<std::vector<PdfWord>> lines;
    for (const PdfWord &w : words) {
        if (lines.empty() || std::abs(w.y - lines.back().front().y) > 1)
            lines.emplace_back();
        lines.back().push_back(w);
    }
    ASSERT_EQ(lines.size(), shown.size());
    const CellOptions utf8{TextEncoding::Utf8};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(shown[i]);
        size_t at = 0;
        for (const PdfWord &w : lines[i]) {
            at = shown[i].find(w.text, at);
            ASSERT_NE(at, std::string::npos) << w.text << " is no word of the line";
            const double expect = ByteToColumn(shown[i], utf8, at);
            EXPECT_NEAR((w.x - lines[i].front().x) / advance, expect, 0.25) << w.text;
            at += w.text.size();
        }
        std::string spelt;
        for (const PdfWord &w : lines[i])
            spelt += w.text;
        std::string letters = shown[i];
        std::erase(letters, ' ');
        EXPECT_EQ(spelt, letters);
    }
}

// In Latin-1 every byte prints as its letter, as the lines always printed.
TEST_F(Printing, Latin1LinesPrintEveryByteAsItsLetter) {
    Start(0,
          [](UserProfileStruct &p) {
              std::strcpy(p.printQueueName, kFileQueue);
              p.printFontSize = 10;
          },
          {"Gr\xfc\xdf"
           "e \xb5s \xb0"
           "C",
           "last"});
    g_preferences.encoding = ENCODING_LATIN1;
    MarkNewest(2);
    PressPrint();
    WaitIdle();
    WaitForJobs(kFileQueue, jobsBefore_, 1);
    EXPECT_EQ(PdfPageLines(server_.output(kFileQueue), 1),
              (std::vector<std::string>{"Gr\u00fc\u00dfe \u00b5s \u00b0C", "last"}));
    g_preferences.encoding = ENCODING_UTF8;
}

} // namespace
