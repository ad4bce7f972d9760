#include "massage/rules/line_breaks.h"

#include "massage/kernels/kernels.h"

namespace massage {

std::size_t LineBreakNormaliser::normalise(std::string_view bytes, char* out)
{
    // The kernel reads a little past the end it is given, so it stops short
    // of the real end and the byte loop does the rest.
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    char* to = out;
    if (bytes.size() > kKernelSlack) {
        to = kernels().normalise(in, end - kKernelSlack, to, afterCr_);
        in = end - kKernelSlack;
    }
    to = normaliseBytes(in, end, to, afterCr_);
    return static_cast<std::size_t>(to - out);
}

std::string normaliseLineBreaks(std::string_view text)
{
    std::string out(LineBreakNormaliser::room(text.size()), '\0');
    out.resize(LineBreakNormaliser().normalise(text, out.data()));
    return out;
}

} // namespace massage
