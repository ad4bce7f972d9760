#pragma once

// A source file that takes as long as a test likes: a FIFO fed a line at a
// time by a thread of the test until the test finishes it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class SlowSource {
public:
    /// Makes the FIFO at path and starts writing line into it every
    /// millisecond or two. Its write end is open from the start, so a reader
    /// waits for lines rather than seeing an empty file.
    SlowSource(const std::string& path, std::string line)
        : line_(std::move(line))
    {
        if (::mkfifo(path.c_str(), 0600) != 0)
            return;
        // Opened for reading too, so opening never waits; not blocking, so the
        // feeder never hangs on a full pipe that nobody reads any more.
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0)
            feeder_ = std::thread([this] { feed(); });
    }

    ~SlowSource() { finish(); }
    SlowSource(const SlowSource&) = delete;
    SlowSource& operator=(const SlowSource&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    /// Stops writing and closes the write end: the reader then sees the end of the file.
    void finish()
    {
        finished_ = true;
        if (feeder_.joinable())
            feeder_.join();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    /// Lines written whole; final once finish() has returned.
    std::size_t linesWritten() const { return linesWritten_; }

private:
    void feed()
    {
        while (!finished_) {
            if (::write(fd_, line_.data(), line_.size()) == static_cast<ssize_t>(line_.size()))
                ++linesWritten_;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string line_;
    int fd_ = -1;
    std::atomic<bool> finished_ { false };
    std::atomic<std::size_t> linesWritten_ { 0 };
    std::thread feeder_;
};
