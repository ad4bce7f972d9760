#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "massage/progress.h"
#include "massage/system/unique_fd.h"

namespace massage {

/// Where the bytes of a file being saved go, in order.
class FileWriter {
public:
    /// Writes to the open file fd, which stays the caller's to close, and
    /// tells progress (RunStep::Save) every few MiB how far it is against
    /// expected bytes, stopping with Cancelled where it asks to.
    FileWriter(int fd, std::uint64_t expected, const Progress& progress);
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    /// Appends bytes. Fails with EWriteError.
    void write(std::string_view bytes);
    /// Appends length bytes of the open file fd from offset, with no pass through user memory:
    /// the whole pages straight to the disk where fd can be mapped and its pages line up with the
    /// file's, the rest copied inside the kernel where it can. Fails with EWriteError.
    void copyFrom(int fd, std::uint64_t offset, std::uint64_t length);

private:
    /// How much of a piece of length bytes to write before the next report, having made the report due.
    std::uint64_t nextPiece(std::uint64_t length);
    void wrote(std::uint64_t n);
    bool lend(std::string_view piece);
    void writeAll(std::string_view piece);
    void copyThroughCache(int from, std::uint64_t offset, std::uint64_t length);
    std::uint64_t writeDirect(int from, std::uint64_t offset, std::uint64_t length);
    void flushNowAndThen(std::uint64_t written);
    bool copyInKernel(int from, std::uint64_t offset, std::uint64_t length);
    void readAndWrite(int from, std::uint64_t offset, std::uint64_t length);

    int fd_;
    std::uint64_t expected_;
    Progress progress_;
    bool regularFile_;
    std::uint64_t start_; // the file's offset where this writer began
    std::uint64_t written_ = 0;
    std::uint64_t writebackFrom_ = 0; // written, but writeback not yet asked for, from here on
    std::uint64_t nextReport_ = 0;
    std::uint64_t unflushed_ = 0; // written straight to the disk since its cache was last flushed
    bool lending_; // whether user memory may still be lent to a pipe (vmsplice) and spliced in
    bool direct_; // whether whole pages may still go straight to the disk (a regular file)
    UniqueFd pipeIn_;
    UniqueFd pipeOut_;
    std::size_t pipeSize_ = 0;
    enum class KernelCopy { CopyFileRange, Sendfile, None } kernelCopy_;
    std::uint64_t pageSize_;
};

} // namespace massage
