// Backward search through the ring.
#include "display_fixture.h"

#include "display/search.h"
#include "tests/support/text_preferences.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

DataPtr Numbered() {
    DataPtr d = MakeDisplay(30);
    // slots 0..99; every tenth line holds the word ERROR, others noise
    for (int i = 0; i < 100; ++i)
        Append(d.get(), (i % 10 == 5 ? "ERROR at " : "fine ") + std::to_string(i) + "\n");
    return d;
}

TEST(Search, LowerCasePatternFindsUpperCaseLinesOlderEachTime) {
    DataPtr d = Numbered();
    char pattern[] = "error";
    EXPECT_TRUE(SearchStart(d.get(), pattern));
    EXPECT_STREQ(pattern, "ERROR") << "the caller's text is upper-cased in place";
    EXPECT_EQ(d->view.bottom, 95u);
    // The offset counts back from the newest line: 99 - 95 = 4.
    EXPECT_EQ(d->view.reviewOffset, 4u);
    EXPECT_EQ(d->view.reviewMode, 1u);
    // The values run 85, 75 and so on to 5, nine hits. Taking 10 from 5 wraps the unsigned counter
    // to a huge number that still passes >= 5, so the test against 100 is what ends the loop.
    for (uint32_t expect = 85; expect >= 5 && expect < 100; expect -= 10) {
        ASSERT_TRUE(SearchNext(d.get()));
        EXPECT_EQ(d->view.bottom, expect);
        EXPECT_EQ(d->view.reviewOffset, 99 - expect);
    }
    EXPECT_FALSE(SearchNext(d.get())) << "no wrap to the newest lines";
    EXPECT_EQ(d->view.bottom, 5u) << "the view stays";
    EXPECT_EQ(d->view.reviewOffset, 94u);
}

TEST(Search, TheLowestRowIsNeverExamined) {
    DataPtr d = Numbered();
    char pattern[] = "fine 99";
    // Slot 99 does hold this text, but it is the view's lowest row and the search begins on the
    // line above it.
    EXPECT_FALSE(SearchStart(d.get(), pattern));
    EXPECT_EQ(d->view.bottom, 99u);
    EXPECT_EQ(d->view.reviewMode, 0u);
    char older[] = "Fine 98";
    // The failed search left the view at slot 99, so this one begins at slot 98 and hits at once.
    EXPECT_TRUE(SearchStart(d.get(), older));
    EXPECT_EQ(d->view.bottom, 98u);
}

TEST(Search, NextBeforeAnySearchFindsNothing) {
    DataPtr d = Numbered();
    // No search text has been set on this new display, so the call fails without entering review
    // mode.
    EXPECT_FALSE(SearchNext(d.get()));
    EXPECT_EQ(d->view.reviewMode, 0u);
}

TEST(Search, NotFoundChangesNothing) {
    DataPtr d = Numbered();
    char pattern[] = "absent";
    EXPECT_FALSE(SearchStart(d.get(), pattern));
    EXPECT_EQ(d->view.bottom, d->ring.newest);
    EXPECT_EQ(d->view.reviewOffset, 0u);
    EXPECT_EQ(d->view.reviewMode, 0u);
    EXPECT_STREQ(d->search.text.get(), "ABSENT") << "kept for the next search";
}

// Lines that arrive in review mode are not counted by reviewOffset; the search then runs
// into the empty slots above the oldest line and ends there.
TEST(Search, EndsAtAnEmptySlot) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 10);
    // Set once slots 0 to 9 are filled, this holds the view at slot 9 while the next forty lines
    // go to slots 10 to 49.
    d->view.reviewMode = 1;
    AppendLines(d.get(), 40, "later");
    char pattern[] = "NOWHERE";
    EXPECT_FALSE(SearchStart(d.get(), pattern));
    EXPECT_EQ(d->view.bottom, 9u);
}

