#pragma once

#include "massage/files/writing_way.h"

namespace massage {

/// Copies from the source file into the file inside the kernel, with no pass
/// through user memory: copy_file_range (which may share blocks on the same
/// file system) or sendfile.
class KernelCopy : public WritingWay {
public:
    enum class Call { CopyFileRange, Sendfile };

    KernelCopy(int fd, Call call)
        : fd_(fd)
        , call_(call)
    {
    }
    /// Copies all of source, a file; 0 where the files or the system take no
    /// part in this call. Fails with EWriteError, also where the source is
    /// shorter than asked for.
    std::uint64_t move(const WriteSource& source) override;

private:
    int fd_;
    Call call_;
    bool refused_ = false;
};

} // namespace massage
