// Text and number helpers shared by the settings dialogs.
#include "core/dialog_text.h"

#include <charconv>
#include <cstring>

std::string_view FixedText(const char *array, size_t size) {
    // An array filled to its last byte has no NUL; the search stops at `size` and the whole array
    // is the text.
    const void *nul = std::memchr(array, 0, size);
    return std::string_view(array, nul ? size_t(static_cast<const char *>(nul) - array) : size);
}

void StoreText(char *array, size_t size, std::string_view text) {
    if (size == 0)
        return;
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // memmove allows `text` to lie inside `array`. With size 4, "hello" is stored as "hel".
    std::memmove(array, text.data(), n);
    array[n] = '\0';
}

bool ParseWholeNumber(std::string_view text, int32_t *value) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    int32_t v = 0;
    // from_chars accepts no plus sign, hence the strip above. Overflow or trailing characters fail
    // and leave *value untouched.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    *value = v;
    return true;
}
