// Messages of the display window (ZelvonDisplayWindow), its notifications to the owner, and the
// typed functions that post, send and unpack each message: a call site passes, and the display
// receives, typed values; text and batches whose ownership passes travel as std::unique_ptr.
#pragma once

#include "core/owned_text.h"
#include "core/text_attrs.h"
#include "platform/os/thread.h"
#include "platform/ui/window.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// "=|" posted, "=>" sent.
enum DisplayMsg : Msg {
    //                                     mp1                       mp2      result
    UM_APPENDTEXT = MSG_USER + 1,   // =| => heap string (owned)       0        1
    UM_SETFONTSIZE = MSG_USER + 2,  // =>    points (low 16 bits)      0        1 chosen, 0 none
    UM_COPYMARKED = MSG_USER + 3,   // =>    0                         0        1 copied, 0 no mark
    UM_UNMARK = MSG_USER + 4,       // =>    0                         0        1
    UM_ERASEALL = MSG_USER + 5,     // =>    0                         0        1
    UM_SETREVIEW = MSG_USER + 6,    // =>    1 enter, 0 leave          0        1 changed
    UM_SEARCH = MSG_USER + 7,       // =>    pattern (upper-cased)     0        non-zero found
    UM_SEARCHNEXT = MSG_USER + 8,   // =>    0                         0        non-zero found
    UM_MARKEDSIZE = MSG_USER + 9,   // =>    0                         0        bytes needed
    UM_GETMARKED = MSG_USER + 10,   // =>    buffer size               buffer   bytes stored + 1
    UM_APPENDBATCH = MSG_USER + 11, // =|    AppendBatch * (owned) or 0, BatchMailbox * or 0; 1
    UM_PLACE = MSG_USER + 12,       // =>    area: const Rect *        0        1
    UM_QUERYFONT = MSG_USER + 13,   // =>    0                         0        font match, 0 none
    UM_QUERYNEWEST = MSG_USER + 14, // =>    std::string * to fill     0        1
    UM_TEXTLOOK = MSG_USER + 15,    // =>    0                         0        1
    UM_SETTHEME = MSG_USER + 20,    // =>    1 dark, 0 light           0        1
};

// Notification codes (MSG_CONTROL to the owner, control id 302), always sent.
enum : uint32_t {
    DN_REVIEWCHANGED = 16, // mp2: new review state
    DN_WORDSTART = 17,
    DN_WORDCHAR = 18, // mp2: the character, its code point (in Latin-1 its byte)
    DN_WORDEND = 19,
    DN_PASTESELECTION = 20, // the middle button was pressed in the display
};

// The length of a line's time stamp, "[HH:MM:SS.mmm] ".
constexpr uint32_t LINE_STAMP_BYTES = 15;

// Bytes a sender has posted and the display not yet consumed. A fast peer (a local socket
// can deliver far more than the display draws) must not pile up batches without bound, so the
// sender waits while too many are in flight.
struct BatchCredit {
    std::atomic<uint64_t> bytesInFlight{0};
    EventSem consumed;
};

// Text for the display, piece after piece (each a line with its line feed, or the rest of
// one), in one buffer: a read's pieces cost one copy, not an allocation each. The pieces of
// each read are kept together, so whoever takes a batch can tell the reads apart. With the
// carriage return overwriting, a piece may hold carriage returns: each sends what follows
// back to the start of its line.
struct AppendBatch {
    std::string text;               // the pieces, one after another
    std::vector<uint32_t> ends;     // where each piece ends in text
    std::vector<uint32_t> readEnds; // pieces added when each read had been added
    // The colours of the text, when escape sequences are shown in colour: the attribute in
    // force at text's first byte, and each change after it (offsets into text, in order).
    // Plain text has neither, and costs nothing.
    TextAttr startAttr;
    std::vector<AttrChange> changes;
    // The pieces that begin a line with its time stamp ("[HH:MM:SS.mmm] ", LINE_STAMP_BYTES
    // bytes), by index, in order: the stamp is no part of the line's text that a carriage
    // return goes back to, nor of the prompt the line shows.
    std::vector<uint32_t> stamped;
    BatchCredit *credit = nullptr;
    uint64_t bytes = 0; // what the batch holds, counted against its credit

