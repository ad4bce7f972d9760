#pragma once

#include <signal.h>

namespace massage {

/// While it lives, a write on the calling thread past the file-size limit or
/// into a pipe whose reader has gone fails with EFBIG or EPIPE (reported as
/// EWriteError) instead of ending the process with SIGXFSZ or SIGPIPE. Such a
/// signal raised meanwhile is consumed when it ends, not delivered.
class WriteSignalsBlocked {
public:
    WriteSignalsBlocked();
    WriteSignalsBlocked(const WriteSignalsBlocked&) = delete;
    WriteSignalsBlocked& operator=(const WriteSignalsBlocked&) = delete;
    ~WriteSignalsBlocked();

private:
    sigset_t before_; // the thread's mask as it was
    sigset_t blocked_; // the signals this guard blocked, not already blocked by the caller
};

} // namespace massage
