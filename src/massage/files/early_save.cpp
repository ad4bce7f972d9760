#include "massage/files/early_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <utility>

#include "massage/errors.h"
#include "massage/files/file_writer.h"
#include "massage/files/save_target.h"
#include "massage/rules/massage_rule.h"
#include "massage/sizes.h"
#include "massage/system/quiet_thread.h"
#include "massage/system/system_calls.h"

namespace massage {

namespace {

// Below this the save writes the file afterwards in a few milliseconds, less
// than an unnamed file and a thread made at the start of every small run cost.
constexpr std::uint64_t kEarlyFromBytes = std::uint64_t { 2 } << 20;

} // namespace

EarlySave::EarlySave(const std::string& sourcePath, const std::string& destPath)
{
    // Whatever stops the early writes here is no failure: the save finds it
    // again in its turn, and reports it then.
    try {
        start(sourcePath, destPath);
    } catch (const std::exception&) {
        file_.reset();
    }
}

void EarlySave::start(const std::string& sourcePath, const std::string& destPath)
{
    struct stat source { };
    if (destPath.empty() || ::stat(sourcePath.c_str(), &source) != 0 || !S_ISREG(source.st_mode)
        || static_cast<std::uint64_t>(source.st_size) < kEarlyFromBytes)
        return;
    const SaveTarget where = saveTargetOf(destPath);
    if (where.exists
        && (!S_ISREG(where.old.st_mode) || ::faccessat(AT_FDCWD, where.file.c_str(), W_OK, AT_EACCESS) != 0))
        return; // written in place, or not at all
    if (where.exists && source.st_dev == where.old.st_dev && source.st_ino == where.old.st_ino)
        return; // the destination is the source itself
    file_ = TemporaryFile::unnamed(where.file, where.exists ? 0600 : 0666, destPath);
    if (!file_)
        return;
    for (Slot& slot : slots_)
        slot.bytes = std::make_unique_for_overwrite<char[]>(kSliceBytes);
    made_.emplace(static_cast<std::size_t>(source.st_size));
    target_ = where.file;
    exists_ = where.exists;
    thread_ = quietThread([this] { run(); });
}

EarlySave::~EarlySave()
{
    stop();
}

void EarlySave::stop()
{
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    file_.reset();
}

void EarlySave::add(std::string_view normalised)
{
    if (!thread_.joinable())
        return;
    for (std::size_t at = 0; at < normalised.size(); at += kSliceBytes) {
        const std::string_view part = normalised.substr(at, kSliceBytes);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || queued_ < kSlots; });
        if (failed_) {
            lock.unlock();
            stop();
            return;
        }
        // A free slot is the loading thread's alone until it is queued.
        Slot& slot = slots_[filling_];
        lock.unlock();
        std::memcpy(slot.bytes.get(), part.data(), part.size());
        slot.length = part.size();
        lock.lock();
        filling_ = (filling_ + 1) % kSlots;
        ++queued_;
        lock.unlock();
        changed_.notify_all();
    }
}

void EarlySave::finishWrites()
{
    {
        const std::lock_guard lock(mutex_);
        whole_ = true;
    }
    changed_.notify_all();
}

std::optional<MassagedPart> EarlySave::massaged()
{
    if (!thread_.joinable())
        return std::nullopt;
    finishWrites();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return madeWhole_ || failed_; });
    // A failure after the last slice (the final break, the flush) leaves
    // what was made whole; one before it leaves it short.
    if (!madeWhole_)
        return std::nullopt;
    return std::exchange(made_, std::nullopt);
}

std::unique_ptr<TemporaryFile> EarlySave::take(const std::string& target, bool exists, std::uint64_t size)
{
    if (!thread_.joinable())
        return nullptr;
    finishWrites();
    thread_.join();
    if (failed_ || target != target_ || exists != exists_ || size != size_)
        file_.reset();
    return std::move(file_);
}

void EarlySave::run()
{
    try {
        write();
    } catch (const std::exception&) {
        // No room, a file-size limit, no memory: the save writes the file anew.
        file_.reset();
        {
            const std::lock_guard lock(mutex_);
            failed_ = true;
        }
        changed_.notify_all();
    }
}

/// Massages each queued slice, indexing and mapping it, and writes it
/// through the page cache, flushing it beside the writes as the file grows;
/// at the end, the final break, and flushes the file.
void EarlySave::write()
{
    FileWriter writer(file_->fd(), 0, {});
    const std::unique_ptr<char[]> massaged = std::make_unique_for_overwrite<char[]>(massageRoom(kSliceBytes));
    char lastByte = '\n';
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || whole_ || queued_ > 0; });
        if (stopping_)
            return;
        if (queued_ == 0) {
            madeWhole_ = true;
            break;
        }
        const Slot& slot = slots_[writing_];
        lock.unlock();
        const std::size_t length = made_->add({ slot.bytes.get(), slot.length }, massaged.get());
        lastByte = slot.bytes[slot.length - 1];
        lock.lock();
        writing_ = (writing_ + 1) % kSlots;
        --queued_;
        lock.unlock();
        changed_.notify_all();
        writer.write({ massaged.get(), length });
        size_ += length;
        lock.lock();
    }
    lock.unlock();
    changed_.notify_all();
    // A last line without a break gets one, as the massage pass gives it.
    if (lastByte != '\n') {
        writer.write("\r\n");
        size_ += 2;
    }
    writer.finish();
    if (systemCalls().fdatasync(file_->fd()) != 0)
        throw EWriteError();
}

} // namespace massage
