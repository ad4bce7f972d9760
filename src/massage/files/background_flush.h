#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace massage {

/// Flushes a file being written to the disk, on a thread of its own, each
/// time it is asked, while the writes go on. A disk that keeps writes in a
/// cache of its own (a virtual machine's above all) otherwise does all that
/// work at the final fsync, after the last write; asked as the file grows,
/// it does it beside the writes, and the final fsync finds little left.
///
/// The pages flushed then leave the page cache: the views draw from the text
/// in memory, and only a save that must copy an unnamed file it cannot link
/// reads them again, while a file of gigabytes kept there would take as much
/// memory again as its text, which on a machine whose memory is full of
/// cache must first be taken from other files, at a cost measured to slow a
/// run by a quarter (see BENCHMARKS.md).
class BackgroundFlush {
public:
    /// For the open file fd, which stays open while this lives.
    explicit BackgroundFlush(int fd);
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;
    /// Waits as finish does.
    ~BackgroundFlush();

    /// Asks for a flush of what the file holds now, its first written bytes,
    /// which are not written again: begun at once, or as soon as the one
    /// under way ends. Never fails: where no thread can be had, there are no
    /// flushes, and the final fsync does all of the work.
    void ask(std::uint64_t written);
    /// Waits until every flush asked for is made; false where one failed.
    /// The system reports a write that failed to the first flush after it
    /// only, so the caller's own fsync may not see it.
    bool finish();

private:
    void run();

    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;
    std::uint64_t written_ = 0; // the bytes the last flush asked for covers
    std::uint64_t dropped_ = 0; // the flushing thread's: the file's first bytes whose pages were let go
    bool stopping_ = false;
    bool failed_ = false;
    std::thread thread_;
};

} // namespace massage
