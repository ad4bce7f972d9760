#pragma once

#include <string>
#include <string_view>

namespace massage {

/// Builds in lineOut (emptied first) the massaged form of lineIn: every byte
/// "n" becomes "X", every byte "a" is dropped, every other byte is kept.
/// Exact byte comparisons: upper case and bytes above 0x7F are untouched.
void massageLine(std::string_view lineIn, std::string& lineOut);

/// The massaged form of a line, as a new string.
std::string massageLine(std::string_view lineIn);

} // namespace massage
