#pragma once

#include <string>

namespace massage {

/// Asks the system to back the reserved room of a large text with huge pages:
/// memory is handed out in 2 MiB pieces instead of 4 KiB ones, so filling a
/// gigabyte of text takes far fewer page faults. A mere hint: does nothing
/// for small texts or where the system declines, and never fails.
void adviseHugePages(const std::string& text);

} // namespace massage
