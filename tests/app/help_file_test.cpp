// Where the program finds ZELVON.HLP: the current directory, DPATH, the installed data
// directory, and for a program run from its build tree the source tree's copy.
#include "app/zelvon_main.h"

#include "platform/testing/test_devices.h"
#include "platform/ui/desktop.h"
#include "resources/help_ids.h"
#include "resources/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// A scratch current directory and DPATH for one case; both restored afterwards.
struct Place {
    Place() : dir(MakeTestDir()), previous(fs::current_path()) {
        const char *d = std::getenv("DPATH");
        hadDpath = d != nullptr;
        if (hadDpath)
            dpath = d;
        fs::create_directories(fs::path(dir) / "cwd");
        fs::create_directories(fs::path(dir) / "onpath");
        fs::current_path(fs::path(dir) / "cwd");
    }
    ~Place() {
        fs::current_path(previous);
        if (hadDpath)
            setenv("DPATH", dpath.c_str(), 1);
        else
            unsetenv("DPATH");
        RemoveTestDir(dir);
    }
    std::string dir;
    fs::path previous;
    bool hadDpath = false;
    std::string dpath;
};

void Touch(const fs::path &p) {
    std::ofstream(p) << "<html></html>\n";
}
} // namespace

TEST(HelpFile, SearchOrderEndsWithTheSourceTreesCopy) {
    const std::string source = std::string(ZELVON_SOURCE_DIR) + "/resources/ZELVON.HLP";
    ASSERT_TRUE(FileExists(source));
    ASSERT_FALSE(FileExists(InstalledDataDir() + "/ZELVON.HLP")) << "installed copy present";
    struct Case {
        const char *what;
        bool inCwd, onDpath;
        const char *dpath; // with "@" standing for the scratch folder on DPATH
        std::string expect;
    };
    const Case cases[] = {
        {"current directory first", true, true, "@", "ZELVON.HLP"},
        {"then DPATH", false, true, "/nonexistent:@", "@/ZELVON.HLP"},
        {"empty DPATH items are skipped", false, true, "::@:", "@/ZELVON.HLP"},
        {"then the source tree of this build", false, false, "/nonexistent", source},
        {"also without DPATH", false, false, nullptr, source},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Place place;
        const std::string onpath = place.dir + "/onpath";
        if (c.inCwd)
            Touch("ZELVON.HLP");
        if (c.onDpath)
            Touch(onpath + "/ZELVON.HLP");
        auto expand = [&](std::string s) {
            for (size_t at; (at = s.find('@')) != std::string::npos;)
                s.replace(at, 1, onpath);
            return s;
        };
        if (c.dpath)
            setenv("DPATH", expand(c.dpath).c_str(), 1);
        else
            unsetenv("DPATH");
        EXPECT_EQ(FindHelpFile("ZELVON.HLP"), expand(c.expect));
    }
}

TEST(HelpFile, ANameFoundNowhereIsKeptBare) {
    Place place;
    unsetenv("DPATH");
    EXPECT_EQ(FindHelpFile("NOSUCH.HLP"), "NOSUCH.HLP");
}

// F1 and a dialog's Help button scroll the help window to "panel-N": a panel the file lacks
// would leave the user at whatever the window showed before.
TEST(HelpFile, EveryDialogsPanelAndTheMainOneStandInTheFile) {
    std::ifstream in(std::string(ZELVON_SOURCE_DIR) + "/resources/ZELVON.HLP");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string help = text.str();
    auto has_panel = [&](uint32_t panel) {
        return help.find("name=\"panel-" + std::to_string(panel) + "\"") != std::string::npos;
    };
    EXPECT_TRUE(has_panel(HELP_MAIN));
    int dialogs = 0;
    for (uint32_t id = 1; id < 1024; ++id) {
        const DialogTemplate *t = FindDialogTemplate(id);
        if (!t || t->helpPanel == 0)
            continue;
        ++dialogs;
        EXPECT_TRUE(has_panel(t->helpPanel)) << "dialog " << id << ", panel " << t->helpPanel;
    }
    EXPECT_GE(dialogs, 6) << "the dialogs with a Help button were not found";
}
