/*
 * Counts reader units through the start of a text in the background and leaves checkpoints, each
 * pairing a byte with its unit offset. count reads slice by slice and hands each batch to publish,
 * which appends it under the mutex and wakes those waiting. The take methods copy over what the
 * caller's own list still lacks, waiting for the count where they need to. ended_ releases a wait
 * that no further checkpoint will satisfy.
 */
#include "platform/reading/base_count.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "massage/rules/massage_rule.h"
#include "massage/sizes.h"
#include "massage/system/own_thread.h"

namespace memo {

BaseCount::BaseCount(const massage::LineList& lines, std::size_t spacing)
    : work_([this, lead = lines.baseLead(), spacing] { count(lead, spacing); })
{
}

BaseCount::~BaseCount()
{
    // count looks at this once per slice, so it still finishes the one in hand.
    stop_ = true;
}

void BaseCount::count(massage::LineList::BaseLead lead, std::size_t spacing)
{
    // Runs on each way out of count, exceptions included; without it a waiting take could sleep
    // forever.
    struct Ending {
        BaseCount& count;
        ~Ending()
        {
            const std::lock_guard lock(count.mutex_);
            count.ended_ = true;
            count.madeMore_.notify_all();
        }
    } ending { *this };
    if (!lead.store)
        return;
    const std::unique_ptr<char[]> read(new char[massage::kSliceBytes]);
    const std::unique_ptr<char[]> massaged(new char[massage::massageRoom(massage::kSliceBytes)]);
    // The lead's bytes from the last checkpoint on, counted a spacing at a
    // time once a spacing and the look-ahead are there.
    std::string pending;
    ReaderCheckpoint last { 0, 0 };
    std::size_t made = 0; // bytes of the lead made so far
    std::vector<ReaderCheckpoint> batch;
    for (std::size_t from = 0; made < lead.length && !stop_;) {
        std::string_view bytes = lead.store->readSlice(from, massage::kSliceBytes, read.get());
        if (bytes.empty())
            return;
        // `from` counts bytes as stored and `made` counts them after massaging, so the two can
        // drift apart.
        from += bytes.size();
        if (lead.massaged)
            bytes = std::string_view(massaged.get(), massage::massageInto(bytes, massaged.get()));
        // Cut to what the lead still lacks: with a length of 100 and 90 made, a slice of 20 gives
        // 10. `made` thus never passes the length, and the subtraction cannot wrap.
        bytes = bytes.substr(0, lead.length - made);
        made += bytes.size();
        pending.append(bytes);
        std::size_t at = 0;
        // A remainder too short for this gets no checkpoint, so the last one may lie before the
        // end of the lead.
        while (pending.size() - at >= spacing + kLookAhead) {
            const ReaderCount counted = countReaderUnits(
                std::string_view(pending).substr(at), spacing, std::numeric_limits<std::size_t>::max());
            at += counted.bytes;
            last = { last.byte + counted.bytes, last.offset + counted.units };
            batch.push_back(last);
        }
        pending.erase(0, at);
        publish(batch);
        batch.clear();
    }
}

void BaseCount::publish(const std::vector<ReaderCheckpoint>& made)
{
    if (made.empty())
        return;
    const std::lock_guard lock(mutex_);
    made_.insert(made_.end(), made.begin(), made.end());
    madeMore_.notify_all();
}

template <class Past> void BaseCount::takeWhen(std::vector<ReaderCheckpoint>& checkpoints, bool wait, Past&& past)
{
    // Where no thread could be had, the count is made here and now.
    if (wait && !work_.threaded() && !countedHere_) {
        countedHere_ = true;
        // Must come before the lock below: count locks mutex_ itself and would block on it.
        work_.get();
    }
    std::unique_lock lock(mutex_);
    madeMore_.wait(lock, [&] { return ended_ || past(made_.back()); });
    // The caller's list has to be an unaltered beginning of made_, as only its size is compared:
    // with 3 there and 5 made, the last two are appended.
    if (made_.size() > checkpoints.size())
        checkpoints.insert(
            checkpoints.end(), made_.begin() + static_cast<std::ptrdiff_t>(checkpoints.size()), made_.end());
}

void BaseCount::takeUntilByte(std::vector<ReaderCheckpoint>& checkpoints, std::size_t byte)
{
    takeWhen(checkpoints, true, [byte](const ReaderCheckpoint& last) { return last.byte >= byte; });
}

void BaseCount::takeUntilOffset(std::vector<ReaderCheckpoint>& checkpoints, std::size_t offset)
{
    // A checkpoint exactly at the offset does not end the wait, unlike in takeUntilByte. If the
    // count ends first, the list may stop short of it.
    takeWhen(checkpoints, true, [offset](const ReaderCheckpoint& last) { return last.offset > offset; });
}

void BaseCount::takeMade(std::vector<ReaderCheckpoint>& checkpoints)
{
    // The condition holds at once, so this takes what is there without waiting, and without a
    // thread it does not start the count.
    takeWhen(checkpoints, false, [](const ReaderCheckpoint&) { return true; });
}

} // namespace memo
