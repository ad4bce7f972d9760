#include "massage/rules/utf8.h"

#include <cstring>

namespace massage {

void Utf8Validator::feed(std::string_view piece)
{
    for (std::size_t i = 0; i < piece.size() && !failed_; ++i) {
        // Runs of ASCII, most of any text, are passed 32 bytes a step.
        while (pending_ == 0 && piece.size() - i >= 32) {
            std::uint64_t words[4];
            std::memcpy(words, piece.data() + i, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) != 0)
                break;
            i += 32;
        }
        if (i == piece.size())
            break;
        const auto byte = static_cast<std::uint8_t>(piece[i]);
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
        if (byte < 0x80)
            continue;
        // The second byte's range rules out overlong forms, surrogates and
        // code points past U+10FFFF (RFC 3629's table).
        if (byte >= 0xC2 && byte <= 0xDF) {
            pending_ = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            pending_ = 2;
            if (byte == 0xE0)
                low_ = 0xA0;
            else if (byte == 0xED)
                high_ = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            pending_ = 3;
            if (byte == 0xF0)
                low_ = 0x90;
            else if (byte == 0xF4)
                high_ = 0x8F;
        } else {
            failed_ = true;
        }
    }
}

bool isValidUtf8(std::string_view text)
{
    Utf8Validator validator;
    validator.feed(text);
    return validator.valid();
}

} // namespace massage