// In a full ring the search reaches the oldest line but never wraps round to the newest.
TEST(Search, FullRingStopsAtTheOldestLine) {
    DataPtr d = MakeDisplay(30);
    // Five lines more than the ring holds: line0 to line4 are overwritten, line5 is the oldest,
    // and line10244 lands in slot 10244 - 10240 = 4, right before it.
    AppendLines(d.get(), kRingSlots + 5);
    char newest[] = "line10244";
    EXPECT_FALSE(SearchStart(d.get(), newest));
    // The stored text includes its newline, and the pattern needs it: a bare "line5" would stop
    // much earlier, at line5999.
    char oldest[] = "line5\n";
    EXPECT_TRUE(SearchStart(d.get(), oldest));
    EXPECT_EQ(d->view.reviewOffset, kRingSlots - 1);
    EXPECT_EQ(d->view.bottom, SlotAfter(d->ring.newest));
}

TEST(Search, MatchesAnywhereInTheStoredText) {
    DataPtr d = MakeDisplay(30);
    Append(d.get(), "prefix \xe4 mixed CaSe\n");
    // Takes the lowest row, so that the line above it is one the search examines.
    Append(d.get(), "last\n");
    char pattern[] = "mixed case";
    EXPECT_TRUE(SearchStart(d.get(), pattern));
    EXPECT_EQ(d->view.bottom, 0u);
}

// One search in a fresh display. The kept text and the caller's text are separate fields because
// they can differ: a typed byte E9 is kept in UTF-8 as the two bytes of its letter, while the
// caller's buffer still holds the single byte.
struct CharSearchCase {
    const char *name;
    uint32_t encoding;
    std::vector<std::string> lines; // oldest first; a line "last\n" follows them
    std::string pattern;
    int found;         // the index of the line found, -1 for none
    std::string kept;  // the search text kept
    std::string shown; // the caller's text after the search
};

const std::vector<CharSearchCase> kCharSearchCases = {
    {"UTF-8: ASCII letters in either case, the rest as typed",
     ENCODING_UTF8,
     {"Gr\u00fc\u00dfe \u2014 \u2713 \u00b5s \u00b0C\n", "other\n"},
     "gr\u00fc\u00dfe",
     0,
     "GR\u00fc\u00dfE",
     "GR\u00fc\u00dfE"},
    {"UTF-8: a letter beyond ASCII keeps its case",
     ENCODING_UTF8,
     {"Gr\u00fc\u00dfe\n", "other\n"},
     "GR\u00dc\u00dfE",
     -1,
     "GR\u00dc\u00dfE",
     "GR\u00dc\u00dfE"},
    {"UTF-8: the ASCII letter after a sign in either case",
     ENCODING_UTF8,
     {"\u6f22\u5b57 \u2713 \u00b5s\n", "x\n"},
     "\u2713 \u00b5S",
     0,
     "\u2713 \u00b5S",
     "\u2713 \u00b5S"},
    {"UTF-8: a Greek capital is not the micro sign",
     ENCODING_UTF8,
     {"\u6f22\u5b57 \u2713 \u00b5s\n", "x\n"},
     "\u039cs",
     -1,
     "\u039cS",
     "\u039cS"},
    {"UTF-8: signs and wide characters found",
     ENCODING_UTF8,
     {"\u6f22\u5b57 \u2713 \u00b5s\n", "x\n"},
     "\u5b57 \u2713",
     0,
     "\u5b57 \u2713",
     "\u5b57 \u2713"},
    {"UTF-8: a byte that is no part of a character matches as its Latin-1 letter",
     ENCODING_UTF8,
     {"caf\xe9 au lait\n", "x\n"},
     "caf\u00e9",
     0,
     "CAF\u00e9",
     "CAF\u00e9"},
    {"UTF-8: so does a typed byte",
     ENCODING_UTF8,
     {"caf\u00e9\n", "x\n"},
     "caf\xe9",
     0,
     "CAF\u00e9",
     "CAF\xe9"},
    {"UTF-8: a broken byte shows as its Latin-1 letter",
     ENCODING_UTF8,
     {"\xc3x\n", "x\n"},
     "\u00c3X",
     0,
     "\u00c3X",
     "\u00c3X"},
    {"UTF-8: the first byte of a character is not that letter",
     ENCODING_UTF8,
     {"\u00e9x\n", "x\n"},
     "\u00c3",
     -1,
     "\u00c3",
     "\u00c3"},
    {"UTF-8: the newest of two matching lines",
     ENCODING_UTF8,
     {"\u2713 one\n", "\u2713 two\n", "x\n"},
     "\u2713",
     1,
     "\u2713",
     "\u2713"},
    {"Latin-1: byte for byte",
     ENCODING_LATIN1,
     {"Gr\xfc\xdf"
      "e\n",
      "x\n"},
     "gr\xfc",
     0,
     "GR\xfc",
     "GR\xfc"},
    {"Latin-1: a UTF-8 text is its bytes",
     ENCODING_LATIN1,
     {"Gr\u00fc\u00dfe\n", "x\n"},
     "gr\u00fc",
     0,
     "GR\u00fc",
     "GR\u00fc"},
    {"Latin-1: the bytes of a UTF-8 text do not match their character",
     ENCODING_LATIN1,
     {"Gr\xfc\xdf"
      "e\n",
      "x\n"},
     "gr\u00fc",
     -1,
     "GR\u00fc",
     "GR\u00fc"},
};

