#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "massage/background_writer.h"
#include "massage/unique_fd.h"

namespace massage {

/// The immutable bytes of a loaded or massaged text. A large one lives in a
/// sealed memfd, filled by the kernel and mapped read-only, so that its pages
/// cost no user-space faults to fill and no other program can shrink or change
/// it under a view that draws from it; a small one lives in ordinary memory,
/// and an empty one holds nothing at all.
class TextStore {
public:
    TextStore() = default;
    TextStore(TextStore&& other) noexcept;
    TextStore& operator=(TextStore&& other) noexcept;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;
    ~TextStore();

    std::string_view bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    /// The memfd that holds the bytes, or -1 for a text kept in ordinary memory.
    int fd() const { return fd_.get(); }

private:
    friend class TextStoreBuilder;
    void release() noexcept;

    UniqueFd fd_;
    void* mapping_ = nullptr;
    std::string small_;
    std::string_view bytes_;
};

/// Collects the bytes of a new text in order, then seals them into a TextStore.
/// The caller makes the bytes in a buffer the builder lends (room), then adds
/// them (commit); once the text is large, they go into its memfd on a thread
/// of their own while the caller makes the next ones.
class TextStoreBuilder {
public:
    TextStoreBuilder();
    TextStoreBuilder(const TextStoreBuilder&) = delete;
    TextStoreBuilder& operator=(const TextStoreBuilder&) = delete;
    ~TextStoreBuilder();

    /// A buffer of at least size bytes for the next bytes of the text, the
    /// caller's until the next call. Fails with EInvalidOperation ("Text
    /// exceeds memo capacity") where the memory for it cannot be had.
    char* room(std::size_t size);
    /// Adds the first length bytes of the buffer room gave last. Fails as room does.
    void commit(std::size_t length);
    /// Adds bytes at the end. Fails as room does.
    void append(std::string_view bytes);
    std::size_t size() const { return size_; }
    /// The text collected, sealed; the builder is empty afterwards. Fails as room does.
    TextStore finish();

private:
    void moveToMemfd();
    void recoverFromFailedWrite();
    void fallBackToMemory();

    UniqueFd fd_;
    std::unique_ptr<BackgroundWriter> writer_;
    std::string small_;
    std::unique_ptr<char[]> scratch_; // room while the text is in ordinary memory
    std::size_t scratchSize_ = 0;
    std::size_t size_ = 0;
    bool inMemoryForGood_ = false; // a memfd was refused: no second try
};

} // namespace massage
