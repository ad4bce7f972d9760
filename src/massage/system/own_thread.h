#pragma once

#include <future>
#include <system_error>
#include <utility>

namespace massage {

/// Starts work on a thread of its own; where no thread can be had, it runs
/// when its result is asked for, on the thread that asks. Either way the
/// future's get() gives its result or throws what it threw, and the future
/// waits for it to end when it goes.
template <class Work> auto onOwnThread(Work&& work) -> std::future<decltype(work())>
{
    try {
        return std::async(std::launch::async, std::forward<Work>(work));
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::forward<Work>(work));
    }
}

} // namespace massage
