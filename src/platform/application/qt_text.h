#pragma once

#include <QString>
#include <string>
#include <string_view>

// The program's strings are 8-bit bytes; Qt's are UTF-16. Paths and messages
// cross over as UTF-8, the encoding Qt takes the file system's names in,
// read as the views read a UTF-8 text (shown_text.h).

/// The bytes as Qt text, read as UTF-8; never fails (an invalid byte becomes one U+FFFD).
QString toQt(std::string_view bytes);

/// Qt text as UTF-8 bytes.
std::string fromQt(const QString& text);
