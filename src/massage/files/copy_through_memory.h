#pragma once

#include <memory>

#include "massage/files/plain_writes.h"
#include "massage/files/writing_way.h"

namespace massage {

/// Reads the source file into memory a slice at a time and writes it on:
/// takes part in every file source, the way left when no other does.
class CopyThroughMemory : public WritingWay {
public:
    explicit CopyThroughMemory(PlainWrites& writes)
        : writes_(writes)
    {
    }
    /// Copies all of source, a file. Fails with EWriteError, also where the
    /// source cannot give what was asked of it.
    std::uint64_t move(const WriteSource& source) override;

private:
    PlainWrites& writes_;
    std::unique_ptr<char[]> buffer_;
};

} // namespace massage
