#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace massage {

/// What a way of writing moves into a file: bytes in memory, or length bytes
/// of an open file from offset.
struct WriteSource {
    static WriteSource memory(std::string_view bytes) { return { bytes, -1, 0, bytes.size() }; }
    static WriteSource file(int fd, std::uint64_t offset, std::uint64_t length) { return { {}, fd, offset, length }; }

    bool inMemory() const { return fd < 0; }
    /// The first n bytes.
    WriteSource first(std::uint64_t n) const
    {
        n = std::min(n, length);
        return { bytes.substr(0, inMemory() ? n : 0), fd, offset, n };
    }
    /// What follows the first n bytes.
    WriteSource after(std::uint64_t n) const
    {
        n = std::min(n, length);
        return { inMemory() ? bytes.substr(n) : bytes, fd, offset + n, length - n };
    }

    std::string_view bytes;
    int fd;
    std::uint64_t offset;
    std::uint64_t length;
};

/// One way of moving bytes into the file being saved, at its current offset.
class WritingWay {
public:
    virtual ~WritingWay() = default;
    /// Moves the first bytes of source into the file and says how many: 0
    /// where this way takes no part in source, having moved nothing (one
    /// that the system refused is not tried again). Fails with EWriteError.
    virtual std::uint64_t move(const WriteSource& source) = 0;
};

} // namespace massage
