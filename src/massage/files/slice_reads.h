#pragma once

#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "massage/errors.h"
#include "massage/progress.h"
#include "massage/system/uninterrupted.h"

namespace massage {

/// Reads fd to its end into slice, sliceBytes at a time, handing each read's
/// bytes to take, which returns false to stop there; reports how far it is to
/// progress as a load does (every kReportSpacing bytes, or every read where the
/// file trickles: a pipe or a device, which may be slow and must be stoppable).
/// done counts the bytes read. Returns whether it read to the end. Fails with EReadError; stops with
/// Cancelled where progress asks to.
template <class Take>
bool readSlices(int fd, char* slice, std::size_t sliceBytes, std::uint64_t fileSize, bool trickles,
    const Progress& progress, std::uint64_t& done, Take&& take)
{
    SpacedReports reports(progress, RunStep::Load, fileSize);
    for (;;) {
        reports.at(done, trickles);
        const ssize_t n = uninterrupted([&] { return ::read(fd, slice, sliceBytes); });
        if (n < 0)
            throw EReadError();
        if (n == 0)
            return true;
        done += static_cast<std::uint64_t>(n);
        if (!take(std::string_view(slice, static_cast<std::size_t>(n))))
            return false;
    }
}

} // namespace massage
