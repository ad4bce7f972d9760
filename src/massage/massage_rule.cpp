#include "massage/massage_rule.h"

namespace massage {

void massageLine(std::string_view lineIn, std::string& lineOut)
{
    // The result is never longer than the input: size it once, write through a
    // pointer without branches (the hot loop of a gigabyte run), then cut it.
    lineOut.resize(lineIn.size());
    char* out = lineOut.data();
    for (const char c : lineIn) {
        *out = c == 'n' ? 'X' : c;
        out += c != 'a';
    }
    lineOut.resize(static_cast<std::size_t>(out - lineOut.data()));
}

std::string massageLine(std::string_view lineIn)
{
    std::string lineOut;
    massageLine(lineIn, lineOut);
    return lineOut;
}

}  // namespace massage
