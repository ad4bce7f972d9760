#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "massage/store/background_writer.h"
#include "massage/store/text_store.h"
#include "massage/system/unique_fd.h"

namespace massage {

/// Collects the bytes of a new text in order, then seals them into a TextStore.
/// Once the text is large, its bytes go into a memfd on a thread of their
/// own while the caller makes the next ones.
class TextStoreBuilder {
public:
    TextStoreBuilder() = default;
    TextStoreBuilder(const TextStoreBuilder&) = delete;
    TextStoreBuilder& operator=(const TextStoreBuilder&) = delete;

    /// Adds bytes at the end. Fails with ETextExceedsCapacity where the
    /// memory for them cannot be had, with EWriteError where they cannot be
    /// written into the memfd, with EReadError where a memfd they must leave
    /// cannot be read back.
    void append(std::string_view bytes);
    /// Room for the next size bytes at the end, which the caller writes and
    /// then adds; valid until then. Fails as append does.
    char* room(std::size_t size);
    /// Adds the first length bytes written into the room given last. Fails
    /// as append does.
    void add(std::size_t length);
    std::size_t size() const { return size_; }
    /// The text collected, sealed; the builder is empty afterwards. Fails as
    /// append does, and with EStoreError where the memfd cannot be sealed or mapped.
    TextStore finish();

private:
    /// Where the bytes go.
    enum class State {
        Small, // into memory_, until the text grows past a memfd's worth
        InMemfd, // into fd_, through writer_
        InMemoryForGood, // into memory_: a memfd was refused or failed
    };

    void addToMemory(std::string_view bytes);
    void moveToMemfd();
    void recoverFromFailedWrite();
    std::string readMemfd() const;
    TextStore sealMemfd();

    State state_ = State::Small;
    UniqueFd fd_;
    std::unique_ptr<BackgroundWriter> writer_; // after fd_: stops before the memfd closes
    std::string memory_;
    std::unique_ptr<char[]> scratch_; // the room given while the bytes go into memory_
    std::size_t scratchSize_ = 0;
    bool roomInWriter_ = false; // the room given last is a writer's buffer
    std::size_t size_ = 0;
};

} // namespace massage
