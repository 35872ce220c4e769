// CLIENTWINPROC: creation and shutdown of the windows, the request convention, menu
// commands, alerts, layout and the title-bar status.
#include "app/client_window.h"

#include "app/client_keys.h"
#include "app/engine_window.h"
#include "app/entry_field.h"
#include "app/hex_view.h"
#include "app/paste.h"
#include "app/status_line.h"
#include "app/status_note.h"
#include "app/sysrq_dialog.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "link/line_break.h"
#include "link/link_session.h"
#include "macro/macro_hook.h"
#include "output/log_dialog.h"
#include "output/printing.h"
#include "platform/os/thread.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "resources/dialog_ids.h"
#include "resources/menu_ids.h"
#include "resources/timer_ids.h"
#include "settings/function_keys_dialog.h"
#include "settings/heuristics_dialog.h"
#include "settings/preferences.h"
#include "settings/preferences_dialog.h"
#include "settings/presentation_dialog.h"
#include "settings/terminal_dialog.h"
#include "settings/user_profile.h"
#include "structs/header_files_dialog.h"
#include "structs/layout_loading.h"
#include "structs/struct_list_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

static const char kModemEscape[] = "+++";

static Thread g_engineThread;
static const char kSaveFailedText[] =
    "The settings were not saved: ZELVON.INI is locked by another program.";
static const char kLogWriteFailedText[] = "Log file write error.";
static const char kLogGoesOnText[] = "Logging goes on; what could not be written is missing "
                                     "from the file.";

static void alert(const char *text, BoxIcon icon = BoxIcon::None, const char *caption = "Zelvon") {
    ShowMessageBox(g_app.frame, caption, text, icon);
}

static void post_request(Window w, Msg request, MsgParam arg) {
    SendMsg(w, UM_DISABLE);
    PostMsg(g_app.engine, request, w, arg);
}

UiEncoding PreferredUiEncoding() {
    return PreferredEncoding() == TextEncoding::Latin1 ? UiEncoding::Latin1 : UiEncoding::Utf8;
}

static MsgResult on_create(Window w) {
    // The window layer reads every text of the program's windows as the preference says.
    SetUiEncodingSource(PreferredUiEncoding);
    std::memset(&g_profile, 0, sizeof g_profile);
    g_app.busy = g_app.startupComplete = g_app.closing = 0;
    g_app.reviewMode = g_app.directMode = 0;
    g_app.pausePresses = 0;
    SetWindowWordTo(w, &g_profile);
    g_app.client = w;
    g_app.frame = FrameOf(w);
    SendMsg(w, UM_DISABLE);
    EnableMenuItem(g_app.frame, MENU_FILE, false);
    EnableMenuItem(g_app.frame, MENU_EDIT, false);
    ScreenSize(&g_app.screenWidth, &g_app.screenHeight);
    g_app.screenCount = ScreenAreas(g_app.screens, std::size(g_app.screens));
    g_app.display = CreateWindow("ZelvonDisplayWindow", w, w, ID_DISPLAY, 0);
    g_app.entry = CreateEntryField(w, ID_ENTRY, ENTRY_TEXT_LIMIT);
    g_app.statusLine = CreateStatusLine(w, ID_STATUS_LINE);
    CreateHexView(w);
    g_entryBaseProc = SubclassWindow(g_app.entry, ENTRYWINPROC);
    g_app.entryTextHeight = FollowDisplayFont(g_app.entry, g_app.display);
    g_app.structListDialog = LoadStructListDialog(w);
    g_app.printDialog = LoadPrintDialog(w);
    SetWindowText(g_app.frame, "Zelvon");
    g_engineThread = Thread(ENGINE_STACK_SIZE, EngineThread);
    return 0;
}

// The display's font is set by the engine at start-up and by the Presentation dialog; the
// command line takes it over and the layout follows its height.
static void follow_display_font(Window w) {
    if (HexViewShown())
        SendSetFontSize(ShownDisplay(), g_profile.displayFontSize);
    g_app.entryTextHeight = FollowDisplayFont(g_app.entry, g_app.display);
    Rect r = WindowRect(w);
    PostMsg(w, MSG_SIZE, MsgParam(r.right), MsgParam(r.top));
}

static void apply_theme();

