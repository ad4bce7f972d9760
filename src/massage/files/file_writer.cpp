#include "massage/files/file_writer.h"

#include <sys/stat.h>

#include "massage/errors.h"
#include "massage/files/copy_through_memory.h"
#include "massage/files/kernel_copy.h"
#include "massage/files/made_buffers.h"
#include "massage/files/pipe_lending.h"
#include "massage/files/plain_writes.h"

namespace massage {

namespace {

// How much is written between two flushes asked for (see BENCHMARKS.md).
constexpr std::uint64_t kFlushSpacing = std::uint64_t { 32 } << 20;

// What writeMade makes at once: small enough to stay in the processor's
// last-level cache between being made and being written, large enough that
// the writes are few.
constexpr std::size_t kMadeBytes = std::size_t { 4 } << 20;

bool isRegularFile(int fd)
{
    struct stat status { };
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

FileWriter::FileWriter(int fd, std::uint64_t expected, const Progress& progress)
    : reports_(progress, RunStep::Save, expected)
    , regularFile_(isRegularFile(fd))
    , flush_(fd)
{
    const auto add = [this]<class Way>(std::unique_ptr<Way> way) {
        Way* const raw = way.get();
        owned_.push_back(std::move(way));
        return raw;
    };
    PlainWrites* const plain = add(std::make_unique<PlainWrites>(fd));
    WritingWay* const throughMemory = add(std::make_unique<CopyThroughMemory>(*plain));
    // Lent pages and pages of the source moved into a pipe or a device would
    // be read later, after the text may have changed: only a regular file
    // copies them at once.
    if (!regularFile_) {
        fromMemory_ = { plain };
        fromFile_ = { throughMemory };
        return;
    }
    WritingWay* const lending = add(std::make_unique<PipeLending>(fd));
    WritingWay* const copyFileRange = add(std::make_unique<KernelCopy>(fd, KernelCopy::Call::CopyFileRange));
    WritingWay* const sendfile = add(std::make_unique<KernelCopy>(fd, KernelCopy::Call::Sendfile));
    fromMemory_ = { lending, plain };
    fromFile_ = { copyFileRange, sendfile, throughMemory };
}

FileWriter::~FileWriter() = default;

void FileWriter::write(std::string_view bytes)
{
    moveAll(WriteSource::memory(bytes), fromMemory_);
}

void FileWriter::copyFrom(int fd, std::uint64_t offset, std::uint64_t length)
{
    moveAll(WriteSource::file(fd, offset, length), fromFile_);
}

void FileWriter::writeMade(std::uint64_t length, const MakeBytes& make)
{
    MadeBuffers made(length, kMadeBytes, make);
    for (std::string_view buffer = made.next(); !buffer.empty(); buffer = made.next())
        write(buffer);
}

void FileWriter::finish()
{
    if (!flush_.finish())
        throw EWriteError();
}

void FileWriter::moveAll(WriteSource source, const Ways& ways)
{
    while (source.length > 0) {
        reports_.at(written_);
        const WriteSource portion = source.first(reports_.untilNext(written_));
        std::uint64_t moved = 0;
        // The last way of each list takes part in every source, or fails.
        for (auto way = ways.begin(); moved == 0 && way != ways.end(); ++way)
            moved = (*way)->move(portion);
        wrote(moved);
        source = source.after(moved);
    }
}

void FileWriter::wrote(std::uint64_t n)
{
    written_ += n;
    unflushed_ += n;
    // Flushing as the file grows, on a thread of its own, rather than
    // leaving it all to the final fsync, was measured to shorten that wait
    // to almost nothing (see BENCHMARKS.md).
    if (regularFile_ && unflushed_ >= kFlushSpacing) {
        flush_.ask(written_);
        unflushed_ = 0;
    }
}

} // namespace massage
