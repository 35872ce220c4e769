// The ring with the text as the defaults take it: carriage returns that overwrite the newest
// line, backspaces over UTF-8 characters, each line's colours beside its bytes and its time
// stamp, which neither reaches.
#include "display_fixture.h"

#include "core/display_messages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Red and Bold differ from each other and from a default TextAttr, so an expected run shows which
// piece or change gave a byte its look.
TextAttr Red() {
    TextAttr a;
    a.fg = 1;
    a.fgKind = COLOR_KIND_PALETTE;
    return a;
}
TextAttr Bold() {
    TextAttr a;
    a.flags = ATTR_BOLD;
    return a;
}

// Fifteen bytes, with the blank that ends the stamp. The tests pass LINE_STAMP_BYTES as the
// stamp's length, so the two must agree, or the text would not begin where a carriage return goes
// back to.
const std::string kStamp = "[09:25:24.169] ";

struct TextCase {
    const char *name;
    // With kTextDefaults a carriage return moves the cursor and a backspace at the end takes a
    // whole UTF-8 character; with kLinesAsBytes the return is stored and a backspace takes one
    // byte.
    TextPrefs prefs;
    // Each piece is appended by a call of its own, so the cursor and a half-received character
    // have to survive from one to the next.
    std::vector<std::string> pieces;
    std::vector<std::string> lines; // oldest first
};

// Inside a line a backspace only moves the cursor: "abcdef\r" then "xy\b\bz" goes to column 2,
// back to 0, and z replaces x, giving "zycdef". Overwriting goes by columns, not bytes: the
// three-byte character in "\xE4\xB8\xADx" fills two columns, so writing a over it leaves a blank
// before the x. An incomplete character loses just its last byte to a backspace, as "a\xE2\x9C\b"
// shows.
const TextCase kTextCases[] = {
    {"a progress line, a read each",
     kTextDefaults,
     {"progress 10%\r", "progress 50%\r", "progress 100%\n"},
     {"progress 100%\n"}},
    {"a progress line in one read",
     kTextDefaults,
     {"progress 10%\rprogress 50%\rprogress 100%\n"},
     {"progress 100%\n"}},
    {"what is not overwritten stays", kTextDefaults, {"abcdef\rxy\n"}, {"xycdef\n"}},
    {"the return and the rest in other reads",
     kTextDefaults,
     {"abcdef\r", "x", "y", "\n"},
     {"xycdef\n"}},
    {"a return before the line feed leaves the line",
     kTextDefaults,
     {"abc\r\n", "abc\r", "\n"},
     {"abc\n", "abc\n"}},
    {"writing on past the end appends", kTextDefaults, {"ab\rabcdef\n"}, {"abcdef\n"}},
    {"a wide character half overwritten leaves a blank",
     kTextDefaults,
     {"\xE4\xB8\xADx\ra\n"},
     {"a x\n"}},
    {"a character cut by the reads is written whole",
     kTextDefaults,
     {"abcd\r\xC3", "\xBC\n"},
     {"\xC3\xBC"
      "bcd\n"}},
    {"a backspace inside the line moves the cursor back",
     kTextDefaults,
     {"abcdef\r", "xy\b\bz\n"},
     {"zycdef\n"}},
    {"a backspace at the end removes a UTF-8 character",
     kTextDefaults,
     {"Gr\xC3\xBC\b\n", "\xE4\xB8\xAD\b\b\n", "a\xE2\x9C\b\n"},
     {"Gr\n", "\n", "a\xE2\n"}},
    {"Latin-1 takes a byte a backspace", kLinesAsBytes, {"Gr\xC3\xBC\b\n"}, {"Gr\xC3\n"}},
    {"a carriage return is a byte when it is dropped", kLinesAsBytes, {"ab\rc\n"}, {"ab\rc\n"}},
    {"a line after an overwritten one",
     kTextDefaults,
     {"50%\r", "99%\r", "done\n", "next\n"},
     {"done\n", "next\n"}},
};

TEST(RingText, CarriageReturnsAndBackspaces) {
    for (const TextCase &c : kTextCases) {
        SCOPED_TRACE(c.name);
        DataPtr d = MakeDisplayWith(c.prefs);
        for (const std::string &p : c.pieces)
            AppendPiece(d.get(), p);
        EXPECT_EQ(RingLines(d.get()), c.lines);
        // Every case ends with a line feed, which closes the line even while the cursor stands
        // inside it and keeps the text to the right.
        EXPECT_FALSE(d->ring.editing) << "every line ended";
    }
}

// The stamp begins the line: a carriage return goes back to the text after it, a backspace
// stops at it, and its bytes keep the plain attribute.
TEST(RingText, TheTimeStampIsNoPartOfTheLinesText) {
    DataPtr d = MakeDisplayWith(kTextDefaults);
    const PieceLook stamped{Red(), {}, LINE_STAMP_BYTES};
    AppendLookedPiece(d.get(), kStamp + "abcdef\r", stamped);
    // The return put the cursor on a. Here xy replaces ab, two backspaces go back to the start of
    // the text, the other three stop there, and q replaces x. The c two bytes into the text is
    // untouched and so still red.
    AppendPiece(d.get(), "xy\b\b\b\b\bq\n");
    EXPECT_EQ(Slot(d.get(), d->ring.newest), kStamp + "qycdef\n");
    EXPECT_EQ(d->ring.stampLength[d->ring.newest], LINE_STAMP_BYTES);
    EXPECT_EQ(AttrAt(d->ring.runs[d->ring.newest], 0), TextAttr{}) << "the stamp is plain";
    EXPECT_EQ(AttrAt(d->ring.runs[d->ring.newest], LINE_STAMP_BYTES + 2), Red());

    AppendLookedPiece(d.get(), kStamp + "x\b\b\b\n", PieceLook{{}, {}, LINE_STAMP_BYTES});
    EXPECT_EQ(Slot(d.get(), d->ring.newest), kStamp + "\n") << "the backspaces stop at it";
    AppendLookedPiece(d.get(), kStamp + "(initramfs) ", PieceLook{{}, {}, LINE_STAMP_BYTES});
    EXPECT_EQ(NewestShownText(d->ring), "(initramfs) ") << "the prompt hint has no stamp";
}

