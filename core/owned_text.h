// OwnedText: a string on the C heap with one owner, as text travels to the display and as the
// display keeps it (its ring, its search text, its clipboard block).
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

struct FreeText {
    void operator()(char *p) const { std::free(p); }
};
using OwnedText = std::unique_ptr<char, FreeText>;

// A heap copy of `text` with a terminating zero (a zero byte inside ends what the display
// sees of it); null when memory ran out.
inline OwnedText CopyText(std::string_view text) {
    OwnedText copy(static_cast<char *>(std::malloc(text.size() + 1)));
    if (!copy)
        return copy;
    if (!text.empty())
        std::memcpy(copy.get(), text.data(), text.size());
    copy.get()[text.size()] = '\0';
    return copy;
}
