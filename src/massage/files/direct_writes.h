#pragma once

#include <cstdint>

#include "massage/files/writing_way.h"

namespace massage {

/// Writes whole pages of the source file, from a mapping of them, or of
/// memory that starts on a page boundary straight to the disk (O_DIRECT),
/// past the page cache. For a file of gigabytes this was
/// measured several times quicker than filling the page cache and flushing
/// it, whose fresh pages cost the most. Only for a regular file, and only for
/// a source whose offset (or address) and the file's both lie on a page boundary.
class DirectWrites : public WritingWay {
public:
    explicit DirectWrites(int fd);
    /// Writes the whole pages at the start of source; 0 where source is
    /// shorter than a page, memory off a page boundary, or the file or the
    /// system takes no part (a file that refused is not asked again). Fails
    /// with EWriteError.
    std::uint64_t move(const WriteSource& source) override;

private:
    std::uint64_t write(const char* pages, std::uint64_t length);
    void flushNowAndThen(std::uint64_t written);

    int fd_;
    bool refused_ = false;
    std::uint64_t unflushed_ = 0; // written since the disk's cache was last flushed
};

} // namespace massage
