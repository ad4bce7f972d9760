#include "massage/text_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include "massage/errors.h"

namespace massage {

namespace {

// Below this a text stays in ordinary memory: a memfd and its mapping cost
// system calls that small texts (a form's initial lines, a test's) need not pay.
constexpr std::size_t kMemfdThreshold = std::size_t { 256 } << 10;

[[noreturn]] void failCapacity()
{
    throw EInvalidOperation(kTextExceedsMemoCapacity);
}

/// Writes all of bytes to the end of fd; false with errno set where it cannot.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

TextStore::TextStore(TextStore&& other) noexcept
{
    *this = std::move(other);
}

TextStore& TextStore::operator=(TextStore&& other) noexcept
{
    if (this == &other)
        return *this;
    release();
    fd_.reset(other.fd_.release());
    mapping_ = std::exchange(other.mapping_, nullptr);
    const bool small = other.bytes_.data() == other.small_.data();
    small_ = std::move(other.small_);
    bytes_ = small ? std::string_view(small_) : other.bytes_;
    other.small_.clear();
    other.bytes_ = {};
    return *this;
}

TextStore::~TextStore()
{
    release();
}

void TextStore::release() noexcept
{
    if (mapping_)
        ::munmap(mapping_, bytes_.size());
    mapping_ = nullptr;
    fd_.close();
    small_ = std::string();
    bytes_ = {};
}

void TextStoreBuilder::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (!fd_.valid()) {
        if (small_.size() + bytes.size() <= kMemfdThreshold) {
            try {
                small_.append(bytes);
            } catch (const std::bad_alloc&) {
                failCapacity();
            }
            size_ += bytes.size();
            return;
        }
        moveToMemfd();
    }
    if (fd_.valid()) {
        const off_t before = static_cast<off_t>(size_);
        if (writeAll(fd_.get(), bytes)) {
            size_ += bytes.size();
            return;
        }
        // A file-size limit (ulimit -f) also bounds a memfd: keep the text in
        // ordinary memory instead, as a view without memfds would.
        if (errno != EFBIG || ::ftruncate(fd_.get(), before) != 0)
            failCapacity();
        fallBackToMemory();
    }
    try {
        small_.append(bytes);
    } catch (const std::bad_alloc&) {
        failCapacity();
    }
    size_ += bytes.size();
}

void TextStoreBuilder::moveToMemfd()
{
    const int fd = ::memfd_create("vorl-text", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return; // no memfds here: ordinary memory it is
    UniqueFd memfd(fd);
    if (!writeAll(memfd.get(), small_)) {
        if (errno == EFBIG)
            return;
        failCapacity();
    }
    fd_.reset(memfd.release());
    small_ = std::string();
}

void TextStoreBuilder::fallBackToMemory()
{
    std::string bytes;
    try {
        bytes.resize(size_);
    } catch (const std::bad_alloc&) {
        failCapacity();
    }
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t n = ::pread(fd_.get(), bytes.data() + done, size_ - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failCapacity();
        done += static_cast<std::size_t>(n);
    }
    small_ = std::move(bytes);
    fd_.close();
}

TextStore TextStoreBuilder::finish()
{
    TextStore store;
    size_ = 0;
    if (!fd_.valid()) {
        store.small_ = std::move(small_);
        small_ = std::string();
        store.bytes_ = store.small_;
        return store;
    }
    UniqueFd fd(fd_.release());
    const std::size_t size = static_cast<std::size_t>(::lseek(fd.get(), 0, SEEK_END));
    // Sealed against any change of size or bytes from now on. F_SEAL_WRITE
    // would do too, but first walks every page of the text looking for
    // writers that cannot exist: only this process ever held the memfd.
    if (::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL) != 0)
        failCapacity();
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.get(), 0);
    if (mapping == MAP_FAILED)
        failCapacity();
    store.fd_.reset(fd.release());
    store.mapping_ = mapping;
    store.bytes_ = std::string_view(static_cast<const char*>(mapping), size);
    return store;
}

} // namespace massage
