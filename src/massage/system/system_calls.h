#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>

namespace massage {

/// The system calls whose failure or refusal sends the text store or the save
/// another way: the file a link leads to, an unnamed temporary file or a named one, lent pages or
/// plain writes, a copy inside the kernel or through memory, a memfd or ordinary
/// memory. The core makes them through systemCalls(), so that a test can put
/// calls that refuse or fail in their place and see each way taken. Each
/// behaves as the call of its name: -1 and errno on failure.
class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    /// open(2); also makes unnamed files (O_TMPFILE).
    virtual int open(const char* path, int flags, mode_t mode);
    /// linkat(2).
    virtual int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    /// readlink(2).
    virtual ssize_t readlink(const char* path, char* buffer, std::size_t size);
    /// rename(2).
    virtual int rename(const char* from, const char* to);
    /// fcntl(2) with an int argument: pipe sizes, seals.
    virtual int fcntl(int fd, int command, int argument);
    /// write(2).
    virtual ssize_t write(int fd, const void* bytes, std::size_t length);
    /// vmsplice(2).
    virtual ssize_t vmsplice(int pipe, const iovec* io, std::size_t count, unsigned flags);
    /// copy_file_range(2), writing at the current offset of to.
    virtual ssize_t copyFileRange(int from, off64_t* offset, int to, std::size_t length);
    /// sendfile(2).
    virtual ssize_t sendfile(int to, int from, off_t* offset, std::size_t length);
    /// memfd_create(2).
    virtual int memfdCreate(const char* name, unsigned flags);
    /// fsync(2).
    virtual int fsync(int fd);
    /// fdatasync(2).
    virtual int fdatasync(int fd);
    /// The memory the system can give now, in bytes (see availableMemory()).
    virtual std::size_t availableMemory();
};

/// The calls the core makes: the system's own, unless a ScopedSystemCalls put others in their place.
SystemCalls& systemCalls();

/// Puts calls in the place of the current ones while it lives, for every
/// thread. Start none while a text is loaded or saved on another thread.
class ScopedSystemCalls {
public:
    explicit ScopedSystemCalls(SystemCalls& calls);
    ScopedSystemCalls(const ScopedSystemCalls&) = delete;
    ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;
    ~ScopedSystemCalls();

private:
    SystemCalls* before_;
};

} // namespace massage
