/*
 * Runs a ring of slots between one filling caller and one writing thread. buffer() lends the slot
 * at filling_, queue() passes it on, and run() writes the slots in order, freeing each once it is
 * wholly written. The mutex guards the indexes, counts and flags but not the slots' bytes, which
 * belong to one side at a time. A failed write sets error_, ends the thread and leaves the ring as
 * it stood, so unwritten() can collect the rest.
 */
#include "massage/store/background_writer.h"

#include <unistd.h>

#include <cerrno>

#include "massage/system/quiet_thread.h"
#include "massage/system/system_calls.h"
#include "massage/system/uninterrupted.h"

namespace massage {

BackgroundWriter::BackgroundWriter(int fd)
    : fd_(fd)
{
    // A write past a file-size limit fails with EFBIG for the caller to deal with.
    thread_ = quietThread([this] { run(); });
}

BackgroundWriter::~BackgroundWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

char* BackgroundWriter::buffer(std::size_t size)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ != 0 || queued_ < kSlots; });
    if (error_ != 0)
        return nullptr;
    // A free slot is the caller's alone until it is queued.
    Slot& slot = slots_[filling_];
    lock.unlock();
    if (slot.capacity < size) {
        slot.bytes.reset();
        // Zeroed before the allocation, so that if new throws, the slot doesn't claim room it no
        // longer has.
        slot.capacity = 0;
        slot.bytes.reset(new char[size]);
        slot.capacity = size;
    }
    return slot.bytes.get();
}

void BackgroundWriter::queue(std::size_t length)
{
    if (length == 0)
        return; // the slot stays free for the next fill
    {
        const std::lock_guard lock(mutex_);
        slots_[filling_].length = length;
        filling_ = (filling_ + 1) % kSlots;
        ++queued_;
    }
    changed_.notify_all();
}

bool BackgroundWriter::flush()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ != 0 || queued_ == 0; });
    return error_ == 0;
}

int BackgroundWriter::error() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

std::string BackgroundWriter::unwritten() const
{
    const std::lock_guard lock(mutex_);
    std::string rest;
    for (std::size_t i = 0; i < queued_; ++i) {
        const Slot& slot = slots_[(writing_ + i) % kSlots];
        // Only the oldest slot can be partly written: with 4 of its 10 bytes out, the last 6 are
        // taken.
        const std::size_t from = i == 0 ? writtenOfSlot_ : 0;
        rest.append(slot.bytes.get() + from, slot.length - from);
    }
    return rest;
}

void BackgroundWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || queued_ > 0; });
        if (stopping_)
            return;
        const Slot& slot = slots_[writing_];
        const char* const from = slot.bytes.get() + writtenOfSlot_;
        const std::size_t left = slot.length - writtenOfSlot_;
        lock.unlock();
        const ssize_t n = uninterrupted([&] { return systemCalls().write(fd_, from, left); });
        // Kept at once, since locking the mutex may change errno.
        const int failure = errno;
        lock.lock();
        if (n <= 0) {
            // A write of 0 bytes sets no errno; EIO keeps error_ nonzero, which the waiting caller
            // tests for.
            error_ = n < 0 ? failure : EIO;
            changed_.notify_all();
            return;
        }
        // After a short write the slot stays queued, and the next round goes on from here.
        writtenOfSlot_ += static_cast<std::size_t>(n);
        if (writtenOfSlot_ == slot.length) {
            writtenOfSlot_ = 0;
            writing_ = (writing_ + 1) % kSlots;
            --queued_;
            changed_.notify_all();
        }
    }
}

} // namespace massage
