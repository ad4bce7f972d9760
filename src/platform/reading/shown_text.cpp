/*
 * Reads bytes as code points, writes code points as UTF-8 and turns byte ranges into QStrings.
 * shownText and readerText share one loop, decoded, and differ only in whether CR LF comes out as
 * one LF. The loop moves on by the length shownCodeAt returns, so a length of 0 would keep it from
 * ending.
 */
#include "platform/reading/shown_text.h"

#include "massage/rules/utf8.h"

namespace memo {

ShownCode shownCodeAt(std::string_view bytes, std::size_t at, Encoding encoding)
{
    // Plain char may be signed: without the cast a byte such as E9 would be negative and pass for
    // ASCII below.
    const auto first = static_cast<unsigned char>(bytes[at]);
    if (encoding == Encoding::Latin1 || first < 0x80)
        return { first, 1 };
    const massage::CodePoint point = massage::decodeUtf8(bytes, at);
    return point.valid ? ShownCode { point.code, point.length } : ShownCode { kReplacementCharacter, 1 };
}

std::size_t encodeUtf8(char32_t code, char* out)
{
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    // U+1F600 gives F0 9F 98 80: the top three bits go in the lead byte, six in each byte after
    // it.
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

namespace {

/// The text of bytes, each break made one LF where breaksAsLf.
QString decoded(std::string_view bytes, Encoding encoding, bool breaksAsLf)
{
    // Never more UTF-16 units than bytes: a unit for each byte below 0x80 and
    // each invalid byte, at most two for a sequence of two to four.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const start = out;
    for (std::size_t at = 0; at < bytes.size();) {
        // A CR that is the last byte has no next byte to look at, so it falls through and stays a
        // CR.
        if (breaksAsLf && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            *out++ = u'\n';
            at += 2;
            continue;
        }
        const ShownCode shown = shownCodeAt(bytes, at, encoding);
        // U+1F600 less 0x10000 is F600: its top ten bits make D83D, its low ten DE00.
        if (shown.code >= 0x10000) {
            *out++ = static_cast<char16_t>(0xD800 + ((shown.code - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((shown.code - 0x10000) & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(shown.code);
        }
        at += shown.length;
    }
    // In UTF-8, C3 A9 reserves two units but writes one, so the unwritten tail is cut off.
    text.truncate(out - start);
    return text;
}

} // namespace

QString shownText(std::string_view bytes, Encoding encoding)
{
    return decoded(bytes, encoding, false);
}

QString readerText(std::string_view bytes, Encoding encoding)
{
    return decoded(bytes, encoding, true);
}

} // namespace memo
