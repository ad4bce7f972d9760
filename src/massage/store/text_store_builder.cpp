#include "massage/store/text_store_builder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "massage/errors.h"
#include "massage/system/read_at.h"
#include "massage/system/system_calls.h"
#include "massage/system/write_signals_blocked.h"

namespace massage {

namespace {

// Below this a text stays in ordinary memory: a memfd and its mapping cost
// system calls that small texts (a form's initial lines, a test's) need not pay.
constexpr std::size_t kMemfdThreshold = std::size_t { 256 } << 10;

/// Writes all of bytes to the end of fd; false with errno set where it cannot.
bool writeAll(int fd, std::string_view bytes)
{
    // A file-size limit bounds a memfd too: past it the write must fail with
    // EFBIG, for the caller to fall back, rather than end the program.
    const WriteSignalsBlocked quiet;
    while (!bytes.empty()) {
        const ssize_t n = systemCalls().write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

/// Seals memfd against any change of its size or bytes, and of its seals.
/// Fails with EStoreError where the kernel takes neither seal of its bytes.
void sealAgainstChange(int memfd)
{
    constexpr int kSizeAndSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
    // F_SEAL_WRITE would do too, but first walks every page of the text
    // looking for writers that cannot exist: only this process ever held the
    // memfd.
    if (systemCalls().fcntl(memfd, F_ADD_SEALS, kSizeAndSeals | F_SEAL_FUTURE_WRITE) == 0)
        return;
    // A kernel older than 5.1 refuses the seal it does not know, and seals
    // nothing: the older seal keeps the bytes as safe.
    if (errno == EINVAL && systemCalls().fcntl(memfd, F_ADD_SEALS, kSizeAndSeals | F_SEAL_WRITE) == 0)
        return;
    throw EStoreError("Cannot seal the text's memory");
}

} // namespace

void TextStoreBuilder::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    withinCapacity([&] {
        if (state_ == State::InMemfd) {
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
        addToMemory(bytes);
    });
}

char* TextStoreBuilder::room(std::size_t size)
{
    return withinCapacity([&] {
        if (state_ == State::InMemfd) {
            // One of the writer's buffers: the bytes made there are written
            // into the memfd on its thread, with no copy on the caller's.
            if (char* const buffer = writer_->buffer(size)) {
                roomInWriter_ = true;
                return buffer;
            }
            recoverFromFailedWrite();
        }
        roomInWriter_ = false;
        if (scratchSize_ < size) {
            scratch_.reset();
            scratchSize_ = 0;
            scratch_ = std::make_unique_for_overwrite<char[]>(size);
            scratchSize_ = size;
        }
        return scratch_.get();
    });
}

void TextStoreBuilder::add(std::size_t length)
{
    if (length == 0)
        return;
    withinCapacity([&] {
        if (roomInWriter_) {
            writer_->queue(length);
            size_ += length;
            return;
        }
        addToMemory({ scratch_.get(), length });
    });
}

void TextStoreBuilder::addToMemory(std::string_view bytes)
{
    memory_.append(bytes);
    size_ += bytes.size();
    if (state_ == State::Small && memory_.size() > kMemfdThreshold)
        moveToMemfd();
}

void TextStoreBuilder::moveToMemfd()
{
    // Whatever stops the move keeps the text in ordinary memory for good,
    // rather than trying again at every slice.
    state_ = State::InMemoryForGood;
    UniqueFd memfd(systemCalls().memfdCreate("vorl-text", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!memfd.valid())
        return; // no memfds here
    if (!writeAll(memfd.get(), memory_)) {
        if (errno == EFBIG)
            return; // a file-size limit (ulimit -f) below the text's size
        throw EWriteError();
    }
    try {
        writer_ = std::make_unique<BackgroundWriter>(memfd.get());
    } catch (const std::system_error&) {
        return; // no thread to be had
    }
    state_ = State::InMemfd;
    fd_.reset(memfd.release());
    memory_ = std::string();
}

void TextStoreBuilder::recoverFromFailedWrite()
{
    // A file-size limit (ulimit -f) also bounds a memfd: keep the text in
    // ordinary memory instead, as a view without memfds would.
    const int error = writer_->error();
    const std::string rest = writer_->unwritten();
    writer_.reset();
    if (error != EFBIG)
        throw EWriteError();
    memory_ = readMemfd();
    memory_.append(rest);
    fd_.close();
    state_ = State::InMemoryForGood;
}

/// All the memfd holds: what went in before the writer started and what it wrote.
std::string TextStoreBuilder::readMemfd() const
{
    const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
    if (end < 0)
        throw EReadError();
    std::string bytes(static_cast<std::size_t>(end), '\0');
    if (!readAt(fd_.get(), 0, bytes.data(), bytes.size()))
        throw EReadError();
    return bytes;
}

TextStore TextStoreBuilder::finish()
{
    if (state_ == State::InMemfd && !writer_->flush())
        withinCapacity([this] { recoverFromFailedWrite(); });
    writer_.reset();
    const State state = state_;
    state_ = State::Small;
    size_ = 0;
    if (state == State::InMemfd)
        return sealMemfd();
    TextStore store;
    store.small_ = std::move(memory_);
    memory_ = std::string();
    store.bytes_ = store.small_;
    return store;
}

/// The memfd's bytes, sealed against any change of size or bytes from now on, and mapped.
TextStore TextStoreBuilder::sealMemfd()
{
    UniqueFd fd(fd_.release());
    const off_t size = ::lseek(fd.get(), 0, SEEK_END);
    if (size < 0)
        throw EReadError();
    sealAgainstChange(fd.get());
    const auto length = static_cast<std::size_t>(size);
    void* const mapping = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd.get(), 0);
    if (mapping == MAP_FAILED)
        throw EStoreError("Cannot map the text's memory");
    TextStore store;
    store.fd_.reset(fd.release());
    store.mapping_ = mapping;
    store.bytes_ = std::string_view(static_cast<const char*>(mapping), length);
    return store;
}

} // namespace massage
