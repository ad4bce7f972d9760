/*
 * Cuts the bytes of a text into characters, forwards from a place, backwards from one, or from a
 * place that may lie inside one. All three ways rest on the same test of which code points are
 * marks that join the one before, so a caret stepping either way stops at the same places. Latin-1
 * needs none of this, each byte being a character. No state is kept, and the bytes given are all
 * that is looked at, so a mark past their end is not seen. The rest answers questions about single
 * code points, cell width and word membership, and turns Qt text into bytes.
 */
#include "platform/memo/memo_characters.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <array>
#include <iterator>

#include "massage/rules/utf8.h"

namespace memo {

namespace {

using massage::CodePoint;
using massage::decodeUtf8;

/// Whether code joins the character before it instead of taking a cell.
bool isCombining(char32_t code)
{
    // Unicode has no combining marks below U+0300, so ASCII and Latin-1 letters are settled
    // without a category lookup.
    if (code < 0x300)
        return false;
    // Its category is Format, not Mark, so the test below would miss it. It joins the emoji before
    // it; the emoji after it still starts a character of its own.
    if (code == 0x200d) // the zero width joiner of emoji sequences
        return true;
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

/// Whether the code point at `at` is a combining mark that belongs to the character before it.
bool joinsPrevious(const CodePoint& point)
{
    // An invalid byte never joins, so it stays a character of its own.
    return point.valid && isCombining(point.code);
}

/// The start of the code point that ends at end (> 0); end - 1 when the byte there ends no valid sequence.
std::size_t codePointStartBefore(std::string_view bytes, std::size_t end)
{
    // Steps back over continuation bytes (10xxxxxx), at most four bytes, the longest UTF-8
    // sequence. The first other byte decides: for C3 A9 with end 2, C3 is met at back 2 and
    // decodes to length 2, so the start is 0. For 41 80, "A" has length 1, not 2, so the byte 80
    // stands alone at 1.
    for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[end - back]);
        if ((byte & 0xc0) == 0x80)
            continue;
        const CodePoint point = decodeUtf8(bytes, end - back);
        return point.valid && point.length == back ? end - back : end - 1;
    }
    // Only continuation bytes were found, so the last one is an invalid byte by itself.
    return end - 1;
}

// Both ends belong to the range. isWide searches the table by halves, so its ranges must stay in
// ascending order and must not overlap.
struct Range {
    char32_t first;
    char32_t last;
};

// East Asian Wide and Fullwidth code points, emoji presentation included.
constexpr std::array kWide {
    Range { 0x1100, 0x115f },
    Range { 0x231a, 0x231b },
    Range { 0x2329, 0x232a },
    Range { 0x23e9, 0x23ec },
    Range { 0x23f0, 0x23f0 },
    Range { 0x23f3, 0x23f3 },
    Range { 0x25fd, 0x25fe },
    Range { 0x2614, 0x2615 },
    Range { 0x2648, 0x2653 },
    Range { 0x267f, 0x267f },
    Range { 0x2693, 0x2693 },
    Range { 0x26a1, 0x26a1 },
    Range { 0x26aa, 0x26ab },
    Range { 0x26bd, 0x26be },
    Range { 0x26c4, 0x26c5 },
    Range { 0x26ce, 0x26ce },
    Range { 0x26d4, 0x26d4 },
    Range { 0x26ea, 0x26ea },
    Range { 0x26f2, 0x26f3 },
    Range { 0x26f5, 0x26f5 },
    Range { 0x26fa, 0x26fa },
    Range { 0x26fd, 0x26fd },
    Range { 0x2705, 0x2705 },
    Range { 0x270a, 0x270b },
    Range { 0x2728, 0x2728 },
    Range { 0x274c, 0x274c },
    Range { 0x274e, 0x274e },
    Range { 0x2753, 0x2755 },
    Range { 0x2757, 0x2757 },
    Range { 0x2795, 0x2797 },
    Range { 0x27b0, 0x27b0 },
    Range { 0x27bf, 0x27bf },
    Range { 0x2b1b, 0x2b1c },
    Range { 0x2b50, 0x2b50 },
    Range { 0x2b55, 0x2b55 },
    Range { 0x2e80, 0x303e },
    Range { 0x3041, 0x33ff },
    Range { 0x3400, 0x4dbf },
    Range { 0x4e00, 0x9fff },
    Range { 0xa000, 0xa4cf },
    Range { 0xa960, 0xa97f },
    Range { 0xac00, 0xd7a3 },
    Range { 0xf900, 0xfaff },
    Range { 0xfe10, 0xfe19 },
    Range { 0xfe30, 0xfe6f },
    Range { 0xff00, 0xff60 },
    Range { 0xffe0, 0xffe6 },
    Range { 0x16fe0, 0x16fe4 },
    Range { 0x17000, 0x18cff },
    Range { 0x1b000, 0x1b2ff },
    Range { 0x1f004, 0x1f004 },
    Range { 0x1f0cf, 0x1f0cf },
    Range { 0x1f18e, 0x1f18e },
    Range { 0x1f191, 0x1f19a },
    Range { 0x1f200, 0x1f202 },
    Range { 0x1f210, 0x1f23b },
    Range { 0x1f240, 0x1f248 },
    Range { 0x1f250, 0x1f251 },
    Range { 0x1f260, 0x1f265 },
    Range { 0x1f300, 0x1f320 },
    Range { 0x1f32d, 0x1f335 },
    Range { 0x1f337, 0x1f37c },
    Range { 0x1f37e, 0x1f393 },
    Range { 0x1f3a0, 0x1f3ca },
    Range { 0x1f3cf, 0x1f3d3 },
    Range { 0x1f3e0, 0x1f3f0 },
    Range { 0x1f3f4, 0x1f3f4 },
    Range { 0x1f3f8, 0x1f43e },
    Range { 0x1f440, 0x1f440 },
    Range { 0x1f442, 0x1f4fc },
    Range { 0x1f4ff, 0x1f53d },
    Range { 0x1f54b, 0x1f54e },
    Range { 0x1f550, 0x1f567 },
    Range { 0x1f57a, 0x1f57a },
    Range { 0x1f595, 0x1f596 },
    Range { 0x1f5a4, 0x1f5a4 },
    Range { 0x1f5fb, 0x1f64f },
    Range { 0x1f680, 0x1f6c5 },
    Range { 0x1f6cc, 0x1f6cc },
    Range { 0x1f6d0, 0x1f6d2 },
    Range { 0x1f6d5, 0x1f6d7 },
    Range { 0x1f6eb, 0x1f6ec },
    Range { 0x1f6f4, 0x1f6fc },
    Range { 0x1f7e0, 0x1f7eb },
    Range { 0x1f90c, 0x1f93a },
    Range { 0x1f93c, 0x1f945 },
    Range { 0x1f947, 0x1f9ff },
    Range { 0x1fa70, 0x1faff },
    Range { 0x20000, 0x2fffd },
    Range { 0x30000, 0x3fffd },
};

} // namespace

