#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "massage/store/background_writer.h"
#include "massage/system/unique_fd.h"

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
/// Once the text is large, its bytes go into its memfd on a thread of their
/// own while the caller makes the next ones.
class TextStoreBuilder {
public:
    TextStoreBuilder() = default;
    TextStoreBuilder(const TextStoreBuilder&) = delete;
    TextStoreBuilder& operator=(const TextStoreBuilder&) = delete;

    /// Adds bytes at the end. Fails with EInvalidOperation ("Text exceeds memo
    /// capacity") where the memory for them cannot be had.
    void append(std::string_view bytes);
    std::size_t size() const { return size_; }
    /// The text collected, sealed; the builder is empty afterwards. Fails as append does.
    TextStore finish();

private:
    void moveToMemfd();
    void recoverFromFailedWrite();
    void fallBackToMemory();

    UniqueFd fd_;
    std::unique_ptr<BackgroundWriter> writer_; // after fd_: stops before the memfd closes
    std::string small_;
    std::size_t size_ = 0;
    bool inMemoryForGood_ = false; // a memfd was refused: no second try
};

} // namespace massage
