#include "massage/store/text_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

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
