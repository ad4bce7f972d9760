#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "massage/sizes.h"

namespace massage {

/// The massage rule: every byte "n" becomes "X", every byte "a" is dropped,
/// every other byte is kept. Exact byte comparisons: upper case and bytes
/// above 0x7F are untouched. Never longer than its input, and line breaks
/// pass unchanged, so a whole text massages as its lines do.

/// The room out needs for the massaged form of length bytes.
constexpr std::size_t massageRoom(std::size_t length)
{
    return length + kKernelSlack;
}

/// Writes the massaged form of bytes to out (massageRoom(bytes.size()) bytes)
/// and says how long it is.
std::size_t massageInto(std::string_view bytes, char* out);

/// Builds in lineOut (emptied first) the massaged form of lineIn.
void massageLine(std::string_view lineIn, std::string& lineOut);

} // namespace massage
