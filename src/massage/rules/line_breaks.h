#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "massage/sizes.h"

namespace massage {

/// Makes every line end of a text CR LF, fed in parts of any size: CR LF,
/// lone LF and lone CR all end a line; LF CR and CR CR LF are two line ends
/// each. Every other byte, zero bytes included, passes unchanged. Loaded
/// files and pasted text both go through it.
class LineBreakNormaliser {
public:
    /// The room out needs for the normalised form of length bytes.
    static constexpr std::size_t room(std::size_t length) { return 2 * length + kKernelSlack; }

    /// Writes the normalised form of bytes, which follow those given before,
    /// to out (room(bytes.size()) bytes) and says how long it is.
    std::size_t normalise(std::string_view bytes, char* out);

private:
    bool afterCr_ = false; // whether the last byte given was a CR
};

/// The normalised form of a whole text. Fails with std::bad_alloc.
std::string normaliseLineBreaks(std::string_view text);

} // namespace massage
