#include "massage/files/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "massage/errors.h"
#include "massage/files/path_parts.h"
#include "massage/files/temporary_file.h"
#include "massage/system/open_file.h"
#include "massage/system/system_calls.h"
#include "massage/system/unique_fd.h"
#include "massage/system/write_signals_blocked.h"

namespace massage {

namespace {

constexpr std::size_t kLongestLinkTarget = std::size_t { 1 } << 20;

/// The whole target of the link at link; empty where it is no link. Fails
/// with EFCreateError for path, the name the user gave, where the target is
/// longer than any a file system gives.
std::string linkTarget(const std::string& link, const std::string& path)
{
    // A target that fills the buffer may have been cut short: ask again with
    // more room, up to a length no file system gives a link.
    for (std::size_t room = PATH_MAX; room <= kLongestLinkTarget; room *= 2) {
        std::string target(room, '\0');
        const ssize_t n = systemCalls().readlink(link.c_str(), target.data(), room);
        if (n <= 0)
            return {};
        if (static_cast<std::size_t>(n) < room) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
    }
    throw EFCreateError(path);
}

/// Follows symbolic links at the end of path, so that the file they lead to is
/// replaced rather than the link. A link to nowhere gives the path it names.
std::string followLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::string next = linkTarget(current, path);
        if (next.empty())
            return current;
        if (next.front() != '/')
            next = folderOf(current) + "/" + next;
        current = std::move(next);
    }
    throw EFCreateError(path); // a loop of links
}

void writeInPlace(const std::string& path, const std::string& target, std::uint64_t size,
    const std::function<void(FileWriter&)>& fill, const Progress& progress)
{
    UniqueFd fd = openFile(target, O_WRONLY | O_TRUNC);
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
    const WriteSignalsBlocked quietWrites;
    if (exists && !S_ISREG(old.st_mode)) {
        // Renaming over a device or a pipe would replace it with a plain file.
        writeInPlace(path, target, size, fill, progress);
        return;
    }
    // A rename ignores the old file's own mode: keep a read-only file's protection.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw EFCreateError(path);

    TemporaryFile temporary(target, exists ? 0600 : 0666, path);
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
    temporary.replaceTarget();
}

} // namespace massage