    AppendBatch() = default;
    AppendBatch(const AppendBatch &) = delete;
    AppendBatch &operator=(const AppendBatch &) = delete;
    ~AppendBatch() {
        if (credit) {
            credit->bytesInFlight.fetch_sub(bytes);
            credit->consumed.post();
        }
    }

    // One piece; its length is taken as given (it may hold no zero byte).
    void add(std::string_view piece) {
        text.append(piece);
        ends.push_back(uint32_t(text.size()));
    }
    // The pieces added since the last call came from one read.
    void endRead() {
        if (readEnds.empty() ? !ends.empty() : readEnds.back() != ends.size())
            readEnds.push_back(uint32_t(ends.size()));
    }
    size_t pieceCount() const { return ends.size(); }
    std::string_view piece(size_t i) const {
        size_t from = i ? ends[i - 1] : 0;
        return std::string_view(text).substr(from, ends[i] - from);
    }
};

// A sender's batch on its way to the display. The sender adds to the open batch and posts
// UM_APPENDBATCH (mp2 = the mailbox) only when no such post is waiting; what it adds while
// one waits joins the batch that post will deliver. So a busy display takes a flood in a few
// large batches, and an idle one gets each read at once.
struct BatchMailbox {
    std::mutex lock;
    std::unique_ptr<AppendBatch> open; // under lock
    bool posted = false;               // under lock: a post for `open` is on its way

    // What the mailbox gathered, taken by the post that was on its way (or by the sender
    // when that post failed).
    std::unique_ptr<AppendBatch> takeGathered() {
        std::lock_guard hold(lock);
        posted = false;
        return std::move(open);
    }
};

// UM_APPENDTEXT: text that continues the newest line or starts one, handed over to the
// display. Posting or sending null is allowed and changes nothing. Text that was not taken
// (no display) is freed here.
inline bool PostAppendText(Window display, OwnedText text) {
    return PostOwned(display, UM_APPENDTEXT, std::move(text));
}
inline bool SendAppendText(Window display, OwnedText text) {
    return SendOwned(display, UM_APPENDTEXT, std::move(text)) != 0;
}
inline OwnedText TakeAppendText(MsgParam mp1) {
    return TakeOwnedParam<char, FreeText>(mp1);
}
// The text of a UM_APPENDTEXT not yet taken, for a procedure in front of the receiver that
// only looks at it.
inline const char *PeekAppendText(MsgParam mp1) {
    return ParamAs<const char>(mp1);
}

// UM_APPENDBATCH with a batch of the sender's own, or with the mailbox whose open batch the
// display takes when the post arrives.
inline bool PostAppendBatch(Window display, std::unique_ptr<AppendBatch> batch) {
    return PostOwned(display, UM_APPENDBATCH, std::move(batch));
}
inline bool PostMailbox(Window display, BatchMailbox *mail) {
    return PostMsg(display, UM_APPENDBATCH, 0, ParamOf(mail));
}
// The batch a UM_APPENDBATCH hands over: its own (mp1), or what its mailbox gathered (mp2).
inline std::unique_ptr<AppendBatch> TakeAppendBatch(MsgParam mp1, MsgParam mp2) {
    if (mp1)
        return TakeOwnedParam<AppendBatch>(mp1);
    BatchMailbox *mail = ParamAs<BatchMailbox>(mp2);
    return mail ? mail->takeGathered() : nullptr;
}
// Hands a batch taken out of a UM_APPENDBATCH on to the display's procedure, for a procedure
// placed in front of it that looks at the batch first.
inline MsgResult CallAppendBatch(WindowProc displayProc, Window display,
                                 std::unique_ptr<AppendBatch> batch) {
    MsgResult r = CallProc(displayProc, display, UM_APPENDBATCH, ParamOf(batch.get()), 0);
    if (r)
        batch.release(); // taken
    return r;
}

