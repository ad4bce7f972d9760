#include "massage/passes/massage_pass.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "massage/errors.h"
#include "massage/rules/massage_rule.h"
#include "massage/sizes.h"
#include "massage/store/text_store_builder.h"
#include "massage/system/own_thread.h"
#include "massage/text/index_builder.h"
#include "massage/text_budget.h"

namespace massage {

namespace {

/// The store that holds source's whole text: its own where it is unedited
/// since its load, else a copy of its text (typed bytes, or those of a
/// massaged form, among those of its base), which the pass then reads as it
/// reads a loaded one.
std::shared_ptr<const TextStore> storeOf(const LineList& source)
{
    if (std::shared_ptr<const TextStore> store = source.wholeStore())
        return store;
    TextStoreBuilder copy;
    source.forEachSpan([&](const PieceTable::Span& span) { copy.append(span.bytes); });
    return std::make_shared<const TextStore>(copy.finish());
}

/// Massages store's bytes [from, to) a slice at a time, indexes them and maps
/// each step, and lets them go; takes what it makes from budget. Calls
/// beforeSlice with the bytes done so far, which may throw to stop the part.
template <class BeforeSlice>
MassagedPart massagePart(
    const TextStore& store, std::size_t from, std::size_t to, TextBudget budget, BeforeSlice&& beforeSlice)
{
    const std::size_t length = to - from;
    const std::size_t largestSlice = std::min(length, kSliceBytes);
    const std::unique_ptr<char[]> out(new char[massageRoom(largestSlice)]);
    const std::unique_ptr<char[]> in(new char[largestSlice]);
    MassagedPart part(length);
    for (std::size_t at = 0; at < length; at += kSliceBytes) {
        beforeSlice(at);
        budget.take(part.add(store.readSlice(from + at, std::min(kSliceBytes, length - at), in.get()), out.get()));
    }
    return part;
}

/// Where a store is parted into the two halves that two threads massage side
/// by side: at a map step near its middle that does not part a CR from its
/// LF, or at its end for a store too small to be worth a thread.
std::size_t halfwayOf(const TextStore& store)
{
    if (store.size() < 2 * kSliceBytes)
        return store.size();
    std::size_t halfway = store.size() / 2 / MassagedForm::kMapSpacing * MassagedForm::kMapSpacing;
    // Every CR of a stored text is followed by its LF.
    while (halfway < store.size() && store.bytes()[halfway - 1] == '\r')
        halfway += MassagedForm::kMapSpacing;
    return std::min(halfway, store.size());
}

/// Sets a flag as it goes: declared after the thread of a half that looks
/// at the flag, it stops that half before the thread is waited for.
class StopOnExit {
public:
    explicit StopOnExit(std::atomic<bool>& stop)
        : stop_(stop)
    {
    }
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;
    ~StopOnExit() { stop_ = true; }

private:
    std::atomic<bool>& stop_;
};

/// The text of the parts made of store, the first from its start and the
/// second, where there is one, from where the first ends, with a CR LF after
/// source's last line where it has none. Fails with ETextExceedsCapacity
/// where that is longer than maxTextSize.
MassagedText joinedParts(const LineList& source, std::shared_ptr<const TextStore> store, MassagedPart& first,
    MassagedPart* second, std::size_t maxTextSize)
{
    TextBudget budget(maxTextSize);
    budget.take(first.size());
    std::vector<std::uint64_t> starts = std::move(first.starts());
    std::size_t size = first.size();
    IndexBuilder* last = &first.index();
    std::vector<Stretch> blocks;
    if (second) {
        budget.take(second->size());
        blocks = first.index().finish();
        starts.reserve(starts.size() + second->starts().size());
        for (const std::uint64_t start : second->starts())
            starts.push_back(size + start);
        size += second->size();
        last = &second->index();
    }
    // A last line without a break gets one, as every appended line does.
    std::string finalBreak = source.count() == source.shownLineCount() ? "\r\n" : "";
    budget.take(finalBreak.size());
    last->feed(finalBreak);
    const std::vector<Stretch> rest = last->finish();
    blocks.insert(blocks.end(), rest.begin(), rest.end());
    MassagedText text;
    text.index = LineIndex(blocks);
    text.utf8 = source.isUtf8(); // only ASCII bytes were dropped or replaced
    text.finalBreak = std::move(finalBreak);
    text.form = MassagedForm(std::move(store), std::move(starts), size);
    return text;
}

} // namespace

MassagedText massagedFormOf(const LineList& source, std::size_t maxTextSize, const Progress& progress)
{
    static_assert(kSliceBytes % MassagedForm::kMapSpacing == 0, "a slice holds whole steps of the map");
    return withinCapacity([&] {
        std::shared_ptr<const TextStore> store = storeOf(source);
        const std::size_t total = store->size();
        const std::size_t halfway = halfwayOf(*store);
        // The second half on a thread of its own, the first on this one,
        // which tells progress of both.
        SpacedReports reports(progress, RunStep::Massage, total);
        const auto tell = [&](std::size_t done) { reports.at(done); };
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<std::size_t> secondDone = 0;
        std::atomic<bool> stop = false;
        std::optional<OwnThread<MassagedPart>> second;
        const StopOnExit stopSecond(stop);
        if (halfway < total)
            second.emplace([&] {
                return massagePart(*store, halfway, total, TextBudget(maxTextSize), [&](std::size_t done) {
                    // Where no thread could be had, the half runs here after
                    // the first, and tells progress itself.
                    if (std::this_thread::get_id() == caller)
                        return tell(halfway + done);
                    if (stop)
                        throw Cancelled();
                    secondDone = done;
                });
            });
        MassagedPart first = massagePart(
            *store, 0, halfway, TextBudget(maxTextSize), [&](std::size_t done) { tell(done + secondDone); });
        std::optional<MassagedPart> secondPart;
        if (second)
            secondPart.emplace(second->get());
        MassagedText text
            = joinedParts(source, std::move(store), first, secondPart ? &*secondPart : nullptr, maxTextSize);
        report(progress, RunStep::Massage, total, total);
        return text;
    });
}

MassagedText massagedFormOf(
    const LineList& source, MassagedPart& made, std::size_t maxTextSize, const Progress& progress)
{
    std::shared_ptr<const TextStore> store = source.wholeStore();
    if (!store || made.stored() != store->size())
        return massagedFormOf(source, maxTextSize, progress);
    return withinCapacity([&] {
        const std::size_t total = store->size();
        MassagedText text = joinedParts(source, std::move(store), made, nullptr, maxTextSize);
        report(progress, RunStep::Massage, total, total);
        return text;
    });
}

} // namespace massage
