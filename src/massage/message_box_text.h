#pragma once

#include <string>
#include <string_view>

namespace massage {

/// The text of the message box that reports a failure with this message: the
/// message with a full stop added, unless it is empty or already ends in "."
/// or in a byte that sorts below "." (such as a space, "!" or a comma).
std::string messageBoxText(std::string_view message);

} // namespace massage
