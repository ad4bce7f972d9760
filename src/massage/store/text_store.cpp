#include "massage/store/text_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "massage/errors.h"
#include "massage/system/write_signals_blocked.h"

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
    // A file-size limit bounds a memfd too: past it the write must fail with
    // EFBIG, for the caller to fall back, rather than end the program.
    const WriteSignalsBlocked quiet;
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
    try {
        if (writer_) {
            // Copied into one of the writer's buffers, so the caller's stays
            // in its own core's cache for the next slice.
            if (char* const buffer = writer_->buffer(bytes.size())) {
                std::memcpy(buffer, bytes.data(), bytes.size());
                writer_->queue(bytes.size());
                size_ += bytes.size();
                return;
            }
            recoverFromFailedWrite();
        }
        small_.append(bytes);
        size_ += bytes.size();
        if (small_.size() > kMemfdThreshold && !inMemoryForGood_)
            moveToMemfd();
    } catch (const std::bad_alloc&) {
        failCapacity();
    }
}

void TextStoreBuilder::moveToMemfd()
{
    // Whatever stops the move keeps the text in ordinary memory for good,
    // rather than trying again at every slice.
    inMemoryForGood_ = true;
    UniqueFd memfd(::memfd_create("vorl-text", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!memfd.valid())
        return; // no memfds here
    if (!writeAll(memfd.get(), small_)) {
        if (errno == EFBIG)
            return; // a file-size limit (ulimit -f) below the text's size
        failCapacity();
    }
    try {
        writer_ = std::make_unique<BackgroundWriter>(memfd.get());
    } catch (const std::system_error&) {
        return; // no thread to be had
    }
    inMemoryForGood_ = false;
    fd_.reset(memfd.release());
    small_ = std::string();
}

void TextStoreBuilder::recoverFromFailedWrite()
{
    // A file-size limit (ulimit -f) also bounds a memfd: keep the text in
    // ordinary memory instead, as a view without memfds would.
    const int error = writer_->error();
    const std::string rest = writer_->unwritten();
    writer_.reset();
    if (error != EFBIG)
        failCapacity();
    fallBackToMemory();
    small_.append(rest);
}

void TextStoreBuilder::fallBackToMemory()
{
    // All the memfd holds: what went in before the writer started and what it wrote.
    const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
    if (end < 0)
        failCapacity();
    const auto written = static_cast<std::size_t>(end);
    std::string bytes;
    bytes.resize(written);
    std::size_t done = 0;
    while (done < written) {
        const ssize_t n = ::pread(fd_.get(), bytes.data() + done, written - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failCapacity();
        done += static_cast<std::size_t>(n);
    }
    small_ = std::move(bytes);
    fd_.close();
    inMemoryForGood_ = true;
}

TextStore TextStoreBuilder::finish()
{
    try {
        if (writer_ && !writer_->flush())
            recoverFromFailedWrite();
    } catch (const std::bad_alloc&) {
        failCapacity();
    }
    writer_.reset();
    TextStore store;
    size_ = 0;
    inMemoryForGood_ = false;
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
