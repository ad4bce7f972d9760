#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "massage/text/index_builder.h"

namespace massage {

/// What the massage pass makes of a run of a stored text that starts at a
/// step of the massaged form's map: the stored bytes, fed in order in parts
/// of any size, are massaged a map step at a time into the caller's buffer,
/// indexed and mapped, and let go.
class MassagedPart {
public:
    /// A part of about length stored bytes: the map and the index get their
    /// room at once. Fails with std::bad_alloc.
    explicit MassagedPart(std::size_t length);

    /// Massages the next stored bytes into out (massageRoom(stored.size())
    /// bytes), indexes and maps what it makes, and says how long that is.
    /// Fails with std::bad_alloc where the map or the index cannot grow.
    std::size_t add(std::string_view stored, char* out);

    /// The stored bytes fed so far.
    std::uint64_t stored() const { return stored_; }
    /// The massaged bytes made so far.
    std::size_t size() const { return size_; }
    /// Where each map step fed so far begins, counted from the part's start.
    std::vector<std::uint64_t>& starts() { return starts_; }
    /// The index of what was made, fed, not finished.
    IndexBuilder& index() { return index_; }

private:
    std::vector<std::uint64_t> starts_;
    IndexBuilder index_;
    std::uint64_t stored_ = 0;
    std::size_t size_ = 0;
};

} // namespace massage