bool isWide(char32_t code)
{
    // Also keeps std::prev below from stepping before the first range.
    if (code < kWide.front().first)
        return false;
    // Finds the first range that starts after code; only the one before it can hold code. For
    // 0x2330 that is 0x2329 to 0x232a, which ends too early, so the answer is false.
    const auto after = std::upper_bound(
        kWide.begin(), kWide.end(), code, [](char32_t value, const Range& range) { return value < range.first; });
    return std::prev(after)->last >= code;
}

Character characterAt(std::string_view bytes, std::size_t at, Encoding encoding)
{
    const auto first = static_cast<unsigned char>(bytes[at]);
    // The short way for most text: one byte, one cell, no decoding. In UTF-8 an ASCII byte
    // qualifies only if no byte of 0x80 or more follows, since that could begin a mark.
    if (encoding == Encoding::Latin1 || first < 0x80) {
        // A combining mark after an ASCII letter still belongs to it.
        if (encoding == Encoding::Latin1 || at + 1 == bytes.size() || static_cast<unsigned char>(bytes[at + 1]) < 0x80
            || isControl(first))
            return { 1, first, false };
    }
    const ShownCode base = shownCodeAt(bytes, at, encoding);
    std::size_t length = base.length;
    // The length tells an invalid byte from a U+FFFD really present in the text, which takes three
    // bytes.
    const bool invalid = base.length == 1 && base.code == kReplacementCharacter;
    // Controls and invalid bytes take no marks; a mark after one is a character of its own, as
    // characterStartBefore also has it. Otherwise 65 CC 81, "e" with an acute accent, gives length
    // 3 and code "e".
    if (!invalid && !isControl(base.code)) {
        while (at + length < bytes.size()) {
            const CodePoint next = decodeUtf8(bytes, at + length);
            if (!joinsPrevious(next))
                break;
            length += next.length;
        }
    }
    return { length, base.code, isWide(base.code) };
}

std::size_t characterStartBefore(std::string_view bytes, std::size_t at, Encoding encoding)
{
    if (encoding == Encoding::Latin1)
        return at - 1;
    std::size_t start = codePointStartBefore(bytes, at);
    // Goes back over marks until a code point that is none, or the start of bytes. For 65 CC 81
    // with at 3, start is first 1, a mark, then 0.
    while (start > 0 && joinsPrevious(decodeUtf8(bytes, start))) {
        const std::size_t previous = codePointStartBefore(bytes, start);
        const CodePoint base = decodeUtf8(bytes, previous);
        if (!base.valid || isControl(base.code))
            break; // a mark with nothing to join is a character of its own
        start = previous;
    }
    return start;
}

std::size_t characterStartFrom(std::string_view bytes, std::size_t at, Encoding encoding)
{
    if (encoding == Encoding::Latin1)
        return at;
    // At most three continuation bytes can follow a lead byte; any further one is an invalid byte,
    // and so a character start.
    for (int skipped = 0; skipped < 3 && at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xc0) == 0x80;
         ++skipped)
        ++at;
    while (at < bytes.size()) {
        const CodePoint point = decodeUtf8(bytes, at);
        if (!joinsPrevious(point))
            break;
        at += point.length;
    }
    return at;
}

bool isWordCharacter(char32_t code)
{
    // The underscore is named here because Qt does not count it as a letter or number.
    if (code < 0x80)
        return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')
            || code == '_';
    if (code < 0x100) {
        // Latin-1 letters: the accented range without the two signs, and the
        // feminine and masculine ordinals and the micro sign.
        return (code >= 0xc0 && code != 0xd7 && code != 0xf7) || code == 0xaa || code == 0xb5 || code == 0xba;
    }
    return QChar::isLetterOrNumber(code);
}

std::string fromQtText(const QString& text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return text.toStdString();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // Going by code points makes a surrogate pair one "?" and not two.
    for (const char32_t code : text.toUcs4())
        bytes += code < 0x100 ? static_cast<char>(code) : '?';
    return bytes;
}

} // namespace memo
