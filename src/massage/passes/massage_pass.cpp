#include "massage/passes/massage_pass.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "massage/errors.h"
#include "massage/rules/massage_rule.h"
#include "massage/sizes.h"
#include "massage/store/text_store_builder.h"
#include "massage/system/own_thread.h"
#include "massage/system/read_at.h"
#include "massage/text/index_builder.h"

namespace massage {

IndexedText massageText(const LineList& source, std::size_t maxTextSize, const Progress& progress)
{
    return withinCapacity([&] {
        const std::size_t largestSlice = std::min(source.size(), kSliceBytes);
        const std::unique_ptr<char[]> out(new char[massageRoom(largestSlice)]);
        std::unique_ptr<char[]> in;
        const int storeFd = source.storeFd();
        IndexBuilder index;
        index.reserve(source.size());
        TextStoreBuilder store;
        std::uint64_t done = 0;
        std::uint64_t nextReport = 0;
        const auto add = [&](std::string_view massaged) {
            if (massaged.size() > maxTextSize - store.size())
                throw ETextExceedsCapacity();
            index.feed(massaged);
            store.append(massaged);
        };
        source.forEachSpan([&](const PieceTable::Span& span) {
            for (std::size_t at = 0; at < span.bytes.size(); at += kSliceBytes) {
                if (done >= nextReport) {
                    report(progress, RunStep::Massage, done, source.size());
                    nextReport = done + kReportSpacing;
                }
                std::string_view slice = span.bytes.substr(at, kSliceBytes);
                if (span.inStore && storeFd >= 0) {
                    // Read by the kernel into a buffer that stays in the cache:
                    // cheaper here than faulting the mapping's pages in one by one.
                    if (!in)
                        in.reset(new char[largestSlice]);
                    if (!readAt(storeFd, span.storeOffset + at, in.get(), slice.size()))
                        throw EReadError();
                    slice = std::string_view(in.get(), slice.size());
                }
                add({ out.get(), massageInto(slice, out.get()) });
                done += slice.size();
            }
        });
        // A last line without a break gets one, as every appended line does.
        if (source.count() == source.shownLineCount())
            add("\r\n");
        IndexedText text;
        text.index = LineIndex(index.finish());
        text.utf8 = source.isUtf8(); // only ASCII bytes were dropped or replaced
        text.store = store.finish();
        report(progress, RunStep::Massage, done, source.size());
        return text;
    });
}

namespace {

/// What the pass makes of a stretch of a store, from a map step's start.
struct MassagedPart {
    std::vector<std::uint64_t> starts; // where each map step begins, counted from the part's start
    IndexBuilder index; // fed, not finished
    std::size_t size = 0;
};

/// Massages store's bytes [from, to) a slice at a time, read by the kernel
/// into a buffer that stays in the cache (cheaper here than faulting the
/// mapping's pages in one by one), indexes them and maps each step, and lets
/// them go. Calls beforeSlice with the bytes done so far, which may throw to
/// stop the part.
template <class BeforeSlice>
MassagedPart massagePart(
    const TextStore& store, std::size_t from, std::size_t to, std::size_t maxTextSize, BeforeSlice&& beforeSlice)
{
    const std::string_view stored = store.bytes().substr(from, to - from);
    const std::size_t largestSlice = std::min(stored.size(), kSliceBytes);
    const std::unique_ptr<char[]> out(new char[massageRoom(largestSlice)]);
    const std::unique_ptr<char[]> in(store.fd() >= 0 ? new char[largestSlice] : nullptr);
    MassagedPart part;
    part.starts.reserve(stored.size() / MassagedForm::kMapSpacing + 1);
    part.index.reserve(stored.size());
    for (std::size_t at = 0; at < stored.size(); at += kSliceBytes) {
        beforeSlice(at);
        std::string_view slice = stored.substr(at, kSliceBytes);
        if (in) {
            if (!readAt(store.fd(), from + at, in.get(), slice.size()))
                throw EReadError();
            slice = std::string_view(in.get(), slice.size());
        }
        std::size_t made = 0;
        for (std::size_t step = 0; step < slice.size(); step += MassagedForm::kMapSpacing) {
            part.starts.push_back(part.size + made);
            made += massageInto(slice.substr(step, MassagedForm::kMapSpacing), out.get() + made);
        }
        if (made > maxTextSize - part.size)
            throw ETextExceedsCapacity();
        part.index.feed(std::string_view(out.get(), made));
        part.size += made;
    }
    return part;
}

/// Where a store is cut in two parts that two threads massage side by side:
/// at a map step near its middle that does not part a CR from its LF, or at
/// its end for a store too small to be worth a thread.
std::size_t seamOf(const TextStore& store)
{
    if (store.size() < 2 * kSliceBytes)
        return store.size();
    std::size_t seam = store.size() / 2 / MassagedForm::kMapSpacing * MassagedForm::kMapSpacing;
    // Every CR of a stored text is followed by its LF.
    while (seam < store.size() && store.bytes()[seam - 1] == '\r')
        seam += MassagedForm::kMapSpacing;
    return std::min(seam, store.size());
}

/// Sets a flag as it goes: declared after the future of a part that looks
/// at the flag, it stops that part before the future waits for it.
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

} // namespace

MassagedText massagedFormOf(const LineList& source, std::size_t maxTextSize, const Progress& progress)
{
    static_assert(kSliceBytes % MassagedForm::kMapSpacing == 0, "a slice holds whole steps of the map");
    return withinCapacity([&] {
        std::shared_ptr<const TextStore> store = source.wholeStore();
        const std::size_t total = store->size();
        const std::size_t seam = seamOf(*store);
        // The second part on a thread of its own, the first on this one,
        // which tells progress of both.
        std::atomic<std::size_t> secondDone = 0;
        std::atomic<bool> stop = false;
        std::future<MassagedPart> second;
        const StopOnExit stopSecond(stop);
        if (seam < total)
            second = onOwnThread([&] {
                return massagePart(*store, seam, total, maxTextSize, [&](std::size_t done) {
                    if (stop)
                        throw Cancelled();
                    secondDone = done;
                });
            });
        std::uint64_t nextReport = 0;
        MassagedPart first = massagePart(*store, 0, seam, maxTextSize, [&](std::size_t done) {
            const std::size_t both = done + secondDone;
            if (both >= nextReport) {
                report(progress, RunStep::Massage, both, total);
                nextReport = both + kReportSpacing;
            }
        });
        std::vector<Stretch> blocks;
        if (second.valid()) {
            MassagedPart part = second.get();
            if (part.size > maxTextSize - first.size)
                throw ETextExceedsCapacity();
            blocks = first.index.finish();
            first.starts.reserve(first.starts.size() + part.starts.size());
            for (const std::uint64_t start : part.starts)
                first.starts.push_back(first.size + start);
            first.size += part.size;
            first.index = std::move(part.index);
        }
        // A last line without a break gets one, as every appended line does.
        std::string finalBreak = source.count() == source.shownLineCount() ? "\r\n" : "";
        if (finalBreak.size() > maxTextSize - first.size)
            throw ETextExceedsCapacity();
        first.index.feed(finalBreak);
        const std::vector<Stretch> rest = first.index.finish();
        blocks.insert(blocks.end(), rest.begin(), rest.end());
        MassagedText text;
        text.index = LineIndex(blocks);
        text.utf8 = source.isUtf8(); // only ASCII bytes were dropped or replaced
        text.finalBreak = std::move(finalBreak);
        text.form = MassagedForm(std::move(store), std::move(first.starts), first.size);
        report(progress, RunStep::Massage, total, total);
        return text;
    });
}

} // namespace massage
