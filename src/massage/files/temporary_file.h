#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "massage/system/unique_fd.h"

namespace massage {

/// A new file that is to take the place of a target file once it is written,
/// made in the target's folder. Where the file system allows it the file has
/// no name until then (O_TMPFILE), so that a save killed part way, or a
/// machine losing power, leaves nothing behind; elsewhere it has a hidden
/// name beside the target, and is removed again whenever it does not take the
/// target's place.
class TemporaryFile {
public:
    /// Creates the file, with mode (less the umask) as its permission bits.
    /// Fails with EFCreateError for path, the name the user gave the target.
    TemporaryFile(const std::string& target, mode_t mode, const std::string& path);
    /// An unnamed file only: null where the target's folder takes none.
    static std::unique_ptr<TemporaryFile> unnamed(const std::string& target, mode_t mode, const std::string& path);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    int fd() const { return fd_.get(); }

    /// Flushes the file to disk, closes it and puts it in the target's place
    /// at once (a rename, or a link where there was no target). Fails with
    /// EWriteError where flushing or closing fails and EFCreateError where it
    /// cannot be put in place; the target is then as it was. Fails with
    /// EWriteError too where the folder cannot be flushed afterwards: the
    /// target then holds the new file, which may not outlast a power cut.
    void replaceTarget();

private:
    TemporaryFile(const std::string& target, const std::string& path, UniqueFd fd);

    bool linkAs(const std::string& name) const;
    bool linkUnderFreeName();
    bool copyUnderFreeName();
    bool createUnderFreeName(mode_t mode);
    std::string freeName() const;

    std::string target_;
    std::string
        folder_; // the target's, known before the file is put in place, where nothing may fail for want of memory
    std::string path_;
    UniqueFd fd_;
    std::string name_; // empty while the file has no name
};

} // namespace massage
