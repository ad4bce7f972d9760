#include "massage/text/load_pass.h"

#include <algorithm>
#include <utility>

#include "massage/errors.h"
#include "massage/sizes.h"

namespace massage {

LoadPass::LoadPass(std::size_t maxTextSize, std::size_t expectedSize, Follower follower)
    : budget_(maxTextSize)
    , follower_(std::move(follower))
{
    withinCapacity([&] { index_.reserve(expectedSize); });
}

void LoadPass::feed(std::string_view part)
{
    withinCapacity([&] {
        // Room for the largest slice this part brings, no more: a small text
        // costs a small buffer.
        const std::size_t room = LineBreakNormaliser::room(std::min(part.size(), kSliceBytes));
        if (room > outSize_) {
            out_.reset(new char[room]);
            outSize_ = room;
        }
        for (std::size_t at = 0; at < part.size(); at += kSliceBytes)
            feedSlice(part.substr(at, kSliceBytes));
    });
}

void LoadPass::feedSlice(std::string_view slice)
{
    const std::string_view normalised(out_.get(), breaks_.normalise(slice, out_.get()));
    budget_.take(normalised.size());
    utf8_.feed(normalised);
    index_.feed(normalised);
    store_.append(normalised);
    if (follower_)
        follower_(normalised);
}

IndexedText LoadPass::finish()
{
    return withinCapacity([this] {
        IndexedText text;
        text.index = LineIndex(index_.finish());
        text.utf8 = utf8_.valid();
        text.store = store_.finish();
        return text;
    });
}

} // namespace massage
