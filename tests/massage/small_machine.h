#pragma once

// A machine whose memory available is small, said through
// massage::ScopedSystemCalls as the system says it: a fixed amount less what
// the program's texts hold in memfds, shared memory it does not count as
// available.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "massage/system/system_calls.h"

namespace testfiles {

/// The bytes this process holds in the text stores' memfds, each counted once.
inline std::size_t heldInMemfds()
{
    std::size_t held = 0;
    std::set<ino_t> seen;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat status { };
        if (!error && target.rfind("/memfd:vorl-text", 0) == 0 && ::stat(entry.path().c_str(), &status) == 0
            && seen.insert(status.st_ino).second)
            held += static_cast<std::size_t>(status.st_size);
    }
    return held;
}

/// The system's calls on a machine with memory bytes to give, less what the texts hold.
class SmallMachine : public massage::SystemCalls {
public:
    explicit SmallMachine(std::size_t memory)
        : memory_(memory)
    {
    }

    std::size_t availableMemory() override { return memory_ - std::min(memory_, heldInMemfds()); }

private:
    const std::size_t memory_;
};

/// The largest text the program takes with available bytes to be had: an
/// eighth kept back for the rest of the machine.
inline std::size_t largestWith(std::size_t available)
{
    return available - available / 8;
}

} // namespace testfiles