// UM_SETFONTSIZE: true when a font was chosen. Only the low 16 bits of the size travel.
inline bool SendSetFontSize(Window display, int32_t points) {
    return SendMsg(display, UM_SETFONTSIZE, FromInt(points)) != 0;
}
inline int32_t FontSizeOf(MsgParam mp1) {
    return int16_t(mp1 & 0xFFFF);
}

// UM_COPYMARKED: true when there was a mark to copy to the clipboard.
inline bool SendCopyMarked(Window display) {
    return SendMsg(display, UM_COPYMARKED) != 0;
}
inline bool SendUnmark(Window display) {
    return SendMsg(display, UM_UNMARK) != 0;
}
inline bool SendEraseAll(Window display) {
    return SendMsg(display, UM_ERASEALL) != 0;
}

// UM_SETREVIEW: true when review mode changed.
inline bool SendSetReview(Window display, bool on) {
    return SendMsg(display, UM_SETREVIEW, on ? 1 : 0) != 0;
}
inline bool ReviewWantedOf(MsgParam mp1) {
    return mp1 != 0;
}

// UM_SEARCH: the pattern is upper-cased in place and kept for UM_SEARCHNEXT. True if found.
inline bool SendSearch(Window display, char *pattern) {
    return SendMsg(display, UM_SEARCH, ParamOf(pattern)) != 0;
}
inline char *SearchPatternOf(MsgParam mp1) {
    return ParamAs<char>(mp1);
}
inline bool SendSearchNext(Window display) {
    return SendMsg(display, UM_SEARCHNEXT) != 0;
}

// UM_MARKEDSIZE and UM_GETMARKED: the bytes the marked text needs, then the marked lines as
// consecutive zero-terminated strings in the caller's buffer (bytes used + 1; 0 without a mark).
inline size_t SendMarkedSize(Window display) {
    return SendMsg(display, UM_MARKEDSIZE);
}
inline size_t SendGetMarked(Window display, std::span<char> buffer) {
    return SendMsg(display, UM_GETMARKED, buffer.size(), ParamOf(buffer.data()));
}
inline std::span<char> MarkedBufferOf(MsgParam mp1, MsgParam mp2) {
    char *data = ParamAs<char>(mp2);
    return data ? std::span<char>(data, size_t(mp1)) : std::span<char>();
}

// UM_PLACE: places the display and the scroll bar beside it in their parent, together in
// `area` (lower-left origin): the bar along the right edge, when the area is wide enough.
inline bool SendPlace(Window display, const Rect &area) {
    return SendMsg(display, UM_PLACE, ParamOf(&area)) != 0;
}
inline const Rect *PlaceAreaOf(MsgParam mp1) {
    return ParamAs<const Rect>(mp1);
}

// UM_SETTHEME: the display's colours, light (dark text on white) or dark; it repaints.
inline bool SendSetTheme(Window display, bool dark) {
    return SendMsg(display, UM_SETTHEME, dark ? 1 : 0) != 0;
}
inline bool DarkThemeOf(MsgParam mp1) {
    return mp1 != 0;
}

// UM_QUERYFONT: the match (FontInfo::match) of the font the display draws its text in; 0 when
// it has none.
inline uint32_t SendQueryFont(Window display) {
    return uint32_t(SendMsg(display, UM_QUERYFONT));
}

// UM_TEXTLOOK: the preferences of the display's text (encoding, long lines, escape
// sequences, carriage returns) may have changed; the display lays its lines out afresh.
inline bool SendTextLook(Window display) {
    return SendMsg(display, UM_TEXTLOOK) != 0;
}

// UM_QUERYNEWEST: the newest line the display shows with text in it, without its line feed
// and its time stamp (the debugger's prompt while it waits); empty when there is none, or no
// display.
inline std::string SendQueryNewest(Window display) {
    std::string line;
    SendMsg(display, UM_QUERYNEWEST, ParamOf(&line));
    return line;
}
inline std::string *NewestLineOutOf(MsgParam mp1) {
    return ParamAs<std::string>(mp1);
}
