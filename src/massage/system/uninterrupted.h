#pragma once

#include <cerrno>

namespace massage {

/// Makes a system call again for as long as a signal interrupts it (it
/// returns -1 with errno EINTR), and gives what it returned at last.
template <class Call> auto uninterrupted(Call&& call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

} // namespace massage
