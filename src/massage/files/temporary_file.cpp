#include "massage/files/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <utility>

#include "massage/errors.h"
#include "massage/files/file_writer.h"
#include "massage/files/path_parts.h"
#include "massage/system/system_calls.h"

namespace massage {

namespace {

constexpr int kNameAttempts = 100;

/// Makes the new name itself durable. A folder that cannot be opened, or
/// whose file system does not flush folders (EINVAL), is no failure of the
/// save; one that fails to flush is: the new file may not outlast a power cut.
void syncFolder(const std::string& folder)
{
    UniqueFd fd(systemCalls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (fd.valid() && systemCalls().fsync(fd.get()) != 0 && errno != EINVAL)
        throw EWriteError();
}

} // namespace

TemporaryFile::TemporaryFile(const std::string& target, mode_t mode, const std::string& path)
    : target_(target)
    , folder_(folderOf(target))
    , path_(path)
    , fd_(systemCalls().open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode))
{
    // Any failure of the unnamed file (a file system without it, but also no
    // access) tries the named one, which fails in its turn where the folder
    // takes no new file at all.
    if (!fd_.valid() && !createUnderFreeName(mode))
        throw EFCreateError(path_);
}

TemporaryFile::TemporaryFile(const std::string& target, const std::string& path, UniqueFd fd)
    : target_(target)
    , folder_(folderOf(target))
    , path_(path)
    , fd_(std::move(fd))
{
}

std::unique_ptr<TemporaryFile> TemporaryFile::unnamed(const std::string& target, mode_t mode, const std::string& path)
{
    UniqueFd fd(systemCalls().open(folderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (!fd.valid())
        return nullptr;
    return std::unique_ptr<TemporaryFile>(new TemporaryFile(target, path, std::move(fd)));
}

TemporaryFile::~TemporaryFile()
{
    fd_.close();
    if (!name_.empty())
        ::unlink(name_.c_str());
}

void TemporaryFile::replaceTarget()
{
    if (systemCalls().fsync(fd_.get()) != 0)
        throw EWriteError();
    if (name_.empty()) {
        // A new target: the name is given and the file in place in one step.
        if (linkAs(target_)) {
            if (!fd_.close()) {
                ::unlink(target_.c_str());
                throw EWriteError();
            }
            syncFolder(folder_);
            return;
        }
        // A link cannot replace a file: link under a free name, then rename
        // over the target. Where the unnamed file cannot be linked at all (no
        // privilege for AT_EMPTY_PATH, no /proc), a named one takes a copy of it.
        if (errno == EEXIST ? !linkUnderFreeName() : !copyUnderFreeName())
            throw EFCreateError(path_);
    }
    if (!fd_.close())
        throw EWriteError();
    if (systemCalls().rename(name_.c_str(), target_.c_str()) != 0)
        throw EFCreateError(path_);
    name_.clear();
    syncFolder(folder_);
}

/// Gives the unnamed file the name; false with errno set where it cannot.
bool TemporaryFile::linkAs(const std::string& name) const
{
    // AT_EMPTY_PATH links the descriptor itself but needs a privilege on older
    // systems; the descriptor's entry under /proc needs /proc mounted.
    if (systemCalls().linkat(fd_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    return systemCalls().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool TemporaryFile::linkUnderFreeName()
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = freeName();
        if (linkAs(name)) {
            name_ = std::move(name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

/// Copies the unnamed file into a new one under a free name, inside the
/// kernel where it can, and flushes that; false with errno set where no name
/// is free. Fails with EWriteError where the copy or its flush fails.
bool TemporaryFile::copyUnderFreeName()
{
    const UniqueFd unnamed(fd_.release());
    struct stat status { };
    if (::fstat(unnamed.get(), &status) != 0 || !createUnderFreeName(status.st_mode & 07777))
        return false;
    // The named file was made under the umask: give it the unnamed one's mode.
    if (::fchmod(fd_.get(), status.st_mode & 07777) != 0)
        return false;
    FileWriter writer(fd_.get(), static_cast<std::uint64_t>(status.st_size), {});
    writer.copyFrom(unnamed.get(), 0, static_cast<std::uint64_t>(status.st_size));
    writer.finish();
    if (systemCalls().fsync(fd_.get()) != 0)
        throw EWriteError();
    return true;
}

bool TemporaryFile::createUnderFreeName(mode_t mode)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = freeName();
        fd_.reset(systemCalls().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd_.valid()) {
            name_ = std::move(name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

/// A hidden name beside the target, likely free; kept short enough for any
/// file system, whatever the target's length.
std::string TemporaryFile::freeName() const
{
    static thread_local std::mt19937_64 random(std::random_device {}());
    return folderOf(target_) + "/." + nameOf(target_).substr(0, 64) + "." + std::to_string(random() % 1000000000)
        + ".tmp";
}

} // namespace massage
