// The load of UM_PARSEHEADERS: the whole rebuild of the tables holds the layout lock, so the
// struct list dialog never reads a table that is being emptied or refilled.
#include "structs/layout_loading.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "platform/os/fault_guard.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"
#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/layout_model.h"
#include "structs/listing_reader.h"
#include "structs/struct_list.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

static std::atomic<bool> g_lastLoadFailed{false};

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

// The make output file's name: a stored field need not hold its terminator.
static void output_file_name(char *name, size_t size) {
    const void *nul = std::memchr(g_profile.makeOutputFile, 0, sizeof g_profile.makeOutputFile);
    const size_t n = nul ? size_t(static_cast<const char *>(nul) - g_profile.makeOutputFile)
                         : sizeof g_profile.makeOutputFile;
    const size_t take = n < size - 1 ? n : size - 1;
    std::memcpy(name, g_profile.makeOutputFile, take);
    name[take] = '\0';
}

static int rebuild(std::FILE *file) {
    std::unique_lock lock(g_layoutLock);
    int result = 0;
    // The reset and the keyword seeding allocate too; a failure there is a failed load.
    RunGuarded([&] {
        if (g_profile.structFlags & USE_LISTING_PARSER) {
            hReset();
            result = ReadListing(file);
        } else {
            hLoadKeywords();
            result = ParseHeaderFile(file);
        }
    });
    return result;
}

uint32_t LoadLayouts() {
    char name[sizeof g_profile.makeOutputFile + 1];
    output_file_name(name, sizeof name);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name, "r"));
    if (!file) {
        g_lastLoadFailed = true;
        return 0; // tables and list stay as they are
    }
    const int result = rebuild(file.get());
    file.reset();
    g_lastLoadFailed = result == 0;
    if (result) {
        SendMsg(g_app.engine, UM_FILLSTRUCTLIST, g_app.engine);
        return 1;
    }
    ClearStructList();
    if (!g_app.startupComplete) {
        // The alert says structure formatting is disabled; the menu says so too.
        EnableMenuItem(g_app.frame, CMD_STRUCT_LIST, false);
        PostMsg(g_app.engine, UM_PARSEERROR);
    }
    return 0;
}

RequestAnswer HandleParseHeaders(Window, MsgParam) {
    return AnswerNow(LoadLayouts());
}

bool LastParseError(int *line, char *file, size_t size) {
    *line = g_lineCounter.load();
    if (size)
        output_file_name(file, size);
    return g_lastLoadFailed.load();
}
