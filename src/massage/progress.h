#pragma once

#include <cstdint>
#include <exception>
#include <functional>

namespace massage {

/// The steps of a copy run, as a progress report names them.
enum class RunStep { Load, Massage, Save };

/// Told by a long pass, every few MiB and once at its end, how far it is:
/// bytes done against bytes expected (0 where the total is unknown, as for a
/// pipe or a device). Returns false to ask the pass to stop; it then throws
/// Cancelled, leaving things as its failure would.
using Progress = std::function<bool(RunStep step, std::uint64_t done, std::uint64_t expected)>;

/// A pass stopped because its progress callback asked it to: the user's
/// choice, not a failure, so no message is shown for it.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

/// Tells progress (where there is one) how far step is; throws Cancelled
/// where it asks to stop.
inline void report(const Progress& progress, RunStep step, std::uint64_t done, std::uint64_t expected)
{
    if (progress && !progress(step, done, expected))
        throw Cancelled();
}

} // namespace massage
