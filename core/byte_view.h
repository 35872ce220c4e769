// Text seen as the unsigned bytes it is made of: hashing, decoding and reading walk bytes
// 0-255, while the text travels as char.
#pragma once

inline const unsigned char *AsBytes(const char *text) {
    return static_cast<const unsigned char *>(static_cast<const void *>(text));
}
inline const char *AsChars(const void *bytes) {
    return static_cast<const char *>(bytes);
}
inline char *AsChars(void *bytes) {
    return static_cast<char *>(bytes);
}
