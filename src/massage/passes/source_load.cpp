#include "massage/passes/source_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "massage/errors.h"
#include "massage/files/slice_reads.h"
#include "massage/files/text_file.h"
#include "massage/rules/line_breaks.h"
#include "massage/sizes.h"
#include "massage/system/open_file.h"

namespace massage {

namespace {

/// The bytes of the stores the lists' texts hold, each store counted once.
std::size_t heldBytes(const LineList& source, const LineList& destination)
{
    const TextStore* const sourceStore = source.baseStore();
    const TextStore* const destinationStore = destination.baseStore();
    std::size_t held = sourceStore ? sourceStore->size() : 0;
    if (destinationStore && destinationStore != sourceStore)
        held += destinationStore->size();
    return held;
}

/// The size of the regular file at path; none where it is no regular file or
/// cannot be looked at (the load then says why).
std::optional<std::uint64_t> regularFileSize(const std::string& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

/// Whether the file at path, its line ends normalised, is exactly the bytes
/// of list's text: read a slice at a time and compared where the text lies.
/// Fails with EFOpenError or EReadError; reports to progress as a load does.
bool holdsTextOf(const std::string& path, const LineList& list, std::uint64_t fileSize, const Progress& progress)
{
    const UniqueFd fd = openFile(path, O_RDONLY);
    if (!fd.valid())
        throw EFOpenError(path);
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const auto slice = withinCapacity([] { return std::make_unique_for_overwrite<char[]>(kSliceBytes); });
    const auto normalised
        = withinCapacity([] { return std::make_unique_for_overwrite<char[]>(LineBreakNormaliser::room(kSliceBytes)); });
    LineBreakNormaliser breaks;
    std::string buffer;
    std::size_t at = 0; // in the text
    std::uint64_t done = 0;
    const bool same
        = readSlices(fd.get(), slice.get(), kSliceBytes, fileSize, false, progress, done, [&](std::string_view bytes) {
              const std::string_view made(normalised.get(), breaks.normalise(bytes, normalised.get()));
              if (made.size() > list.size() - at || list.bytes(at, made.size(), buffer) != made)
                  return false;
              at += made.size();
              return true;
          });
    if (!same)
        return false;
    report(progress, RunStep::Load, done, fileSize);
    return at == list.size();
}

} // namespace

void loadSource(
    const std::string& path, LineList& source, LineList& destination, const Progress& progress, EarlySave* early)
{
    const std::size_t held = heldBytes(source, destination);
    const std::optional<std::uint64_t> fileSize = regularFileSize(path);
    // Normalising may lengthen a text, never shorten it: a file larger than
    // what fits beside the lists' store cannot fit there once normalised.
    if (held > 0 && fileSize && *fileSize > source.maxTextSize() && *fileSize <= source.maxTextSizeWith(held)) {
        if (holdsTextOf(path, source, *fileSize, progress))
            return;
        destination.clear();
        source.clear();
    }
    loadFromFile(source, path, progress, early);
}

} // namespace massage