TEST(Search, TypedCharactersMatchTheCharactersShown) {
    for (const CharSearchCase &c : kCharSearchCases) {
        SCOPED_TRACE(c.name);
        testkit::UseTextChoices text({c.encoding});
        DataPtr d = MakeDisplayWith(TextPrefs{c.encoding}, 30);
        // The first line goes to slot 0, so an index in the table is also the slot expected in
        // view.bottom.
        for (const std::string &line : c.lines)
            Append(d.get(), line);
        Append(d.get(), "last\n");
        // The search writes into the text it is given, so it gets a copy and the table stays as it
        // is.
        std::string pattern = c.pattern;
        EXPECT_EQ(SearchStart(d.get(), pattern.data()), c.found >= 0);
        EXPECT_EQ(pattern, c.shown) << "upper-cased in place";
        // Fatal, because the next line reads through this pointer.
        ASSERT_TRUE(d->search.text);
        EXPECT_EQ(std::string(d->search.text.get()), c.kept);
        if (c.found >= 0) {
            EXPECT_EQ(d->view.bottom, uint32_t(c.found));
            EXPECT_EQ(d->view.reviewMode, 1u);
        } else {
            EXPECT_EQ(d->view.bottom, d->ring.newest) << "the view stays";
        }
    }
}

// The text is read as it was when it was set: a later change of the encoding does not turn a
// search for a character into one for its bytes.
TEST(Search, SearchAgainReadsAsTheSearchWasSet) {
    testkit::UseTextChoices text({ENCODING_UTF8});
    DataPtr d = MakeDisplayWith(TextPrefs{ENCODING_UTF8}, 30);
    // Both lines hold the lone byte E9, while the pattern below is the two-byte UTF-8 form, so
    // they match only when compared as characters.
    Append(d.get(), "caf\xe9 1\n");
    Append(d.get(), "caf\xe9 2\n");
    Append(d.get(), "last\n");
    char pattern[] = "caf\u00e9";
    ASSERT_TRUE(SearchStart(d.get(), pattern));
    EXPECT_EQ(d->view.bottom, 1u);
    // Read as Latin-1, the pattern would be the bytes C3 A9, which do not occur in slot 0; the hit
    // below shows that the earlier reading still holds.
    g_preferences.encoding = ENCODING_LATIN1;
    ASSERT_TRUE(SearchNext(d.get()));
    EXPECT_EQ(d->view.bottom, 0u);
}

} // namespace
