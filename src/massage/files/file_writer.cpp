#include "massage/files/file_writer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "massage/errors.h"

namespace massage {

namespace {

// How much is written between two progress reports.
constexpr std::uint64_t kReportSpacing = std::uint64_t { 4 } << 20;
// Linux moves at most about 2 GiB in one call, and one call for a whole
// gigabyte was measured slower than calls of a megabyte.
constexpr std::size_t kWriteChunk = std::size_t { 1 } << 20;
// How much is written between two requests to start writing back to disk.
constexpr std::uint64_t kWritebackSpacing = std::uint64_t { 32 } << 20;
// How much is written straight to the disk between two flushes of its cache.
constexpr std::uint64_t kFlushSpacing = std::uint64_t { 256 } << 20;
// Below this, one write() costs less than lending the pages through a pipe.
constexpr std::size_t kLendAtLeast = std::size_t { 64 } << 10;

std::uint64_t alignDown(std::uint64_t n, std::uint64_t alignment)
{
    return n - n % alignment;
}

/// A read-only mapping of part of a file, unmapped when it goes.
class MappedPages {
public:
    MappedPages(int fd, std::uint64_t offset, std::uint64_t length)
        : length_(length)
        , data_(::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset)))
    {
    }
    MappedPages(const MappedPages&) = delete;
    MappedPages& operator=(const MappedPages&) = delete;
    ~MappedPages()
    {
        if (valid())
            ::munmap(data_, length_);
    }

    bool valid() const { return data_ != MAP_FAILED; }
    const char* data() const { return static_cast<const char*>(data_); }

private:
    std::uint64_t length_;
    void* data_;
};

/// Writes to an open file go straight to the disk (O_DIRECT) while this lives;
/// afterwards, for the rest of the save and whatever follows, through the page cache again.
class DirectWrites {
public:
    explicit DirectWrites(int fd)
        : fd_(fd)
        , flags_(::fcntl(fd, F_GETFL))
        , on_(flags_ >= 0 && ::fcntl(fd, F_SETFL, flags_ | O_DIRECT) == 0)
    {
    }
    DirectWrites(const DirectWrites&) = delete;
    DirectWrites& operator=(const DirectWrites&) = delete;
    ~DirectWrites()
    {
        if (on_)
            ::fcntl(fd_, F_SETFL, flags_);
    }

    bool on() const { return on_; }

private:
    int fd_;
    int flags_;
    bool on_;
};

bool isRegularFile(int fd)
{
    struct stat status { };
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

/// Whether a kernel copy failed only because the files or the system do not take part in it.
bool notSupported(int error)
{
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == EBADF;
}

} // namespace

FileWriter::FileWriter(int fd, std::uint64_t expected, const Progress& progress)
    : fd_(fd)
    , expected_(expected)
    , progress_(progress)
    , regularFile_(isRegularFile(fd))
    , start_(regularFile_ ? static_cast<std::uint64_t>(std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0)) : 0)
    // Lent pages and pages of the source moved into a pipe or a device would be read
    // later, after the text may have changed: only a regular file copies them at once.
    , lending_(regularFile_)
    , direct_(regularFile_)
    , kernelCopy_(regularFile_ ? KernelCopy::CopyFileRange : KernelCopy::None)
    , pageSize_(static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)))
{
}

std::uint64_t FileWriter::nextPiece(std::uint64_t length)
{
    if (written_ >= nextReport_) {
        report(progress_, RunStep::Save, written_, expected_);
        nextReport_ = written_ + kReportSpacing;
    }
    return std::min(length, nextReport_ - written_);
}

void FileWriter::wrote(std::uint64_t n)
{
    written_ += n;
    // Starting the disk's work as the file grows, rather than leaving it all
    // to the final fsync, was measured to shorten that wait (see BENCHMARKS.md).
    // It is advice: a failure here shows again, and is reported, at the fsync.
    if (regularFile_ && written_ - writebackFrom_ >= kWritebackSpacing) {
        ::sync_file_range(fd_, static_cast<off64_t>(start_ + writebackFrom_),
            static_cast<off64_t>(written_ - writebackFrom_), SYNC_FILE_RANGE_WRITE);
        writebackFrom_ = written_;
    }
}

