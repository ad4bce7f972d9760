#pragma once

#include <cstddef>

#include "massage/files/writing_way.h"
#include "massage/system/unique_fd.h"

namespace massage {

/// Hands bytes in memory to the file through a pipe: vmsplice lends their
/// pages to the pipe and splice copies them into the file inside the kernel,
/// which was measured several times quicker than write(2) for a gigabyte.
/// Only for a regular file, which copies the lent pages at once: a pipe or a
/// device would read them later, after the text may have changed.
class PipeLending : public WritingWay {
public:
    explicit PipeLending(int fd)
        : fd_(fd)
    {
    }
    /// Writes all of source, which lies in memory; 0 where it is too short to
    /// be worth lending or the system or the file takes no part. Fails with
    /// EWriteError where writing fails part way.
    std::uint64_t move(const WriteSource& source) override;

private:
    bool openPipe();

    int fd_;
    bool refused_ = false;
    UniqueFd pipeIn_;
    UniqueFd pipeOut_;
    std::size_t pipeSize_ = 0;
};

} // namespace massage
