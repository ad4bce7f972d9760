#include "platform/memo/memo_selection_data.h"

#include <algorithm>
#include <cstring>

#include "platform/reading/shown_text.h"

namespace memo {

namespace {

// Enough past the end of an excerpt to finish a UTF-8 sequence or see the LF of a CR.
constexpr std::size_t kLookAhead = 3;

/// Converts the bytes of excerpt that start before stop (a character or a CR LF
/// may reach past it, as far as excerpt goes), handing out(data, length) each
/// run of UTF-8 with LF breaks; returns how many bytes of excerpt it took.
template <class Out> std::size_t convert(std::string_view excerpt, std::size_t stop, bool utf8, Out&& out)
{
    const char* data = excerpt.data();
    std::size_t at = 0;
    while (at < stop) {
        std::size_t run = at;
        while (run + 8 <= stop && plainEight(data + run))
            run += 8;
        while (run < stop && static_cast<unsigned char>(data[run]) < 0x80 && data[run] != '\r')
            ++run;
        if (run > at)
            out(data + at, run - at);
        at = run;
        if (at >= stop)
            break;
        const auto byte = static_cast<unsigned char>(data[at]);
        if (byte == '\r') {
            // The CR of a break goes; its LF starts the next run.
            if (at + 1 >= excerpt.size() || data[at + 1] != '\n')
                out(data + at, 1);
            ++at;
            continue;
        }
        const ShownCode shown = shownCodeAt(excerpt, at, utf8 ? Encoding::Utf8 : Encoding::Latin1);
        char sequence[4];
        out(sequence, encodeUtf8(shown.code, sequence));
        at += shown.length;
    }
    return at;
}

} // namespace

SelectionBytes::SelectionBytes(
    const massage::LineList& lines, std::size_t first, std::size_t last, std::size_t maxBytes)
    : lines_(lines)
    , first_(first)
    , last_(last)
    , maxBytes_(maxBytes)
    , utf8_(lines.isUtf8())
    , at_(first)
{
}

SelectionBytes::State SelectionBytes::takeTurn(std::size_t budget)
{
    if (counting_) {
        advance(budget);
        if (size_ > maxBytes_)
            return State::TooLarge;
        if (at_ < last_)
            return State::Working;
        bytes_ = QByteArray(static_cast<qsizetype>(size_), Qt::Uninitialized);
        counting_ = false;
        at_ = first_;
        size_ = 0;
        return State::Working;
    }
    advance(budget);
    return at_ < last_ ? State::Working : State::Done;
}

void SelectionBytes::advance(std::size_t budget)
{
    const std::size_t end = std::min(last_, at_ + std::max<std::size_t>(budget, 1));
    while (at_ < end) {
        const std::size_t length = std::min(end - at_, std::size_t { 1 } << 20);
        const std::string_view excerpt = lines_.bytes(at_, std::min(length + kLookAhead, last_ - at_), buffer_);
        if (counting_) {
            at_ += convert(excerpt, length, utf8_, [this](const char*, std::size_t n) { size_ += n; });
        } else {
            char* out = bytes_.data() + size_;
            at_ += convert(excerpt, length, utf8_, [&out](const char* data, std::size_t n) {
                std::memcpy(out, data, n);
                out += n;
            });
            size_ = static_cast<std::size_t>(out - bytes_.data());
        }
    }
}

} // namespace memo
