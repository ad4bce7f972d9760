#include "massage/text/massaged_form.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "massage/errors.h"
#include "massage/rules/massage_rule.h"

namespace massage {

namespace {

// Store bytes read and massaged at once, into buffers of the reader's stack.
constexpr std::size_t kChunkBytes = 16 * MassagedForm::kMapSpacing;

} // namespace

MassagedForm::MassagedForm(std::shared_ptr<const TextStore> source, std::vector<std::uint64_t> starts, std::size_t size)
    : source_(std::move(source))
    , starts_(std::move(starts))
    , size_(size)
{
}

void MassagedForm::read(std::size_t offset, std::size_t length, char* out) const
{
    if (length == 0)
        return;
    // The last map step that starts at or before offset: steps of "a" bytes
    // alone start where the next does, and hold none of the bytes.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), std::uint64_t { offset });
    const auto step = static_cast<std::size_t>(after - starts_.begin()) - 1;
    std::size_t from = step * kMapSpacing;
    std::size_t skip = offset - static_cast<std::size_t>(starts_[step]);
    char in[kChunkBytes];
    char chunk[massageRoom(kChunkBytes)];
    while (length > 0) {
        // What is wanted, were no byte dropped: a short read takes no more.
        const std::size_t wanted = std::max(std::min(skip + length, kChunkBytes), kMapSpacing);
        const std::string_view bytes = source_->readSlice(from, wanted, in);
        // A form longer than what its store makes would wait here for ever.
        if (bytes.empty())
            throw EReadError();
        from += bytes.size();
        // The rule never lengthens, so a chunk whose result and the kernel's
        // slack fit in what is left of out goes there at once.
        if (skip == 0 && massageRoom(bytes.size()) <= length) {
            const std::size_t made = massageInto(bytes, out);
            out += made;
            length -= made;
            continue;
        }
        const std::size_t made = massageInto(bytes, chunk);
        if (made <= skip) {
            skip -= made;
            continue;
        }
        const std::size_t take = std::min(made - skip, length);
        std::memcpy(out, chunk + skip, take);
        out += take;
        length -= take;
        skip = 0;
    }
}

} // namespace massage
