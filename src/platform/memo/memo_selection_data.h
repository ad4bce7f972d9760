#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>

#include "massage/text/line_list.h"

namespace memo {

/// The bytes from first to last as the clipboard carries them, UTF-8 with
/// each line break LF, built a slice at a time so that a gigabyte never holds
/// up the window: a pass that counts the final size, one allocation of exactly
/// that size, a pass that fills it. The characters are those the view shows
/// (shown_text.h): a Latin-1 text's bytes become their UTF-8 sequences, an
/// invalid byte of a UTF-8 text U+FFFD's; a CR LF whose LF lies past last stays CR.
class SelectionBytes {
public:
    enum class State { Working, Done, TooLarge };

    /// Bytes of lines from first to last, refused when they would be longer than maxBytes.
    SelectionBytes(const massage::LineList& lines, std::size_t first, std::size_t last, std::size_t maxBytes);

    /// Reads about budget bytes of the selection further (at least one slice
    /// at a time is not promised); Done once bytes() is whole, TooLarge when
    /// the UTF-8 text would pass maxBytes. Fails with std::bad_alloc, to be
    /// called again only after a new start. The text must be as it was at the start.
    State takeTurn(std::size_t budget);
    /// The bytes, whole once takeTurn() said Done.
    const QByteArray& bytes() const { return bytes_; }

private:
    /// Reads the next excerpt of at most budget bytes, counting or filling.
    void advance(std::size_t budget);

    const massage::LineList& lines_;
    std::size_t first_;
    std::size_t last_;
    std::size_t maxBytes_;
    bool utf8_;
    bool counting_ = true;
    std::size_t at_; // the next byte of the text to read
    std::size_t size_ = 0; // counted, then filled
    QByteArray bytes_;
    std::string buffer_;
};

} // namespace memo
