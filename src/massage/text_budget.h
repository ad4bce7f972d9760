#pragma once

#include <cstddef>

#include "massage/errors.h"

namespace massage {

/// The bytes a text may still grow by: a pass or an edit takes what it adds
/// from it, and is refused once that is more than is left.
class TextBudget {
public:
    /// A budget of largest bytes.
    explicit TextBudget(std::size_t largest)
        : left_(largest)
    {
    }

    /// Takes bytes from what is left. Fails with ETextExceedsCapacity ("Text
    /// exceeds memo capacity"), nothing taken, where fewer bytes are left.
    void take(std::size_t bytes)
    {
        if (bytes > left_)
            throw ETextExceedsCapacity();
        left_ -= bytes;
    }

    std::size_t left() const { return left_; }

private:
    std::size_t left_;
};

} // namespace massage
