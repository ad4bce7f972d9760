#include "massage/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <random>

#include "massage/errors.h"
#include "massage/text_file.h"
#include "massage/unique_fd.h"

namespace massage {

namespace {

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

/// Opens without blocking on a pipe that has no other end yet, then goes back
/// to ordinary blocking writes.
int openUnblocked(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void writeInPlace(const std::string& path, const std::string& target, std::uint64_t size,
    const std::function<void(FileWriter&)>& fill, const Progress& progress)
{
    UniqueFd fd(openUnblocked(target, O_WRONLY | O_TRUNC));
    if (!fd.valid())
        throw EFCreateError(path);
    FileWriter writer(fd.get(), size, progress);
    fill(writer);
    report(progress, RunStep::Save, size, size);
    if (!fd.close())
        throw EWriteError();
}

} // namespace

void saveFileSafely(
    const std::string& path, std::uint64_t size, const std::function<void(FileWriter&)>& fill, const Progress& progress)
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
        writeInPlace(path, target, size, fill, progress);
        return;
    }
    // A rename ignores the old file's own mode: keep a read-only file's protection.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw EFCreateError(path);

    TemporaryFile temporary(target, exists ? 0600 : 0666);
    if (!temporary.created())
        throw EFCreateError(path);
    FileWriter writer(temporary.fd(), size, progress);
    fill(writer);
    report(progress, RunStep::Save, size, size);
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

void writeTextFileSafely(const std::string& path, std::string_view bytes, const Progress& progress)
{
    saveFileSafely(
        path, bytes.size(), [&](FileWriter& writer) { writer.write(bytes); }, progress);
}

} // namespace massage
