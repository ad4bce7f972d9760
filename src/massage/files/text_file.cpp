#include "massage/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>

#include "massage/errors.h"
#include "massage/files/early_save.h"
#include "massage/files/safe_save.h"
#include "massage/files/slice_reads.h"
#include "massage/sizes.h"
#include "massage/system/open_file.h"
#include "massage/text/load_pass.h"
#include "massage/text_budget.h"

namespace massage {

namespace {

/// The smallest buffer a file is read into.
constexpr std::uint64_t kSmallestSliceBytes = 64 * 1024;

/// The whole file at path through the load pass, as loadFromFile takes it
/// for a list that takes at most maxTextSize bytes.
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
    LoadPass::Follower follower;
    if (early)
        follower = [early](std::string_view normalised) { early->add(normalised); };
    LoadPass pass(maxTextSize, static_cast<std::size_t>(fileSize), std::move(follower));
    std::uint64_t done = 0;
    readSlices(fd.get(), slice.get(), sliceBytes, fileSize, !S_ISREG(status.st_mode), progress, done,
        [&](std::string_view bytes) {
            pass.feed(bytes);
            return true;
        });
    IndexedText text = pass.finish();
    if (early)
        early->finishWrites();
    report(progress, RunStep::Load, done, fileSize);
    return text;
}

} // namespace

void loadFromFile(LineList& list, const std::string& path, const Progress& progress, EarlySave* early)
{
    list.setText(readTextFile(path, list.maxTextSize(), progress, early));
}

void saveToFile(const LineList& list, const std::string& path, const Progress& progress, EarlySave* early)
{
    // The store's bytes go from its memfd straight to the disk, or to the file
    // inside the kernel; only the bytes typed since pass through user memory.
    // A massaged form is made a buffer at a time, with what was typed among
    // it, and each buffer written while it is still in the cache.
    saveFileSafely(
        path, list.size(),
        [&list](FileWriter& writer) {
            if (list.isMassaged()) {
                writer.writeMade(list.size(), [&list](std::uint64_t offset, std::size_t length, char* out) {
                    list.copyOut(static_cast<std::size_t>(offset), length, out);
                });
                return;
            }
            list.forEachSpan([&](const PieceTable::Span& span) {
                if (span.inStore && list.storeFd() >= 0)
                    writer.copyFrom(list.storeFd(), span.storeOffset, span.bytes.size());
                else
                    writer.write(span.bytes);
            });
        },
        progress, list.isMassaged() ? early : nullptr);
}

} // namespace massage
