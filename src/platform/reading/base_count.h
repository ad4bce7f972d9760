#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "massage/system/own_thread.h"
#include "massage/text/line_list.h"
#include "platform/reading/reader_count.h"

namespace memo {

/// The checkpoints of a text's base lead (LineList::baseLead), counted on a
/// thread of its own as soon as the text is set, so that a screen reader's
/// first question about the far end of a large text waits at most for what
/// is left of the count rather than reading the text then. They are the
/// checkpoints ReaderOffsets makes as it goes, one every spacing bytes from
/// the start, and as many as lie, with the bytes a count looks ahead, inside
/// the lead. The thread reads only the lead's store, which it shares, never
/// the list: the text may change meanwhile.
class BaseCount {
public:
    /// Starts counting the checkpoints of lines' base lead, spacing (> 0)
    /// apart. Fails with std::bad_alloc.
    BaseCount(const massage::LineList& lines, std::size_t spacing);
    /// Stops the count and waits for its thread to end.
    ~BaseCount();
    BaseCount(const BaseCount&) = delete;
    BaseCount& operator=(const BaseCount&) = delete;

    /// Adds to checkpoints, which holds the first ones of the count, those
    /// made since; waits first until the last made is past byte, or the count
    /// has ended. A count that failed (an unreadable store, no memory) ends
    /// there, leaving the rest to the one who asks.
    void takeUntilByte(std::vector<ReaderCheckpoint>& checkpoints, std::size_t byte);
    /// The same, waiting until the last made is past the reader's offset.
    void takeUntilOffset(std::vector<ReaderCheckpoint>& checkpoints, std::size_t offset);
    /// Adds those made so far, without waiting.
    void takeMade(std::vector<ReaderCheckpoint>& checkpoints);

private:
    void count(massage::LineList::BaseLead lead, std::size_t spacing);
    /// Makes the checkpoints from made onwards known to those who wait.
    void publish(const std::vector<ReaderCheckpoint>& made);
    template <class Past> void takeWhen(std::vector<ReaderCheckpoint>& checkpoints, bool wait, Past&& past);

    std::mutex mutex_;
    std::condition_variable madeMore_;
    std::vector<ReaderCheckpoint> made_ { { 0, 0 } };
    bool ended_ = false;
    std::atomic<bool> stop_ = false;
    bool countedHere_ = false; // where no thread could be had, by the first who waited
    massage::OwnThread<void> work_; // last: it goes first, waiting for the thread
};

} // namespace memo
