#pragma once

#include <algorithm>
#include <cstddef>

namespace memo {

/// Maps a scroll position (a line or a column, which may go beyond what an int
/// holds) to a scroll bar's int value. Up to kLargestValue positions a value is
/// a position; beyond, a value stands for `unit` positions, so a bar still
/// covers the whole range and the view keeps the exact position itself.
class ScrollScale {
public:
    /// Largest value a bar is given: far enough below INT_MAX that a bar's own
    /// arithmetic (value plus page step) cannot overflow.
    static constexpr std::size_t kLargestValue = std::size_t { 1 } << 30;

    ScrollScale() = default;
    /// A scale for positions 0 to lastPosition.
    explicit ScrollScale(std::size_t lastPosition)
        : last_(lastPosition)
        , unit_(lastPosition / kLargestValue + 1)
    {
    }

    std::size_t unit() const { return unit_; }
    /// The bar's largest value, standing for lastPosition.
    int maximum() const { return static_cast<int>((last_ + unit_ - 1) / unit_); }
    /// The value shown for position; the last position shows as the maximum.
    int toValue(std::size_t position) const
    {
        return position >= last_ ? maximum() : static_cast<int>(position / unit_);
    }
    /// The position a value stands for, at most lastPosition.
    std::size_t toPosition(int value) const
    {
        return std::min(static_cast<std::size_t>(std::max(value, 0)) * unit_, last_);
    }
    /// A step of this many positions in values, at least one.
    int toStep(std::size_t positions) const { return static_cast<int>(std::max<std::size_t>(1, positions / unit_)); }

private:
    std::size_t last_ = 0;
    std::size_t unit_ = 1;
};

} // namespace memo
