// The macro file search with the shipped macros' folder: it comes last, after the current
// directory and every directory of PATH, and never for a name that is a path of its own.
#include "macro/macro_search.h"

#include "platform/testing/test_devices.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch tree for one case: cwd/ (the current directory meanwhile), p1/ and p2/ (for PATH)
// and shipped/.
struct Tree {
    Tree() : root(MakeTestDir()), previous(fs::current_path()) {
        for (const char *d : {"cwd", "p1", "p2", "shipped"})
            fs::create_directory(fs::path(root) / d);
        fs::current_path(fs::path(root) / "cwd");
    }
    ~Tree() {
        fs::current_path(previous);
        RemoveTestDir(root);
    }
    // A macro file, or a directory when `relative` ends in "/".
    void Put(const std::string &relative) const {
        if (relative.back() == '/')
            fs::create_directories(fs::path(root) / relative);
        else
            std::ofstream(fs::path(root) / relative) << "say 'hello'\n";
    }
    std::string At(const std::string &relative) const { return root + "/" + relative; }
    std::string root;
    fs::path previous;
};

TEST(MacroSearch, TheShippedFolderIsSearchedLast) {
    struct Case {
        const char *what;
        std::vector<std::string> files; // relative to the scratch root
        std::string expect;             // the path found; "" for none
    };
    const Case cases[] = {
        {"only the shipped folder has it", {"shipped/walk.cmd"}, "@shipped/walk.cmd"},
        {"the current directory comes first", {"cwd/walk.cmd", "shipped/walk.cmd"}, "./walk.cmd"},
        {"each directory of PATH comes before it",
         {"p2/walk.rexx", "shipped/walk.cmd"},
         "@p2/walk.rexx"},
        {"in it the bare name before the extensions",
         {"shipped/walk.rexx", "shipped/walk"},
         "@shipped/walk"},
        {"a directory of that name does not count", {"shipped/walk.cmd/"}, ""},
        {"found nowhere", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        for (const std::string &f : c.files)
            tree.Put(f);
        const std::string expect =
            c.expect.rfind('@', 0) == 0 ? tree.At(c.expect.substr(1)) : c.expect;
        const std::string path = tree.At("p1") + ":" + tree.At("p2") + "/";
        EXPECT_EQ(FindMacroFile("walk", path.c_str(), tree.At("shipped")), expect);
        if (expect.find("/p2/") == std::string::npos) {
            EXPECT_EQ(FindMacroFile("walk", nullptr, tree.At("shipped")), expect)
                << "without PATH the shipped folder follows the current directory";
        }
    }
}

TEST(MacroSearch, APathOfItsOwnNeverReachesIt) {
    Tree tree;
    tree.Put("shipped/walk.cmd");
    tree.Put("shipped/inner.cmd");
    tree.Put("shipped/sub/inner.cmd");
    tree.Put("cwd/sub/");
    const char *names[] = {"sub/inner", "./walk", "./inner.cmd"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindMacroFile(name, "", tree.At("shipped")), "");
    }
    EXPECT_EQ(FindMacroFile("walk", "", tree.At("nonexistent")), "") << "a missing folder";
}

} // namespace
