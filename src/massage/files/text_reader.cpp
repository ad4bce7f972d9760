#include "massage/files/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "massage/errors.h"
#include "massage/files/slice_reads.h"
#include "massage/passes/load_pass.h"
#include "massage/sizes.h"
#include "massage/system/open_file.h"
#include "massage/text_budget.h"

namespace massage {

namespace {

/// The smallest buffer a file is read into.
constexpr std::uint64_t kSmallestSliceBytes = 64 * 1024;

} // namespace

IndexedText readTextFile(const std::string& path, std::size_t maxTextSize, const Progress& progress, EarlySave* early)
{
    const UniqueFd fd = openFile(path, O_RDONLY);
    struct stat status { };
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || S_ISDIR(status.st_mode))
        throw EFOpenError(path);
    const std::uint64_t fileSize = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    // Refused at once where even the file's bytes would not fit.
    TextBudget(maxTextSize).take(fileSize);
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // Read a slice at a time into one buffer, which stays in the cache from
    // one read to the next. A small file costs a small buffer: one byte more
    // than the file, so that its end is seen in one read, but at least 64 KiB,
    // as a file may say it is empty and not be (those of /proc) or grow. A
    // pipe or a device, whose size is not known, gets a whole slice.
    const std::size_t sliceBytes = S_ISREG(status.st_mode)
        ? static_cast<std::size_t>(std::clamp<std::uint64_t>(fileSize + 1, kSmallestSliceBytes, kSliceBytes))
        : kSliceBytes;
    const std::unique_ptr<char[]> slice
        = withinCapacity([&] { return std::make_unique_for_overwrite<char[]>(sliceBytes); });
    LoadPass pass(maxTextSize, static_cast<std::size_t>(fileSize), early);
    std::uint64_t done = 0;
    readSlices(fd.get(), slice.get(), sliceBytes, fileSize, !S_ISREG(status.st_mode), progress, done,
        [&](std::string_view bytes) {
            pass.feed(bytes);
            return true;
        });
    IndexedText text = pass.finish();
    report(progress, RunStep::Load, done, fileSize);
    return text;
}

} // namespace massage