struct RunsCase {
    const char *name;
    std::vector<std::pair<std::string, PieceLook>> pieces;
    std::string line;
    // Each run holds from its offset to the next one's; an empty list means the whole line is
    // plain.
    AttrRuns runs;
};

TEST(RingText, EachLineKeepsItsColoursBesideItsBytes) {
    // Offsets count from the piece's first byte. A change at 3 in the three-byte "abc" lies at its
    // end and colours nothing, so that line has no runs once the bold "de" is removed.
    static const AttrChange toRed[] = {{3, Red()}}, toPlain[] = {{2, TextAttr{}}};
    const RunsCase cases[] = {
        {"plain text has no runs", {{"plain\n", PieceLook{}}}, "plain\n", {}},
        {"a change inside a piece",
         {{"ok ERROR\n", PieceLook{{}, toRed, 0}}},
         "ok ERROR\n",
         {{0, TextAttr{}}, {3, Red()}}},
        {"a coloured line continued plain",
         {{"ERR", PieceLook{Red(), {}, 0}}, {"OR\n", PieceLook{}}},
         "ERROR\n",
         {{0, Red()}, {3, TextAttr{}}}},
        {"a backspace takes the colour with the byte",
         {{"abc", PieceLook{{}, toRed, 0}}, {"de\b\b", PieceLook{Bold(), {}, 0}}},
         "abc",
         {}},
        {"an overwrite takes the colour of what is written",
         {{"abcdef\r", PieceLook{}}, {"XYz", PieceLook{Red(), toPlain, 0}}},
         "XYzdef",
         {{0, Red()}, {2, TextAttr{}}}},
    };
    for (const RunsCase &c : cases) {
        SCOPED_TRACE(c.name);
        DataPtr d = MakeDisplayWith(kTextDefaults);
        for (const auto &[text, look] : c.pieces)
            AppendLookedPiece(d.get(), text, look);
        EXPECT_EQ(Slot(d.get(), d->ring.newest), c.line);
        EXPECT_EQ(d->ring.runs[d->ring.newest], c.runs);
        EXPECT_TRUE(RunsValid(d->ring.runs[d->ring.newest], c.line.size()));
    }
}

// A batch's colours and stamps are given to its pieces by their offsets into the batch.
TEST(RingText, ABatchGivesEachPieceItsColoursAndStamp) {
    DataPtr d = MakeDisplayWith(kTextDefaults);
    AppendBatch batch;
    batch.add("one\n");
    batch.add(kStamp + "two red\n");
    batch.add("three");
    batch.startAttr = Red();
    // Offsets count through the whole batch, stamps included: "one\n" takes 0 to 3, the second
    // piece starts at 4 and its "red" at 4 + 15 + 4 = 23, the third piece starts at 27 and turns
    // bold at 30. A look lasts across pieces until the next change, so "three" begins red.
    batch.changes = {{2, TextAttr{}},
                     {uint32_t(4 + kStamp.size() + 4), Red()},
                     {uint32_t(4 + kStamp.size() + 8 + 3), Bold()}};
    // Holds indexes of pieces, not offsets; piece 1 already carries the stamp in its own bytes.
    batch.stamped = {1};
    AppendBatchPieces(d.get(), batch);
    const uint32_t n = d->ring.newest;
    EXPECT_EQ(RingLines(d.get()),
              (std::vector<std::string>{"one\n", kStamp + "two red\n", "three"}));
    EXPECT_EQ(d->ring.runs[SlotMinus(n, 2)], (AttrRuns{{0, Red()}, {2, TextAttr{}}}));
    EXPECT_EQ(d->ring.stampLength[SlotMinus(n, 1)], LINE_STAMP_BYTES);
    EXPECT_EQ(d->ring.runs[SlotMinus(n, 1)],
              (AttrRuns{{0, TextAttr{}}, {uint32_t(kStamp.size() + 4), Red()}}));
    EXPECT_EQ(d->ring.runs[n], (AttrRuns{{0, Red()}, {3, Bold()}}));
    EXPECT_EQ(d->ring.stampLength[n], 0u);
}

// Whatever a line was, a change of it gives its slot a new change number, which is what the
// view's count of its rows is kept by.
TEST(RingText, EveryChangeOfALineRenumbersItsSlot) {
    DataPtr d = MakeDisplayWith(kTextDefaults);
    uint32_t last = d->ring.changed[d->ring.newest];
    // The "\b" follows an overwrite, so it moves the cursor and alters no byte, yet a new number
    // is still expected. "next" starts another line, so its slot is compared with the number of
    // the slot before.
    for (const char *piece : {"a", "b\r", "c", "\b", "\n", "next"}) {
        SCOPED_TRACE(piece);
        AppendPiece(d.get(), piece);
        EXPECT_NE(d->ring.changed[d->ring.newest], last);
        EXPECT_NE(d->ring.changed[d->ring.newest], 0u);
        last = d->ring.changed[d->ring.newest];
    }
}

} // namespace
