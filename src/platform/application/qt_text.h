#pragma once

#include <QString>
#include <string>
#include <string_view>

// The program's strings are 8-bit bytes; Qt's are UTF-16. Paths and messages
// cross over as local 8-bit, the encoding the file system uses for names.

/// The bytes as Qt text, decoded as local 8-bit; never fails (undecodable bytes become U+FFFD).
QString toQt(std::string_view bytes);

/// Qt text as local 8-bit bytes.
std::string fromQt(const QString& text);
