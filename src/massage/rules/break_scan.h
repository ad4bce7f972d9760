#pragma once

#include <cstddef>
#include <string_view>

namespace massage {

/// Offset in bytes of the CR of break k (a CR followed by an LF, counted
/// from 0), which must be there; 64 bytes a step with the kernels' masks.
std::size_t findBreak(std::string_view bytes, std::size_t k);

/// Number of breaks wholly inside bytes.
std::size_t countBreaks(std::string_view bytes);

} // namespace massage
