#pragma once

// How the fuzz targets read an input: numbers and bytes taken from its front,
// zeros and nothing once it is used up.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , left_(size)
    {
    }
    bool empty() const { return left_ == 0; }
    /// A number of the next bytes, the first the highest.
    std::size_t number(std::size_t bytes)
    {
        std::size_t value = 0;
        for (std::size_t i = 0; i < bytes && left_ > 0; ++i, ++data_, --left_)
            value = value << 8 | *data_;
        return value;
    }
    /// The next length bytes, or as many as are left; valid as long as the input.
    std::string_view bytes(std::size_t length)
    {
        length = std::min(length, left_);
        const std::string_view out(reinterpret_cast<const char*>(data_), length);
        data_ += length;
        left_ -= length;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t left_;
};
