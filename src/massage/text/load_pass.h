#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "massage/rules/line_breaks.h"
#include "massage/rules/utf8.h"
#include "massage/store/text_store_builder.h"
#include "massage/text/index_builder.h"
#include "massage/text/indexed_text.h"
#include "massage/text_budget.h"

namespace massage {

/// The load pass: takes a text in parts of any size and, a slice at a time,
/// makes its line breaks CR LF straight into the room of the TextStore being
/// built, checks it is UTF-8, indexes it and adds it there, all before the
/// next slice.
class LoadPass {
public:
    /// What else takes each slice as it is normalised, while it is still in
    /// the cache (the save begun while a run's source loads). Never fails.
    using Follower = std::function<void(std::string_view normalised)>;

    /// A pass for a text of at most maxTextSize bytes once normalised, and
    /// about expectedSize bytes before, where that is known; each slice
    /// normalised goes to follower too, where there is one. Fails with
    /// ETextExceedsCapacity where the memory for its index cannot be had.
    explicit LoadPass(std::size_t maxTextSize, std::size_t expectedSize = 0, Follower follower = {});

    /// Takes the next part. Fails with ETextExceedsCapacity when the text
    /// grows past the largest size or its memory cannot be had.
    void feed(std::string_view part);
    /// Bytes of normalised text so far.
    std::size_t size() const { return store_.size(); }
    /// The text, indexed. Fails as feed does.
    IndexedText finish();

private:
    void feedSlice(std::string_view slice);

    TextBudget budget_;
    Follower follower_;
    LineBreakNormaliser breaks_;
    Utf8Validator utf8_;
    IndexBuilder index_;
    TextStoreBuilder store_;
};

} // namespace massage
