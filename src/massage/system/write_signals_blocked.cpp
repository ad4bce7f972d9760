#include "massage/system/write_signals_blocked.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>
#include <initializer_list>

namespace massage {

// The kernel raises SIGXFSZ and SIGPIPE on the thread that writes, and their
// default action ends the whole process: a file-size limit or a reader that
// goes away would kill the window without a word. Blocking them on this
// thread for the duration of the writes makes the write fail with an error
// the save reports like any other, wherever the save is called from (the
// window, the benchmarks, the fuzz target), without the program changing the
// signals' process-wide disposition at start-up, which would also change them
// for every other thread and for any handler the caller installed. A blocked
// signal stays pending, so it is taken off again (sigtimedwait with no wait)
// before the mask is restored; one sent to the process from outside during
// the save is taken with it, the one cost of this way. Signals that the
// caller already blocks are left alone, pending or not: they are the caller's.

WriteSignalsBlocked::WriteSignalsBlocked()
{
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGXFSZ);
    sigaddset(&both, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &both, &before_);
    sigemptyset(&blocked_);
    for (const int signal : { SIGXFSZ, SIGPIPE })
        if (!sigismember(&before_, signal))
            sigaddset(&blocked_, signal);
}

WriteSignalsBlocked::~WriteSignalsBlocked()
{
    // The caller reads errno of the write that failed after this guard ends.
    const int writeError = errno;
    const timespec noWait {};
    for (;;) {
        const int taken = sigtimedwait(&blocked_, nullptr, &noWait);
        if (taken < 0 && errno != EINTR)
            break; // EAGAIN: none pending any more
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    errno = writeError;
}

} // namespace massage
