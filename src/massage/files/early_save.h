#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "massage/files/temporary_file.h"
#include "massage/text/massaged_part.h"

namespace massage {

/// The save of a copy run, begun while its source loads: each slice of the
/// normalised source is massaged and written, on a thread of its own, to the
/// unnamed temporary file that is to take the destination's place. Nothing of
/// it is visible before the save takes it, and it is dropped when this goes.
/// What it massages is indexed and mapped as it goes, so that the massage
/// pass need not walk the source again.
///
/// It writes only for a source that is a regular file of a few MiB or more,
/// where the destination's folder takes an unnamed file, and the destination
/// is a regular file the user may replace (or none yet) and not the source
/// itself. A write that fails (no room, a file-size limit) stops it
/// quietly: the save then writes the file as it would have, and reports its
/// own failure.
class EarlySave {
public:
    /// Prepares to write the massaged text of sourcePath to the file that is
    /// to replace destPath, an empty path where none is chosen yet. Never fails.
    EarlySave(const std::string& sourcePath, const std::string& destPath);
    EarlySave(const EarlySave&) = delete;
    EarlySave& operator=(const EarlySave&) = delete;
    /// Stops the writes and drops the file, unless the save took it.
    ~EarlySave();

    /// Takes the next bytes of the normalised source, its line breaks CR LF;
    /// waits while every buffer is full. Never fails.
    void add(std::string_view normalised);
    /// The source is whole: its last line is given its break where it has
    /// none, and the rest written and flushed to the disk on the writing
    /// thread, while the caller goes on. Never fails.
    void finishWrites();
    /// The source is whole (as finishWrites): once every slice is massaged,
    /// what was made of them, which the massage pass takes; none where the
    /// writes stopped before, or never began. Never fails.
    std::optional<MassagedPart> massaged();
    /// For the save of size bytes to target, which exists or not: the file,
    /// written and flushed, where it was made for that target, holds size
    /// bytes and every write of it worked; else null, the file dropped.
    std::unique_ptr<TemporaryFile> take(const std::string& target, bool exists, std::uint64_t size);

private:
    struct Slot {
        std::unique_ptr<char[]> bytes;
        std::size_t length = 0;
    };
    // Three: one being filled, one being written, one ready, so that neither
    // side waits for the other while their speeds wobble.
    static constexpr std::size_t kSlots = 3;

    void start(const std::string& sourcePath, const std::string& destPath);
    void run();
    void write();
    void stop();

    std::string target_;
    bool exists_ = false;
    std::unique_ptr<TemporaryFile> file_; // the writing thread's while it runs
    std::uint64_t size_ = 0; // bytes in the file
    std::optional<MassagedPart> made_; // the writing thread's until madeWhole_
    std::array<Slot, kSlots> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filling_ = 0; // the slot the loading thread fills next
    std::size_t writing_ = 0; // the oldest queued slot
    std::size_t queued_ = 0;
    bool whole_ = false; // the source has ended
    bool madeWhole_ = false; // every slice of the source is massaged into made_
    bool stopping_ = false;
    bool failed_ = false;
    std::thread thread_;
};

} // namespace massage
