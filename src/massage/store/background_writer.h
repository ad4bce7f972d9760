#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace massage {

/// Appends buffers to a file on a thread of its own, in the order they were
/// queued, while the caller fills the next one. The kernel's work of finding
/// and filling the file's pages then runs beside the pass that makes the
/// bytes, on the other core, instead of after it.
///
/// The caller takes a free buffer, fills it and queues it; a write that fails
/// stops the writer, and what was queued but not written can be had back.
class BackgroundWriter {
public:
    /// Starts writing to fd, which stays the caller's. Fails with
    /// std::system_error where no thread can be started.
    explicit BackgroundWriter(int fd);
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    /// Stops after the write under way; what is still queued is dropped.
    ~BackgroundWriter();

    /// A free buffer of at least size bytes, waiting while every buffer is
    /// queued; nullptr once a write has failed.
    char* buffer(std::size_t size);
    /// Queues the first length bytes of the buffer given last.
    void queue(std::size_t length);
    /// Waits until every queued buffer is written or a write has failed;
    /// true when all were written.
    bool flush();

    /// The errno of the write that failed, or 0.
    int error() const;
    /// After a failed write: the bytes queued but not written, in order.
    std::string unwritten() const;

private:
    struct Slot {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t length = 0;
    };
    // Three: one being filled, one being written, one ready, so that neither
    // side waits for the other while their speeds wobble.
    static constexpr std::size_t kSlots = 3;

    void run();

    const int fd_;
    std::array<Slot, kSlots> slots_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filling_ = 0; // the slot the caller fills next
    std::size_t writing_ = 0; // the oldest queued slot
    std::size_t queued_ = 0;
    std::size_t writtenOfSlot_ = 0; // bytes of the oldest queued slot already written
    int error_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace massage
