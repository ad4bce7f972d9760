#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "massage/files/background_flush.h"
#include "massage/files/writing_way.h"
#include "massage/progress.h"

namespace massage {

/// Where the bytes of a file being saved go, in order. Each call goes the
/// first of its ways of writing that takes part, chosen once for the file
/// (see the constructor).
class FileWriter {
public:
    /// Writes to the open file fd, which stays the caller's to close, and
    /// tells progress (RunStep::Save) every few MiB how far it is against
    /// expected bytes, stopping with Cancelled where it asks to.
    FileWriter(int fd, std::uint64_t expected, const Progress& progress);
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();

    /// Appends bytes. Fails with EWriteError.
    void write(std::string_view bytes);
    /// Appends length bytes of the open file fd from offset, with no pass
    /// through user memory where the files allow: copied inside the kernel.
    /// Fails with EWriteError.
    void copyFrom(int fd, std::uint64_t offset, std::uint64_t length);
    /// Writes bytes of the text at [offset, offset + length) to out.
    using MakeBytes = std::function<void(std::uint64_t offset, std::size_t length, char* out)>;
    /// Appends length bytes that make writes, a buffer at a time, into a few
    /// buffers of the writer's that stay in the cache, made on a thread of
    /// their own while the one before is written. Fails with EWriteError, or
    /// as make does.
    void writeMade(std::uint64_t length, const MakeBytes& make);
    /// After the last write, before the caller's fsync: waits for the
    /// flushes begun as the file grew. Fails with EWriteError where one
    /// failed, which the caller's fsync might not report again.
    void finish();

private:
    using Ways = std::vector<WritingWay*>;

    /// Moves all of source, a portion between two reports at a time, each by the first of ways that takes part.
    void moveAll(WriteSource source, const Ways& ways);
    void wrote(std::uint64_t n);

    SpacedReports reports_;
    bool regularFile_;
    std::uint64_t written_ = 0;
    std::uint64_t unflushed_ = 0; // bytes written since the last flush was asked for
    BackgroundFlush flush_;
    std::vector<std::unique_ptr<WritingWay>> owned_;
    Ways fromMemory_; // for write()
    Ways fromFile_; // for copyFrom()
};

} // namespace massage
