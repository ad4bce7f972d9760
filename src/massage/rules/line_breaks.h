#pragma once

#include <string>
#include <string_view>

namespace massage {

/// Turns text with any mixture of CR LF, lone LF and lone CR line ends into
/// text whose every line break is CR LF, fed in pieces of any size. LF CR and
/// CR CR LF are not pairs: each gives two breaks. Every other byte, zero bytes
/// included, passes unchanged.
class LineBreakNormaliser {
public:
    /// Appends the normalised form of the next piece of text to out.
    void feed(std::string_view piece, std::string& out);
    /// Appends what the last piece left pending (a CR at its very end) to out.
    void finish(std::string& out);

private:
    bool pendingCr_ = false;
};

/// The normalised form of a whole text.
std::string normaliseLineBreaks(std::string_view text);

} // namespace massage
