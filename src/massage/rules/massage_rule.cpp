#include "massage/rules/massage_rule.h"

#include "massage/kernels/kernels.h"

namespace massage {

namespace {

// What the kernel may write past the end of its result.
constexpr std::size_t kOverWrite = 64;

} // namespace

void massageLine(std::string_view lineIn, std::string& lineOut)
{
    // The result is never longer than the input, and no write runs ahead of
    // the byte being read: size it once, write through a pointer, then cut it.
    lineOut.resize(lineIn.size() + kOverWrite);
    char* const out = lineOut.data();
    char* const outEnd = kernels().massage(lineIn.data(), lineIn.data() + lineIn.size(), out);
    lineOut.resize(static_cast<std::size_t>(outEnd - out));
}

std::string massageLine(std::string_view lineIn)
{
    std::string lineOut;
    massageLine(lineIn, lineOut);
    return lineOut;
}

} // namespace massage
