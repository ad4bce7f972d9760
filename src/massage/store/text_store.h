#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
    /// The bytes from offset, length of them or those up to the end: read by
    /// the kernel into buffer (length bytes) where they lie in a memfd, else
    /// the store's own. Fails with EReadError where the memfd cannot be read.
    std::string_view readSlice(std::size_t offset, std::size_t length, char* buffer) const;

private:
    friend class TextStoreBuilder;
    void release() noexcept;

    UniqueFd fd_;
    void* mapping_ = nullptr;
    std::string small_;
    std::string_view bytes_;
};

} // namespace massage
