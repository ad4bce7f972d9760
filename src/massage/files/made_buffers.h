#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "massage/system/pages.h"

namespace massage {

/// The bytes of a text made a buffer at a time, on one thread of its own for
/// the whole text, while the caller writes the buffer made before: the
/// processor and the disk work side by side. Two page-aligned buffers, used
/// in turn. Where there is one buffer only, or no thread can be had, each
/// buffer is made when it is asked for.
class MadeBuffers {
public:
    /// Writes the bytes of the text at [offset, offset + length) to out.
    using Make = std::function<void(std::uint64_t offset, std::size_t length, char* out)>;

    /// Starts making length bytes with make, at most size a buffer. Fails
    /// with std::bad_alloc.
    MadeBuffers(std::uint64_t length, std::size_t size, Make make);
    MadeBuffers(const MadeBuffers&) = delete;
    MadeBuffers& operator=(const MadeBuffers&) = delete;
    /// Stops the making and waits for it.
    ~MadeBuffers();

    /// The next buffer, made, which starts on a page boundary and stays valid
    /// until the next call; empty after the last. Fails as make does.
    std::string_view next();

private:
    void run();
    std::size_t lengthOf(std::uint64_t buffer) const;
    char* bufferFor(std::uint64_t buffer) const { return buffers_[buffer % 2].get(); }

    const std::uint64_t length_;
    const std::size_t size_;
    const std::uint64_t count_; // buffers in all
    const Make make_;
    const PageAlignedBuffer buffers_[2];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t made_ = 0; // buffers made
    std::uint64_t taken_ = 0; // buffers handed out, all but the last of them written
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace massage
