#pragma once

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace massage {

/// Starts work on a new thread that takes no signal: those meant for the
/// process go to its other threads, and a SIGXFSZ or SIGPIPE that the
/// thread's own write raises stays pending on it, harmless, and ends with it,
/// while the write fails with EFBIG or EPIPE for the thread to deal with.
/// Fails with std::system_error where no thread can be had.
template <class Work> std::thread quietThread(Work&& work)
{
    // A thread is born with the mask of the thread that starts it.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        std::thread thread(std::forward<Work>(work));
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return thread;
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
}

} // namespace massage