void FileWriter::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, nextPiece(bytes.size()));
        lending_ = lending_ && piece.size() >= kLendAtLeast && lend(piece);
        if (!lending_)
            writeAll(piece);
        bytes.remove_prefix(piece.size());
    }
}

void FileWriter::copyFrom(int fd, std::uint64_t offset, std::uint64_t length)
{
    // Up to the file's next page boundary and after the last whole page the
    // bytes go through the page cache; the pages between go straight to the
    // disk where the source lines up with the file.
    const std::uint64_t position = start_ + written_;
    if (offset % pageSize_ != position % pageSize_) {
        copyThroughCache(fd, offset, length);
        return;
    }
    const std::uint64_t head = std::min(length, (pageSize_ - position % pageSize_) % pageSize_);
    copyThroughCache(fd, offset, head);
    const std::uint64_t direct = writeDirect(fd, offset + head, alignDown(length - head, pageSize_));
    copyThroughCache(fd, offset + head + direct, length - head - direct);
}

void FileWriter::copyThroughCache(int fd, std::uint64_t offset, std::uint64_t length)
{
    while (length > 0) {
        const std::uint64_t piece = nextPiece(length);
        if (!copyInKernel(fd, offset, piece))
            readAndWrite(fd, offset, piece);
        offset += piece;
        length -= piece;
    }
}

/// Writes length bytes of fd from offset, both whole pages at page boundaries
/// of the source and of the file, with O_DIRECT: from the source's pages to
/// the disk, past the page cache. For a file of gigabytes this was measured
/// several times quicker than filling the page cache and flushing it, whose
/// fresh pages cost the most. Gives how many bytes it wrote: fewer than length
/// where the file or the source does not take part (a file that refuses is
/// not asked again); fails with EWriteError where writing fails.
std::uint64_t FileWriter::writeDirect(int fd, std::uint64_t offset, std::uint64_t length)
{
    if (!direct_ || length == 0)
        return 0;
    const DirectWrites directWrites(fd_);
    if (!directWrites.on()) {
        direct_ = false;
        return 0;
    }
    std::uint64_t done = 0;
    while (done < length) {
        // A report may fall inside a page; the piece then runs on to the page's end.
        const std::uint64_t piece = std::max(alignDown(nextPiece(length - done), pageSize_), pageSize_);
        // A piece at a time, so that the process never maps more than a piece of the text.
        const MappedPages source(fd, offset + done, piece);
        if (!source.valid())
            break;
        ssize_t n;
        do
            n = ::write(fd_, source.data(), static_cast<std::size_t>(piece));
        while (n < 0 && errno == EINTR);
        if (n < 0 && errno == EINVAL) {
            // Alignment that this file system does not take, or no direct writes at all.
            direct_ = false;
            break;
        }
        if (n <= 0)
            throw EWriteError();
        wrote(static_cast<std::uint64_t>(n));
        done += static_cast<std::uint64_t>(n);
        flushNowAndThen(static_cast<std::uint64_t>(n));
        if (static_cast<std::uint64_t>(n) % pageSize_ != 0)
            break; // a short write leaves the file off its page boundary
    }
    return done;
}

/// Direct writes can get far ahead of the disk's own cache (here, a virtual
/// disk's host), and the final fsync then waits for all of it in one call
/// that answers no events for seconds. Flushing as the file grows keeps each
/// wait short, for about the same time in all.
void FileWriter::flushNowAndThen(std::uint64_t written)
{
    unflushed_ += written;
    if (unflushed_ < kFlushSpacing)
        return;
    // An error is told to one flush only: it must be reported here, not left to the final fsync.
    if (::fdatasync(fd_) != 0)
        throw EWriteError();
    unflushed_ = 0;
}

