#include "massage/rules/massage_rule.h"

#include "massage/kernels/kernels.h"

namespace massage {

std::size_t massageInto(std::string_view bytes, char* out)
{
    return static_cast<std::size_t>(kernels().massage(bytes.data(), bytes.data() + bytes.size(), out) - out);
}

void massageLine(std::string_view lineIn, std::string& lineOut)
{
    // The result is never longer than the input, and no write runs ahead of
    // the byte being read: size it once, write through a pointer, then cut it.
    lineOut.resize(massageRoom(lineIn.size()));
    lineOut.resize(massageInto(lineIn, lineOut.data()));
}

} // namespace massage
