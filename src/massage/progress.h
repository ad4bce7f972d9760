#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "massage/sizes.h"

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

/// The reports of one step of a long pass, a portion (kReportSpacing bytes)
/// apart: the first at its start, none more often.
class SpacedReports {
public:
    SpacedReports(Progress progress, RunStep step, std::uint64_t expected)
        : progress_(std::move(progress))
        , step_(step)
        , expected_(expected)
    {
    }

    /// Tells progress that done bytes are done where a portion has passed
    /// since the last report, or always where every call is to be told (a
    /// file that trickles in); throws Cancelled where it asks to stop.
    void at(std::uint64_t done, bool always = false)
    {
        if (always || done >= next_) {
            report(progress_, step_, done, expected_);
            next_ = done + kReportSpacing;
        }
    }
    /// The bytes from done, which at() was told last, to the next report.
    std::uint64_t untilNext(std::uint64_t done) const { return next_ - done; }

private:
    Progress progress_;
    RunStep step_;
    std::uint64_t expected_;
    std::uint64_t next_ = 0;
};

} // namespace massage
