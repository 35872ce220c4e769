// Text and number helpers shared by the dialogs of every subsystem: fixed arrays and control texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The text of a fixed character array, up to its terminator or its end (a stored array from
// an edited profile need not hold a terminator).
std::string_view FixedText(const char *array, size_t size);
template <size_t N> std::string_view FixedText(const char (&array)[N]) {
    return FixedText(array, N);
}

// Copies at most size - 1 characters of `text` and a terminator into the array; the bytes
// behind the terminator are left as they were.
void StoreText(char *array, size_t size, std::string_view text);
template <size_t N> void StoreText(char (&array)[N], std::string_view text) {
    StoreText(array, N, text);
}

// A whole decimal number, optionally signed, that fits in 32 bits; false for anything else
// (the empty text, blanks, trailing characters).
bool ParseWholeNumber(std::string_view text, int32_t *value);

// Calls fn for each blank-separated word of `list` (runs of blanks count as one).
template <typename Fn> void ForEachWord(std::string_view list, Fn fn) {
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && list[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < list.size() && list[i] != ' ')
            ++i;
        if (i > start)
            fn(list.substr(start, i - start));
    }
}
