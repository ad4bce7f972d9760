#include "massage/files/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "massage/errors.h"
#include "massage/files/early_save.h"
#include "massage/files/save_target.h"
#include "massage/files/temporary_file.h"
#include "massage/system/open_file.h"
#include "massage/system/system_calls.h"
#include "massage/system/unique_fd.h"
#include "massage/system/write_signals_blocked.h"

namespace massage {

namespace {

void writeInPlace(const std::string& path, const std::string& target, std::uint64_t size,
    const std::function<void(FileWriter&)>& fill, const Progress& progress)
{
    UniqueFd fd = openFile(target, O_WRONLY | O_TRUNC);
    if (!fd.valid())
        throw EFCreateError(path);
    FileWriter writer(fd.get(), size, progress);
    fill(writer);
    writer.finish();
    report(progress, RunStep::Save, size, size);
    if (!fd.close())
        throw EWriteError();
}

void replaceFile(const std::string& path, std::uint64_t size, const std::function<void(FileWriter&)>& fill,
    const Progress& progress, EarlySave* early)
{
    const SaveTarget where = saveTargetOf(path);
    const std::string& target = where.file;
    const bool exists = where.exists;
    const struct stat& old = where.old;
    const WriteSignalsBlocked quietWrites;
    if (exists && !S_ISREG(old.st_mode)) {
        // Renaming over a device or a pipe would replace it with a plain file.
        writeInPlace(path, target, size, fill, progress);
        return;
    }
    // A rename ignores the old file's own mode: keep a read-only file's protection.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw EFCreateError(path);

    // The file the load wrote early, where it holds this text for this target; else written now.
    std::unique_ptr<TemporaryFile> temporary = early ? early->take(target, exists, size) : nullptr;
    if (!temporary) {
        temporary = std::make_unique<TemporaryFile>(target, exists ? 0600 : 0666, path);
        FileWriter writer(temporary->fd(), size, progress);
        fill(writer);
        writer.finish();
    }
    report(progress, RunStep::Save, size, size);
    if (exists) {
        // Owner first: changing it clears set-user-ID bits that fchmod then restores.
        // Only a privileged user may give the file away; others keep it as their own.
        [[maybe_unused]] const int chowned = ::fchown(temporary->fd(), old.st_uid, old.st_gid);
        if (::fchmod(temporary->fd(), old.st_mode & 07777) != 0)
            throw EFCreateError(path);
    }
    temporary->replaceTarget();
}

} // namespace

void saveFileSafely(const std::string& path, std::uint64_t size, const std::function<void(FileWriter&)>& fill,
    const Progress& progress, EarlySave* early)
{
    // No memory for the save's buffers: the file cannot be written, and the old one stays.
    try {
        replaceFile(path, size, fill, progress, early);
    } catch (const std::bad_alloc&) {
        throw EWriteError();
    }
}

} // namespace massage
