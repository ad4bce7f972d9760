#include "massage/store/text_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "massage/errors.h"
#include "massage/system/read_at.h"

namespace massage {

TextStore::TextStore(TextStore&& other) noexcept
{
    *this = std::move(other);
}

TextStore& TextStore::operator=(TextStore&& other) noexcept
{
    if (this == &other)
        return *this;
    release();
    fd_.reset(other.fd_.release());
    mapping_ = std::exchange(other.mapping_, nullptr);
    const bool small = other.bytes_.data() == other.small_.data();
    small_ = std::move(other.small_);
    bytes_ = small ? std::string_view(small_) : other.bytes_;
    other.small_.clear();
    other.bytes_ = {};
    return *this;
}

std::string_view TextStore::readSlice(std::size_t offset, std::size_t length, char* buffer) const
{
    const std::string_view stored = bytes_.substr(std::min(offset, bytes_.size()), length);
    if (!fd_.valid())
        return stored;
    // The kernel copies the memfd's pages into a buffer that stays in the
    // cache; touching the mapping instead maps each page on its first read,
    // which cost a gigabyte's pass or save more than half a second.
    if (!readAt(fd_.get(), offset, buffer, stored.size()))
        throw EReadError();
    return { buffer, stored.size() };
}

TextStore::~TextStore()
{
    release();
}

void TextStore::release() noexcept
{
    if (mapping_)
        ::munmap(mapping_, bytes_.size());
    mapping_ = nullptr;
    fd_.close();
    small_ = std::string();
    bytes_ = {};
}

} // namespace massage
