// Several appended texts handed to the display in one post, each handled as UM_APPENDTEXT.
#pragma once

#include <vector>

struct AppendBatch {
    std::vector<char *> pieces; // malloc'd strings; the display frees each, then the batch
};