void FileWriter::writeAll(std::string_view piece)
{
    while (!piece.empty()) {
        const ssize_t n = ::write(fd_, piece.data(), std::min(piece.size(), kWriteChunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError();
        wrote(static_cast<std::uint64_t>(n));
        piece.remove_prefix(static_cast<std::size_t>(n));
    }
}

/// Hands the piece to the file through a pipe: vmsplice lends the text's pages
/// to the pipe and splice copies them into the file inside the kernel, which
/// was measured several times quicker than write() for a gigabyte. Gives false,
/// having written nothing, where the system or the file does not take part;
/// fails with EWriteError where writing fails part way.
bool FileWriter::lend(std::string_view piece)
{
    if (!pipeIn_.valid()) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        pipeOut_.reset(ends[0]);
        pipeIn_.reset(ends[1]);
        ::fcntl(pipeIn_.get(), F_SETPIPE_SZ, static_cast<int>(kWriteChunk)); // a larger pipe where allowed
        const int size = ::fcntl(pipeIn_.get(), F_GETPIPE_SZ);
        if (size <= 0)
            return false;
        pipeSize_ = static_cast<std::size_t>(size);
    }
    bool any = false;
    while (!piece.empty()) {
        // The pipe is empty here and takes the whole piece, so lending never waits.
        iovec lent { const_cast<char*>(piece.data()), std::min(piece.size(), pipeSize_) };
        const ssize_t n = ::vmsplice(pipeIn_.get(), &lent, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!any)
                return false;
            throw EWriteError();
        }
        // The pipe only borrows the pages: empty it before lending more.
        for (std::size_t pending = static_cast<std::size_t>(n); pending > 0;) {
            const ssize_t moved = ::splice(pipeOut_.get(), nullptr, fd_, nullptr, pending, 0);
            if (moved < 0 && errno == EINTR)
                continue;
            if (moved < 0 && !any && errno == EINVAL)
                return false; // a file that splice cannot write to; the pipe is dropped with what it holds
            if (moved <= 0)
                throw EWriteError();
            any = true;
            wrote(static_cast<std::uint64_t>(moved));
            pending -= static_cast<std::size_t>(moved);
        }
        piece.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

/// Copies inside the kernel, the first way that the two files take part in:
/// copy_file_range (which may share blocks on the same file system), then
/// sendfile. Gives false, having written nothing of the piece, where neither
/// does; fails with EWriteError where writing fails part way.
bool FileWriter::copyInKernel(int from, std::uint64_t offset, std::uint64_t length)
{
    bool any = false;
    while (length > 0 && kernelCopy_ != KernelCopy::None) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kReportSpacing));
        ssize_t n;
        if (kernelCopy_ == KernelCopy::CopyFileRange) {
            auto in = static_cast<off64_t>(offset);
            n = ::copy_file_range(from, &in, fd_, nullptr, want, 0);
        } else {
            auto in = static_cast<off_t>(offset);
            n = ::sendfile(fd_, from, &in, want);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !any && notSupported(errno)) {
            kernelCopy_ = kernelCopy_ == KernelCopy::CopyFileRange ? KernelCopy::Sendfile : KernelCopy::None;
            continue;
        }
        if (n <= 0)
            throw EWriteError(); // a failed write, or a source shorter than asked for
        any = true;
        wrote(static_cast<std::uint64_t>(n));
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
    return length == 0;
}

void FileWriter::readAndWrite(int from, std::uint64_t offset, std::uint64_t length)
{
    const std::unique_ptr<char[]> buffer(new char[kWriteChunk]);
    while (length > 0) {
        const ssize_t n
            = ::pread(from, buffer.get(), std::min<std::uint64_t>(length, kWriteChunk), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError(); // the source could not give what was asked of it
        writeAll({ buffer.get(), static_cast<std::size_t>(n) });
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
}

} // namespace massage
