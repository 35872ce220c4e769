// The preferences beside the record: the table, the stored "name=value" lines with what a
// reader keeps, refuses and passes over, and their place in ZELVON.INI at start-up and save.
#include "settings/preferences.h"

#include "app/engine_requests.h"
#include "core/engine_messages.h"
#include "platform/os/profile_store.h"
#include "settings/preferences_dialog.h"
#include "settings/profile_load.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settingstest;

// The stored lines of the preferences after the dump dialect, at their defaults.
constexpr const char *kOthers = "reopenLink=on\ntimestamps=off\nescapeSequences=color\n"
                                "encoding=utf-8\nlongLines=wrap\ncarriageReturn=overwrite\n"
                                "statusLine=on\ntheme=light\n";

class PreferencesStore : public ::testing::Test {
  protected:
    void SetUp() override { ResetPreferences(); }
    void TearDown() override {
        CloseProfile();
        ResetPreferences();
    }
    static std::string Dialect() { return PreferenceValue(*FindPreference("dumpDialect")); }
    LiveRecordGuard live_;
};

TEST_F(PreferencesStore, TheTableNamesEveryDialect) {
    const Preference *p = FindPreference("dumpDialect");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(FindPreference("dumpdialect"), nullptr) << "names match exactly";
    ASSERT_EQ(p->choices.size(), size_t(DIALECT_COUNT));
    const char *values[] = {"classic", "kdb", "kdb-md", "qemu-xp", "qemu-x", "gdb", "u-boot"};
    for (uint32_t i = 0; i < DIALECT_COUNT; ++i)
        EXPECT_EQ(FindPreferenceChoice(*p, values[i]), int32_t(i)) << values[i];
    EXPECT_EQ(FindPreferenceChoice(*p, "Classic"), -1);
    EXPECT_EQ(Dialect(), "classic");
    EXPECT_FALSE(SetPreference(*p, "vax"));
    EXPECT_EQ(Dialect(), "classic");
}

// The link's and the received text's choices: their stored values, their defaults (the link is
// reopened, no times, colours shown and other escape sequences taken out, UTF-8, long lines
// wrapped, a carriage return going back to the line's start) and the words that set them.
TEST_F(PreferencesStore, TheLinkAndTextChoicesHaveTheirValuesAndDefaults) {
    struct Case {
        const char *name;
        std::vector<std::string> values;
        std::atomic<uint32_t> Preferences::*field;
        uint32_t defaultIndex;
    };
    const Case cases[] = {
        {"reopenLink", {"on", "off"}, &Preferences::reopenLink, REOPEN_ON},
        {"timestamps", {"off", "on"}, &Preferences::timestamps, TIMES_OFF},
        {"escapeSequences",
         {"color", "remove", "raw"},
         &Preferences::escapeSequences,
         ESCAPES_COLOR},
        {"encoding", {"utf-8", "latin-1"}, &Preferences::encoding, ENCODING_UTF8},
        {"longLines", {"wrap", "cut"}, &Preferences::longLines, LONG_LINES_WRAP},
        {"carriageReturn", {"overwrite", "drop"}, &Preferences::carriageReturn, CR_OVERWRITE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Preference *p = FindPreference(c.name);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->choices.size(), c.values.size());
        EXPECT_EQ((g_preferences.*c.field).load(), c.defaultIndex);
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_TRUE(SetPreference(*p, c.values[i]));
            EXPECT_EQ((g_preferences.*c.field).load(), i);
            EXPECT_EQ(PreferenceValue(*p), c.values[i]);
        }
        EXPECT_FALSE(SetPreference(*p, "yes"));
        ResetPreferences();
        ParsePreferences(std::string(c.name) + "=" + c.values[1] + "\n");
        EXPECT_EQ((g_preferences.*c.field).load(), 1u);
        ResetPreferences();
    }
}

