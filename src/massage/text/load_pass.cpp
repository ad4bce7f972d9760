#include "massage/text/load_pass.h"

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
        for (std::size_t at = 0; at < part.size(); at += kSliceBytes)
            feedSlice(part.substr(at, kSliceBytes));
    });
}

void LoadPass::feedSlice(std::string_view slice)
{
    // Normalised straight into the store's room: the bytes are not copied
    // again on this thread, the run's busiest.
    char* const out = store_.room(LineBreakNormaliser::room(slice.size()));
    const std::string_view normalised(out, breaks_.normalise(slice, out));
    budget_.take(normalised.size());
    utf8_.feed(normalised);
    index_.feed(normalised);
    // Before the store takes the bytes: the room is the store's again after.
    if (follower_)
        follower_(normalised);
    store_.add(normalised.size());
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
