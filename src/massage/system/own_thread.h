#pragma once

#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "massage/system/quiet_thread.h"

namespace massage {

/// Work on a thread of its own that takes no signal, started as every thread
/// of the core is (quietThread); where no thread can be had, the work runs
/// when its result is asked for, on the thread that asks. Waits for the work
/// to end when it goes.
template <class Result> class OwnThread {
public:
    /// Starts work. Fails with std::bad_alloc.
    template <class Work>
    explicit OwnThread(Work&& work)
        : task_(std::forward<Work>(work))
        , result_(task_.get_future())
    {
        try {
            thread_ = quietThread([this] { task_(); });
            threaded_ = true;
        } catch (const std::system_error&) {
            // No thread to be had: get() does the work.
        }
    }
    OwnThread(const OwnThread&) = delete;
    OwnThread& operator=(const OwnThread&) = delete;
    ~OwnThread()
    {
        if (thread_.joinable())
            thread_.join();
    }

    /// Whether the work got a thread of its own; if not, it runs in get().
    bool threaded() const { return threaded_; }

    /// The work's result once it has ended, or what it threw; asked once.
    Result get()
    {
        if (thread_.joinable())
            thread_.join();
        else
            task_();
        return result_.get();
    }

private:
    std::packaged_task<Result()> task_;
    std::future<Result> result_;
    std::thread thread_;
    bool threaded_ = false;
};

} // namespace massage