TEST_F(PreferencesStore, StoredLinesAreReadAsTheySay) {
    struct Case {
        const char *stored;
        const char *dialect;
        const char *written; // FormatPreferences afterwards, before the other preferences' lines
    };
    const Case cases[] = {
        {"dumpDialect=gdb\n", "gdb", "dumpDialect=gdb\n"},
        {"  dumpDialect = kdb-md \r\n", "kdb-md", "dumpDialect=kdb-md\n"},
        {"dumpDialect=gdb", "gdb", "dumpDialect=gdb\n"},
        {"\n\ndumpDialect=u-boot\n\n", "u-boot", "dumpDialect=u-boot\n"},
        // A value this program does not know leaves the default; it is not written back.
        {"dumpDialect=vax\n", "classic", "dumpDialect=classic\n"},
        {"dumpDialect=\n", "classic", "dumpDialect=classic\n"},
        // Settings of a newer program are kept and written back as they were.
        {"fontColour=blue\ndumpDialect=qemu-x\nwrapLines\n", "qemu-x",
         "dumpDialect=qemu-x\nfontColour=blue\nwrapLines\n"},
        // The last of two lines of one name counts.
        {"dumpDialect=kdb\ndumpDialect=gdb\n", "gdb", "dumpDialect=gdb\n"},
        {"", "classic", "dumpDialect=classic\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ResetPreferences();
        ParsePreferences(c.stored);
        EXPECT_EQ(Dialect(), c.dialect);
        EXPECT_EQ(FormatPreferences(),
                  std::string(c.written).insert(std::string(c.written).find('\n') + 1, kOthers));
    }
    // A line holding a NUL is not kept (it would end the stored text).
    ResetPreferences();
    ParsePreferences(std::string_view("dumpDialect=gdb\nbad\0line\n", 25));
    EXPECT_EQ(FormatPreferences(), "dumpDialect=gdb\n" + std::string(kOthers));
}

TEST_F(PreferencesStore, StartUpReadsThemAndTheSaveWritesThemBesideTheRecord) {
    ScratchDir dir;
    CurrentDir cwd(dir.path());
    {
        ProfileHandle p = ProfileOpen("ZELVON.INI");
        const std::string text = "dumpDialect=kdb\nlater=1\n";
        ASSERT_TRUE(
            ProfileWrite(p.get(), "Zelvon", "Preferences", text.data(), uint32_t(text.size())));
    }
    // No record stored: the preferences are read all the same.
    LoadProfileAtStartup(Placement(10, 10, 600, 400), 1920, 1080);
    EXPECT_EQ(Dialect(), "kdb");
    g_preferences.dumpDialect = DIALECT_UBOOT;
    ServeRequest(UM_SAVESETTINGS, 0, 0);
    CloseProfile();
    ProfileHandle p = ProfileOpen("ZELVON.INI");
    char text[256] = {};
    const std::string want = "dumpDialect=u-boot\n" + std::string(kOthers) + "later=1\n";
    EXPECT_EQ(ProfileRead(p.get(), "Zelvon", "Preferences", text, sizeof text - 1), want.size());
    EXPECT_EQ(text, want);
    uint32_t size = 0;
    EXPECT_TRUE(ProfileQuerySize(p.get(), "Zelvon", "UserProfileStruct", &size));
    EXPECT_EQ(size, PROFILE_RECORD_SIZE) << "the record is unchanged in size";
    // Starting again without ZELVON.INI gives the defaults.
    p.reset();
    fs::remove("ZELVON.INI");
    LoadProfileAtStartup(Placement(10, 10, 600, 400), 1920, 1080);
    EXPECT_EQ(Dialect(), "classic");
    EXPECT_EQ(FormatPreferences(), "dumpDialect=classic\n" + std::string(kOthers));
}

TEST_F(PreferencesStore, AValueTooLongToBeOursIsNotRead) {
    ScratchDir dir;
    CurrentDir cwd(dir.path());
    std::string text = "dumpDialect=gdb\n" + std::string(PREFERENCES_VALUE_MAX, 'x');
    {
        ProfileHandle p = ProfileOpen("ZELVON.INI");
        ASSERT_TRUE(
            ProfileWrite(p.get(), "Zelvon", "Preferences", text.data(), uint32_t(text.size())));
    }
    ProfileHandle p = ProfileOpen("ZELVON.INI");
    EXPECT_FALSE(ReadStoredPreferences(p.get()));
    EXPECT_EQ(Dialect(), "classic");
}

// A value at the largest size read, of one known line and a newer program's lines, is taken;
// the save adds the other known lines, so it must drop kept lines (the oldest) to stay within
// the limit, and what it wrote is read back whole at the next start.
TEST_F(PreferencesStore, AValueAtTheLimitIsReadBackAfterTheSave) {
    ScratchDir dir;
    CurrentDir cwd(dir.path());
    std::string text = "dumpDialect=gdb\n";
    std::vector<std::string> kept;
    for (int i = 0; text.size() < PREFERENCES_VALUE_MAX - 40; ++i) {
        kept.push_back("newer" + std::to_string(i) + "=" + std::string(20, 'a' + i % 26));
        text += kept.back() + "\n";
    }
    kept.push_back("last=" + std::string(PREFERENCES_VALUE_MAX - text.size() - 6, 'z'));
    text += kept.back() + "\n";
    ASSERT_EQ(text.size(), PREFERENCES_VALUE_MAX);
    {
        ProfileHandle p = ProfileOpen("ZELVON.INI");
        ASSERT_TRUE(
            ProfileWrite(p.get(), "Zelvon", "Preferences", text.data(), uint32_t(text.size())));
    }
    LoadProfileAtStartup(Placement(10, 10, 600, 400), 1920, 1080);
    ASSERT_EQ(Dialect(), "gdb") << "the value at the limit is taken";
    g_preferences.reopenLink = REOPEN_OFF;
    HandleSaveSettings(0, 0);
    const size_t dropped = TakePreferenceLinesDropped();
    CloseProfile();
    uint32_t size = 0;
    {
        ProfileHandle p = ProfileOpen("ZELVON.INI");
        ASSERT_TRUE(ProfileQuerySize(p.get(), "Zelvon", "Preferences", &size));
    }
    EXPECT_LE(size, PREFERENCES_VALUE_MAX) << "what is written is read back";
    ASSERT_GE(dropped, 1u) << "the save counts what it dropped";
    ASSERT_LT(dropped, kept.size());
    EXPECT_GT(size + kept[dropped - 1].size() + 1, PREFERENCES_VALUE_MAX)
        << "no more lines were dropped than needed";

    ResetPreferences();
    LoadProfileAtStartup(Placement(10, 10, 600, 400), 1920, 1080);
    EXPECT_EQ(Dialect(), "gdb");
    EXPECT_EQ(g_preferences.reopenLink.load(), REOPEN_OFF);
    const std::string &back = g_preferences.kept;
    for (size_t i = 0; i < dropped; ++i)
        EXPECT_EQ(back.find(kept[i] + "\n"), std::string::npos) << "the oldest went first";
    EXPECT_EQ(back.rfind(kept[dropped] + "\n", 0), 0u) << "the rest are kept in their order";
    EXPECT_TRUE(back.ends_with(kept.back() + "\n")) << "the newest is kept";

    // A second save drops nothing more and says nothing.
    HandleSaveSettings(0, 0);
    EXPECT_EQ(TakePreferenceLinesDropped(), 0u);
    CloseProfile();
    ProfileHandle p = ProfileOpen("ZELVON.INI");
    uint32_t again = 0;
    ASSERT_TRUE(ProfileQuerySize(p.get(), "Zelvon", "Preferences", &again));
    EXPECT_EQ(again, size);
}

TEST(PreferencesLimit, OnlyKeptLinesAreDroppedAndOnlyWhenNeeded) {
    struct Case {
        std::string kept;
        size_t dropped;
        std::string left;
    };
    ResetPreferences();
    const size_t own = FormatPreferences().size();
    const size_t room = PREFERENCES_VALUE_MAX - own;
    const std::string a(room / 2, 'a'), b(room / 2, 'b');
    const Case cases[] = {
        {"", 0, ""},
        {"x=1\n", 0, "x=1\n"},
        {std::string(room - 1, 'k') + "\n", 0, std::string(room - 1, 'k') + "\n"},
        {std::string(room, 'k') + "\n", 1, ""},
        {"x=" + a + "\ny=" + b + "\n", 1, "y=" + b + "\n"},
        {"old=1\nx=" + a + "\ny=" + b + "\n", 2, "y=" + b + "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kept.size());
        ResetPreferences();
        g_preferences.kept = c.kept;
        EXPECT_EQ(FitPreferencesToLimit(), c.dropped);
        EXPECT_EQ(g_preferences.kept, c.left);
        EXPECT_LE(FormatPreferences().size(), PREFERENCES_VALUE_MAX);
    }
    ResetPreferences();
}

TEST(PreferencesHint, ThePromptOnlyNamesADebugger) {
    struct Case {
        const char *prompt;
        const char *hint;
    };
    const Case cases[] = {
        {"[0]kdb> ", "The prompt seen last is \"[0]kdb>\", as kdb prompts. Only the dialect "
                     "chosen above counts."},
        {"(qemu) ", "The prompt seen last is \"(qemu)\", as the QEMU monitor prompts. Only the "
                    "dialect chosen above counts."},
        {"(gdb) ", "The prompt seen last is \"(gdb)\", as gdb prompts. Only the dialect chosen "
                   "above counts."},
        {"=> ", "The prompt seen last is \"=>\", as U-Boot prompts. Only the dialect chosen "
                "above counts."},
        {"##", "The prompt seen last is \"##\", as the classic debugger prompts. Only the "
               "dialect chosen above counts."},
        {"$ ", "The prompt seen last is \"$\", like no debugger known here."},
        {"", "No prompt seen yet."},
        {"   \n", "No prompt seen yet."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prompt);
        EXPECT_EQ(DialectHint(c.prompt), c.hint);
    }
    // A long line is shown cut.
    EXPECT_EQ(DialectHint(std::string(100, 'z')).size(),
              std::string("The prompt seen last is \"\", like no debugger known here.").size() +
                  40);
}

// In UTF-8 the cut falls before a character it would split; in Latin-1 a byte is a character.
TEST(PreferencesHint, ALongPromptIsCutOnAWholeCharacter) {
    const std::string prompt = std::string(39, 'z') + "\u00fc> ";
    const std::string before = "The prompt seen last is \"",
                      after = "\", like no debugger known here.";
    struct Case {
        uint32_t encoding;
        std::string shown;
    };
    const Case cases[] = {{ENCODING_UTF8, std::string(39, 'z')},
                          {ENCODING_LATIN1, std::string(39, 'z') + "\xc3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoding);
        g_preferences.encoding = c.encoding;
        EXPECT_EQ(DialectHint(prompt), before + c.shown + after);
    }
    g_preferences.encoding = ENCODING_UTF8;
}

} // namespace
