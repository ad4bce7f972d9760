/*
 * Checks UTF-8 in two ways on one lead-byte table: decodeUtf8 turns a single sequence of a
 * complete view into a code point, while Utf8Validator carries its place from part to part.
 */
#include "massage/rules/utf8.h"

#include <cstring>

namespace massage {

CodePoint decodeUtf8(std::string_view bytes, std::size_t at)
{
    const auto first = static_cast<std::uint8_t>(bytes[at]);
    const Utf8Lead lead = utf8Lead(first);
    const CodePoint invalid { first, 1, false };
    if (lead.length == 0 || bytes.size() - at < lead.length)
        return invalid;
    char32_t code = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        const auto next = static_cast<std::uint8_t>(bytes[at + i]);
        // Only the second byte has bounds of its own: after E0 it must be at least A0, so the
        // overlong E0 80 80 fails at i = 1.
        if (next < (i == 1 ? lead.low : 0x80) || next > (i == 1 ? lead.high : 0xBF))
            return invalid;
        // For E2 82 AC, code goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3Fu);
    }
    return { code, lead.length, true };
}

void Utf8Validator::feed(std::string_view part)
{
    for (std::size_t i = 0; i < part.size() && !failed_; ++i) {
        // Runs of ASCII, most of any text, are passed 32 bytes a step.
        while (pending_ == 0 && part.size() - i >= 32) {
            std::uint64_t words[4];
            std::memcpy(words, part.data() + i, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) != 0)
                break;
            i += 32;
        }
        // The 32-byte steps can end exactly at the end of part, where part[i] would read past it.
        if (i == part.size())
            break;
        const auto byte = static_cast<std::uint8_t>(part[i]);
        if (pending_ > 0) {
            if (byte < low_ || byte > high_) {
                failed_ = true;
                return;
            }
            --pending_;
            low_ = 0x80;
            high_ = 0xBF;
            continue;
        }
        const Utf8Lead lead = utf8Lead(byte);
        failed_ = lead.length == 0;
        pending_ = lead.length > 0 ? lead.length - 1 : 0;
        low_ = lead.low;
        high_ = lead.high;
    }
}

} // namespace massage
