#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "massage/store/text_store.h"

namespace massage {

/// The massaged form of a stored text: the bytes the massage rule makes of
/// it, made again from the store whenever they are read rather than kept. It
/// holds the store, shared with the view that loaded it, and a sparse map
/// from its own offsets to the store's, so a read massages at most one map
/// step of bytes it does not hand out.
class MassagedForm {
public:
    /// The store bytes one entry of the map covers. Reading a range massages
    /// at most this many bytes before it; the map costs 8 bytes for each.
    static constexpr std::size_t kMapSpacing = 4096;

    MassagedForm() = default;
    /// The massaged form of source, size bytes long; starts holds, for every
    /// kMapSpacing bytes of source from its start, the offset in the
    /// massaged form where what the rule makes of them begins.
    MassagedForm(std::shared_ptr<const TextStore> source, std::vector<std::uint64_t> starts, std::size_t size);

    std::size_t size() const { return size_; }
    /// The stored text this is the massaged form of; null for an empty form.
    const std::shared_ptr<const TextStore>& source() const { return source_; }
    /// Writes the length bytes from offset (offset + length <= size()) to out,
    /// exactly those. Fails with EReadError where the store cannot be read,
    /// or ends before the bytes its map says it makes.
    void read(std::size_t offset, std::size_t length, char* out) const;

private:
    std::shared_ptr<const TextStore> source_;
    std::vector<std::uint64_t> starts_;
    std::size_t size_ = 0;
};

} // namespace massage