static MsgResult on_done(Window w, MsgParam code) {
    if (code == 0) {
        apply_theme(); // the stored one, before the frame is first seen
        follow_display_font(w);
        SetFocus(g_app.entry);
        g_app.startupComplete = 1;
        const WindowPlacement &p = g_profile.windowPlacement;
        ShowFrameAt(g_app.frame, p.x, p.y, p.width, p.height);
    }
    SendMsg(w, UM_ENABLE);
    // Whatever the request was (an open, the log, a dialog's setting), the status line
    // follows it.
    UpdateStatusLine(g_app.statusLine);
    if (PastedLinesWaiting())
        PostMsg(w, UM_PASTENEXT);
    return 0;
}

static void show_disabled(Window w, bool disabled) {
    EnableWindow(w, !disabled);
    EnableMenuBar(g_app.frame, !disabled);
}

// Input is refused from the moment of the request; the disabled look waits for the busy-look
// timer, so a request that ends quickly changes nothing on the screen.
static MsgResult on_enable(Window w, bool enable) {
    g_app.busy = enable ? 0 : 1;
    HoldInput(w, !enable);
    HoldMenuBar(g_app.frame, !enable);
    if (!enable) {
        StartTimer(w, TID_BUSY_LOOK, BUSY_LOOK_DELAY_MS);
        return 0;
    }
    StopTimer(w, TID_BUSY_LOOK);
    show_disabled(w, false);
    // Disabling took the focus from the command line; wherever it was then (in the dialog
    // whose OK made the request, say), the keys typed next belong there.
    SetFocus(g_app.entry);
    return 0;
}

static MsgResult on_status() {
    char title[96];
    FormatTitleStatus(title, sizeof title, g_app.reviewMode != 0, LogIsOpen(),
                      g_app.directMode != 0, LinkStatusText());
    AppendStatusNote(title, sizeof title);
    SetWindowText(g_app.frame, title);
    UpdateStatusLine(g_app.statusLine);
    return 0;
}

static MsgResult on_parse_error() {
    int line = 0;
    char file[260];
    LastParseError(&line, file, sizeof file);
    char text[400];
    std::snprintf(text, sizeof text, "Near line %d in file %s\n\nStructure formatting is disabled.",
                  line, file);
    alert(text, BoxIcon::Warning, "Parsing Error");
    return 0;
}

static MsgResult on_link_alert(Window w, const char *text) {
    alert(text);
    PostMsg(w, MSG_COMMAND, CMD_PARAMETERS, CMDSRC_MENU);
    return 0;
}

// Alerts that say why: the alert's own text, and the reason, where there is one, on the line
// below it.
static std::string with_reason(const char *text, const std::string &why) {
    return why.empty() ? std::string(text) : std::string(text) + "\n" + why;
}

static MsgResult on_open_failed(Window w) {
    UpdateStatusLine(g_app.statusLine); // before the alert, which waits for the user
    char text[320];
    std::snprintf(text, sizeof text, "Unable to open terminal file %s", g_profile.portName);
    return on_link_alert(w, with_reason(text, TakeOpenFailureReason()).c_str());
}

static MsgResult on_link_broken(Window w) {
    // A link that dropped is closed already, so its handle no longer tells why.
    const std::string why =
        g_link.linkDown.load() != LINK_UP ? DroppedLinkReason() : g_link.port.writeFailure();
    return on_link_alert(w, with_reason("Terminal connection broken.", why).c_str());
}

static MsgResult on_break_refused() {
    alert(TakeBreakRefusal().c_str());
    return 0;
}

// A break, and SysRq's key after it when there is one. Review mode ends first, as for the
// Break key, so what the kernel answers is seen as it arrives.
static void send_break(Window w, uint32_t key) {
    if (g_app.reviewMode)
        SendSetReview(ShownDisplay(), false);
    post_request(w, UM_SENDBREAK, key);
}

static MsgResult on_file_not_found() {
    alert(with_reason("File not found.", TakeMacroNotFoundReason()).c_str());
    return 0;
}

// A log write failed (a full disk): told once per opened log, unless the program is closing.
static MsgResult on_log_write_failed() {
    if (g_app.closing)
        return 0;
    alert(with_reason(kLogWriteFailedText, LogFailure() + "\n" + kLogGoesOnText).c_str());
    return 0;
}

