#pragma once

// A source file that takes as long as a test likes: a FIFO fed by a thread of
// the test, a batch of whole lines every few milliseconds (some tens of MiB a
// second, so that a run reading it reports its progress every few MiB), until
// the test finishes it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

class SlowSource {
public:
    /// Makes the FIFO at path and starts feeding it copies of line. Its write
    /// end is open from the start, so a reader waits for lines rather than
    /// seeing an empty file.
    SlowSource(const std::string& path, const std::string& line)
        : lineSize_(line.size())
    {
        for (std::size_t i = 0; i < kLinesABatch; ++i)
            batch_ += line;
        if (::mkfifo(path.c_str(), 0600) != 0)
            return;
        // Opened for reading too, so opening never waits; not blocking, so the
        // feeder never hangs on a full pipe that nobody reads any more.
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0)
            feeder_ = std::thread([this] { feed(); });
    }

    ~SlowSource()
    {
        abandoned_ = true;
        finish();
        join();
    }
    SlowSource(const SlowSource&) = delete;
    SlowSource& operator=(const SlowSource&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    /// Asks the feeder to stop after the batch it is writing and to close the
    /// write end: the reader then sees the end of the file. Returns at once,
    /// so that it can be called from the thread that reads.
    void finish() { finished_ = true; }

    /// Lines written, once the feeder has stopped (it waits for that).
    std::size_t linesWritten()
    {
        join();
        return bytesWritten_ / lineSize_;
    }

private:
    static constexpr std::size_t kLinesABatch = 4096;

    void feed()
    {
        while (!finished_) {
            // A batch goes in whole, so the FIFO holds whole lines only; a
            // reader that went away leaves it to the destructor to give up.
            for (std::size_t written = 0; written < batch_.size() && !abandoned_;) {
                const ssize_t n = ::write(fd_, batch_.data() + written, batch_.size() - written);
                if (n > 0)
                    written += static_cast<std::size_t>(n);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (n > 0)
                    bytesWritten_ += static_cast<std::size_t>(n);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(fd_);
    }

    void join()
    {
        if (feeder_.joinable())
            feeder_.join();
    }

    std::string batch_;
    std::size_t lineSize_;
    int fd_ = -1;
    std::atomic<bool> finished_ { false };
    std::atomic<bool> abandoned_ { false };
    std::atomic<std::size_t> bytesWritten_ { 0 };
    std::thread feeder_;
};
