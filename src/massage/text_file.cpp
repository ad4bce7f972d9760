#include "massage/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <new>
#include <random>

#include "massage/errors.h"
#include "massage/unique_fd.h"

namespace massage {

namespace {

// Linux moves at most about 2 GiB in one write call, and one call for a whole
// gigabyte was measured slower than calls of a megabyte.
constexpr std::size_t kWriteChunk = std::size_t { 1 } << 20;
// How much is written between two progress reports.
constexpr std::size_t kReportSpacing = std::size_t { 16 } << 20;

/// Opens without blocking on a pipe that has no other end yet, then goes back
/// to ordinary blocking reads and writes.
int openUnblocked(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void writeAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left < kWriteChunk ? left : kWriteChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError();
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

/// Hands the bytes to a file through a pipe: vmsplice lends the text's pages
/// to the pipe and splice copies them into the file inside the kernel, which
/// was measured several times quicker than write() for a gigabyte. Gives false,
/// having written nothing, where the system or the file does not take part;
/// fails with EWriteError where writing fails part way.
bool spliceAll(int fd, std::string_view bytes)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const UniqueFd out(ends[0]);
    const UniqueFd in(ends[1]);
    ::fcntl(in.get(), F_SETPIPE_SZ, static_cast<int>(kWriteChunk)); // a larger pipe where allowed
    const int pipeSize = ::fcntl(in.get(), F_GETPIPE_SZ);
    if (pipeSize <= 0)
        return false;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool wroteAny = false;
    while (left > 0) {
        // The pipe is empty here and takes the whole piece, so lending never waits.
        iovec piece { const_cast<char*>(p), std::min(left, static_cast<std::size_t>(pipeSize)) };
        const ssize_t lent = ::vmsplice(in.get(), &piece, 1, 0);
        if (lent < 0 && errno == EINTR)
            continue;
        if (lent <= 0) {
            if (!wroteAny)
                return false;
            throw EWriteError();
        }
        // The pipe only borrows the pages: empty it before lending more.
        for (std::size_t pending = static_cast<std::size_t>(lent); pending > 0;) {
            const ssize_t moved = ::splice(out.get(), nullptr, fd, nullptr, pending, 0);
            if (moved < 0 && errno == EINTR)
                continue;
            if (moved < 0 && !wroteAny && errno == EINVAL)
                return false; // a file that splice cannot write to
            if (moved <= 0)
                throw EWriteError();
            wroteAny = true;
            pending -= static_cast<std::size_t>(moved);
        }
        p += lent;
        left -= static_cast<std::size_t>(lent);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Follows symbolic links at the end of path, so that the file they lead to is
/// replaced rather than the link. A link to nowhere gives the path it names.
std::string followLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
        if (n < 0)
            return current;
        std::string next(target, static_cast<std::size_t>(n));
        if (next.front() != '/')
            next = folderOf(current) + "/" + next;
        current = std::move(next);
    }
    throw EFCreateError(path); // a loop of links
}

/// A new file beside the destination, removed again unless it was renamed.
class TemporaryFile {
public:
    TemporaryFile(const std::string& destination, mode_t mode)
    {
        // Keep the name short enough for any file system, whatever the destination's length.
        const std::string stem = folderOf(destination) + "/." + nameOf(destination).substr(0, 64) + ".";
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = stem + std::to_string(random() % 1000000000) + ".tmp";
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                fd_.reset(fd);
                name_ = std::move(name);
                return;
            }
            if (errno != EEXIST)
                return;
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        fd_.close();
        if (!name_.empty())
            ::unlink(name_.c_str());
    }

    bool created() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    bool close() { return fd_.close(); }
    const std::string& name() const { return name_; }
    void keep() { name_.clear(); }

private:
    UniqueFd fd_;
    std::string name_;
};

void syncFolder(const std::string& folder)
{
    // Makes the rename itself durable; a folder that refuses is no failure of the save.
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

void writeInPlace(const std::string& path, const std::string& target, std::string_view bytes)
{
    UniqueFd fd(openUnblocked(target, O_WRONLY | O_TRUNC));
    if (!fd.valid())
        throw EFCreateError(path);
    writeAll(fd.get(), bytes);
    if (!fd.close())
        throw EWriteError();
}

} // namespace

void writeTextFileSafely(const std::string& path, std::string_view bytes, const Progress& progress)
{
    if (path.empty())
        throw EFCreateError(path);
    const std::string target = followLinks(path);
    struct stat old { };
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        throw EFCreateError(path);
    if (exists && !S_ISREG(old.st_mode)) {
        // Renaming over a device or a pipe would replace it with a plain file.
        writeInPlace(path, target, bytes);
        return;
    }
    // A rename ignores the old file's own mode: keep a read-only file's protection.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw EFCreateError(path);

    TemporaryFile temporary(target, exists ? 0600 : 0666);
    if (!temporary.created())
        throw EFCreateError(path);
    bool splicing = true;
    for (std::size_t done = 0; done < bytes.size(); done += kReportSpacing) {
        report(progress, RunStep::Save, done, bytes.size());
        const std::string_view piece = bytes.substr(done, kReportSpacing);
        splicing = splicing && spliceAll(temporary.fd(), piece);
        if (!splicing)
            writeAll(temporary.fd(), piece);
    }
    report(progress, RunStep::Save, bytes.size(), bytes.size());
    if (exists) {
        // Owner first: changing it clears set-user-ID bits that fchmod then restores.
        // Only a privileged user may give the file away; others keep it as their own.
        [[maybe_unused]] const int chowned = ::fchown(temporary.fd(), old.st_uid, old.st_gid);
        if (::fchmod(temporary.fd(), old.st_mode & 07777) != 0)
            throw EFCreateError(path);
    }
    if (::fsync(temporary.fd()) != 0 || !temporary.close())
        throw EWriteError();
    if (::rename(temporary.name().c_str(), target.c_str()) != 0)
        throw EFCreateError(path);
    temporary.keep();
    syncFolder(folderOf(target));
}

} // namespace massage