// Lays out the display above the entry field and records the frame's normal placement.
static MsgResult on_size(Window w) {
    Rect r = WindowRect(w);
    int32_t h = g_app.entryTextHeight + 4;
    if (g_app.directMode) {
        h = 2;
        SetWindowText(g_app.entry, "");
    }
    // The status line between the command line and the display, where it is shown.
    const int32_t status = StatusLineHeight(g_app.statusLine);
    // The view the user chose in the display's place, with its scroll bar; the other hidden.
    const int32_t above = status > 0 ? status + 4 : 0;
    SendPlace(ShownDisplay(), Rect{0, h + 6 + above, r.right, r.top});
    if (Window hidden = HiddenDisplay())
        SendPlace(hidden, Rect{});
    if (g_app.statusLine) {
        SetWindowRect(g_app.statusLine, 0, h + 4, r.right, status);
        ShowWindow(g_app.statusLine, status > 0);
    }
    SetWindowRect(g_app.entry, 2, 2, r.right - 4, h);
    ShowWindow(g_app.entry, true);

    // The close minimises the frame itself; that is no placement of the user's to keep.
    if (g_app.closing)
        return 0;
    FramePlacement fp = QueryFramePlacement(g_app.frame);
    WindowPlacement &p = g_profile.windowPlacement;
    p = WindowPlacement{};
    p.flags = fp.flags;
    p.height = fp.height;
    p.width = fp.width;
    p.y = fp.y;
    p.x = fp.x;
    p.window = g_app.frame;
    if (fp.flags & (PLACE_MINIMIZED | PLACE_MAXIMIZED)) {
        p.x = uint16_t(fp.restoreX);
        p.y = uint16_t(fp.restoreY);
        p.width = uint16_t(fp.restoreWidth);
        p.height = uint16_t(fp.restoreHeight);
    }
    return 0;
}

static MsgResult on_paint(Window w, MsgParam mp1, MsgParam mp2) {
    InvalidateRect(ShownDisplay(), nullptr);
    InvalidateRect(g_app.entry, nullptr);
    return DefaultProc(w, MSG_PAINT, mp1, mp2);
}

static void show_about() {
    char text[600];
    std::snprintf(text, sizeof text,
                  "Zelvon is a terminal for the kernel debugger, with last-command retrieval, "
                  "F key macros, C structure formatting and point-and-click typing. Press F1 "
                  "or use the Help buttons for the help panels.\n\n"
                  "Written by the Zelvon developers.\nBuilt %s.",
                  __DATE__);
    alert(text, BoxIcon::Information);
}

// The newest line the display shows (without its line feed): the debugger's prompt while it
// waits for a command; a hint in the Preferences dialog, and nothing more.
static std::string newest_display_line() {
    return SendQueryNewest(g_app.display);
}

// The theme of the preferences in both views and the menu's check mark.
static void apply_theme() {
    const bool dark = g_preferences.theme.load() == THEME_DARK;
    for (Window display : {ShownDisplay(), HiddenDisplay()})
        if (display)
            SendSetTheme(display, dark);
    CheckMenuItem(g_app.frame, CMD_DARK_THEME, dark);
}

// Lays the windows out again and brings the status afresh.
static void relayout(Window w) {
    Rect r = WindowRect(w);
    PostMsg(w, MSG_SIZE, MsgParam(r.right), MsgParam(r.top));
    PostMsg(w, UM_STATUS);
}

// Zoom changes the display's font size as the Presentation dialog does, within its sizes, and
// the record keeps it the same way.
static void zoom(Window w, int32_t points) {
    points = std::clamp(points, MIN_DISPLAY_FONT_SIZE, MAX_DISPLAY_FONT_SIZE);
    if (points == g_profile.displayFontSize)
        return;
    g_profile.displayFontSize = points;
    SendSetFontSize(g_app.display, points);
    follow_display_font(w);
}

