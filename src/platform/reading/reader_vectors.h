#pragma once

#include <cstddef>
#include <string_view>

#include "massage/kernels/kernels.h"
#include "platform/reading/reader_count.h"

namespace memo {

/// Counts what countReaderUnits would, a vector of the best instruction set
/// the processor has at a time, from the start of bytes (a character start)
/// for as long as each vector's bytes are valid UTF-8 as far as they are
/// decided, lie before stop and keep the count within limit. Stops before
/// the first vector it cannot decide so; those bytes are read a word or a
/// character at a time. Reads only bytes before stop.
ReaderCount countReaderVectors(std::string_view bytes, std::size_t stop, std::size_t limit);

/// Makes countReaderVectors use the instruction set of level, one of the
/// core's kernel levels (the plain one: no vectors, every byte read a word or
/// a character at a time), to compare them or test each; false, and nothing
/// changed, where this processor lacks the instructions or the level was not
/// compiled. The best level is what it uses until then.
bool useReaderVectors(massage::KernelLevel level);

} // namespace memo
