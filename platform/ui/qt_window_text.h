// Private to the window layer: the program's texts as Qt's strings and back, in the encoding in
// force, for windows, controls, lists, message boxes and the clipboard.
#pragma once

#include "platform/ui/window.h"

#include <cstddef>
#include <string>
#include <string_view>

class QLineEdit;
class QString;

// The program's bytes as characters: Latin-1, or UTF-8 with every byte that is no part of a
// well-formed character as its Latin-1 one.
QString TextToQt(std::string_view text, UiEncoding encoding);
QString TextToQt(std::string_view text);
// Characters as bytes: UTF-8, or Latin-1 with '?' for a character it has not.
std::string QtToText(const QString &text, UiEncoding encoding);
std::string QtToText(const QString &text);
// Copies the text and a terminating zero into buf of `size` bytes, cut on a whole character;
// returns the bytes copied.
size_t CopyOut(const QString &text, char *buf, size_t size);
// At most `limit` characters in the field, and in UTF-8 at most `limit` bytes.
void LimitText(QLineEdit *edit, int limit);
