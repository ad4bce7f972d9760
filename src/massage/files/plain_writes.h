#pragma once

#include "massage/files/writing_way.h"

namespace massage {

/// write(2) from memory, a slice a call: takes part in every memory source
/// and every file.
class PlainWrites : public WritingWay {
public:
    explicit PlainWrites(int fd)
        : fd_(fd)
    {
    }
    /// Writes all of source, which lies in memory. Fails with EWriteError.
    std::uint64_t move(const WriteSource& source) override;

private:
    int fd_;
};

} // namespace massage