static MsgResult run_command(Window w, uint32_t id) {
    switch (id) {
    case CMD_PARAMETERS:
        if (RunTerminalSettingsDialog(g_app.frame) == 1)
            post_request(w, UM_OPENLINK, 0);
        return 0;
    case CMD_LOGGING: RunLogDialog(g_app.frame); return 0;
    case CMD_HFILES: RunHeaderFilesDialog(g_app.frame); return 0;
    case CMD_FKEYS: RunFunctionKeysDialog(g_app.frame); return 0;
    case CMD_PRESENTATION:
        if (RunPresentationDialog(g_app.frame) == 1)
            follow_display_font(w);
        return 0;
    case CMD_HEURISTICS: RunHeuristicsDialog(g_app.frame); return 0;
    case CMD_PREFERENCES:
        RunPreferencesDialog(g_app.frame, newest_display_line());
        SendTextLook(g_app.display);
        relayout(w); // the status line may have come or gone, the dialect changed
        return 0;
    case CMD_SAVE_SETTINGS: PostMsg(w, MSG_SAVEAPPLICATION); return 0;
    case CMD_PRINT_MARKED: ShowPrintDialog(g_app.printDialog); return 0;
    case CMD_PRINTER_SETUP: PrinterSetupCommand(g_app.frame); return 0;
    case CMD_MODEM: post_request(w, UM_SENDLINE, FixedTextParam(kModemEscape)); return 0;
    case CMD_ABOUT: show_about(); return 0;
    case CMD_STRUCT_LIST:
        if (g_app.structListDialog) {
            ShowWindow(g_app.structListDialog, true);
            SetFocus(g_app.structListDialog);
        }
        return 0;
    case CMD_COPY: SendCopyMarked(ShownDisplay()); return 0;
    case CMD_PASTE: SendPaste(w, ClipboardKind::Clipboard); return 0;
    case CMD_EXIT: PostMsg(w, MSG_CLOSE); return 0; // as the window's close
    case CMD_ZOOM_IN: zoom(w, g_profile.displayFontSize + 1); return 0;
    case CMD_ZOOM_OUT: zoom(w, g_profile.displayFontSize - 1); return 0;
    case CMD_ZOOM_NORMAL: zoom(w, DEFAULT_DISPLAY_FONT_SIZE); return 0;
    case CMD_UNMARK: SendUnmark(ShownDisplay()); return 0;
    case CMD_REVIEW:
        SendSetReview(ShownDisplay(), g_app.reviewMode == 0);
        CheckMenuItem(g_app.frame, CMD_REVIEW, g_app.reviewMode != 0);
        return 0;
    case CMD_ERASE: SendEraseAll(ShownDisplay()); return 0;
    case CMD_SEND_BREAK: send_break(w, 0); return 0;
    case CMD_SYSRQ:
        if (const uint32_t key = RunSysRqDialog(g_app.frame))
            send_break(w, key);
        return 0;
    case CMD_HEX_VIEW:
        ShowHexView(w, !HexViewShown());
        CheckMenuItem(g_app.frame, CMD_HEX_VIEW, HexViewShown());
        relayout(w);
        return 0;
    case CMD_DARK_THEME:
        g_preferences.theme = g_preferences.theme.load() == THEME_DARK ? THEME_LIGHT : THEME_DARK;
        apply_theme();
        return 0;
    case CMD_DIRECT: {
        g_app.directMode = g_app.directMode ? 0 : 1;
        CheckMenuItem(g_app.frame, CMD_DIRECT, g_app.directMode != 0);
        Rect r = WindowRect(w);
        PostMsg(w, MSG_SIZE, MsgParam(r.right), MsgParam(r.top));
        PostMsg(w, UM_STATUS);
        return 0;
    }
    default: return 0; // commands not (yet) offered are ignored
    }
}

static MsgResult on_command(Window w, uint32_t id) {
    MsgResult r = run_command(w, id);
    // A modal dialog or alert may have held the focus; the command line gets it back. The
    // modeless dialogs keep the focus they were just given.
    if (!g_app.closing && id != CMD_STRUCT_LIST && id != CMD_PRINT_MARKED)
        SetFocus(g_app.entry);
    return r;
}

// Both views notify; only the one shown counts (the other is never worked by the user).
static MsgResult on_control(MsgParam mp1, MsgParam mp2) {
    const uint32_t id = ControlId(mp1);
    if (id != ID_DISPLAY && id != ID_HEX_DISPLAY)
        return 0;
    if ((id == ID_HEX_DISPLAY) != HexViewShown())
        return 0;
    switch (ControlCode(mp1)) {
    case DN_REVIEWCHANGED:
        g_app.reviewMode = mp2 ? 1 : 0;
        PostMsg(g_app.client, UM_STATUS);
        CheckMenuItem(g_app.frame, CMD_REVIEW, mp2 != 0);
        return 0;
    case DN_PASTESELECTION: SendPaste(g_app.client, ClipboardKind::Selection); return 0;
    case DN_WORDCHAR:
        // A code point, typed as the character it is; the entry field's text becomes bytes in
        // the encoding in force.
        SendMsg(g_app.entry, MSG_KEY, KF_CHAR, MakeKeyCode(VK_NONE, uint32_t(mp2)));
        return 0;
    default: return 0;
    }
}

static MsgResult on_close(Window w) {
    g_app.closing = 1;
    if (g_app.structListDialog)
        ShowWindow(g_app.structListDialog, false);
    MinimizeFrame(g_app.frame);
    StartTimer(w, TID_SHUTDOWN_WATCHDOG, SHUTDOWN_WATCHDOG_MS);
    SendMsg(w, UM_DISABLE);
    if (!PostMsg(g_app.engine, MSG_CLOSE))
        PostMsg(w, MSG_QUIT);
    return 0;
}

static MsgResult on_timer(Window w, MsgParam id) {
    if (id == TID_SHUTDOWN_WATCHDOG)
        ExitProcessNow(2);
    StatusNoteTimer(w, id);
    if (id == TID_HEX_QUIET)
        HexViewQuiet(w);
    if (id == TID_BUSY_LOOK) {
        StopTimer(w, TID_BUSY_LOOK);
        if (g_app.busy)
            show_disabled(w, true);
    }
    return 0;
}

// Direct mode is marked after the two fields, which keep their places and widths; the link's
// state is added only while it is down, so a working link's title is as before.
void FormatTitleStatus(char *buf, size_t size, bool review, bool logging, bool direct,
                       const char *link) {
    int n = std::snprintf(buf, size, "%s  %-20s  %-20s%s", "Zelvon", review ? "Review Mode" : "",
                          logging ? "Logging" : "", direct ? "  Direct Mode" : "");
    if (link && *link && n >= 0 && size_t(n) < size)
        std::snprintf(buf + n, size - size_t(n), "  %s", link);
}

bool EngineThreadRunning() {
    return g_engineThread.running();
}

bool WaitForEngineThread(int timeoutMs) {
    return g_engineThread.join(std::chrono::milliseconds(timeoutMs));
}

MsgResult CLIENTWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_CREATE: return on_create(w);
    case UM_DONE: return on_done(w, mp1);
    case UM_ENABLE: return on_enable(w, true);
    case UM_DISABLE: return on_enable(w, false);
    case UM_RECEIVEENDED: return on_status(); // a link that dropped shows in the title
    case UM_PARSEERROR: return on_parse_error();
    case UM_STATUS: return on_status();
    case UM_FILENOTFOUND: return on_file_not_found();
    case UM_BREAKREFUSED: return on_break_refused();
    case UM_OPENFAILED: return on_open_failed(w);
    case UM_LINKBROKEN: return on_link_broken(w);
    case UM_SAVEFAILED: alert(kSaveFailedText); return 0;
    case UM_NOTFOUND: ShowStatusNote(w, kNotFoundNote); return 0;
    case UM_LOGFAILED: return on_log_write_failed();
    case MSG_SIZE: return on_size(w);
    case MSG_PAINT: return on_paint(w, mp1, mp2);
    case MSG_ERASEBACKGROUND: return 1;
    case MSG_COMMAND: return on_command(w, uint32_t(mp1));
    case MSG_CONTROL: return on_control(mp1, mp2);
    case MSG_KEY: return ClientOnKey(w, mp1, mp2);
    case UM_PASTE:
        PasteIntoCommandLine(w, ClipboardText(PreferredUiEncoding(), PasteKindOf(mp1)));
        return 0;
    case UM_PASTENEXT: SendNextPastedLine(w); return 0;
    case UM_RAWBYTES: HexViewMore(w); return 0;
    case UM_DROPHEXVIEW: DestroyHexView(); return 0;
    case MSG_TIMER: return on_timer(w, mp1);
    case MSG_CLOSE: return on_close(w);
    case MSG_SAVEAPPLICATION: post_request(w, UM_SAVESETTINGS, 0); return 0;
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}
