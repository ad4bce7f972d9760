#include "massage/passes/copy_run.h"

#include <algorithm>
#include <optional>

#include "massage/files/early_save.h"
#include "massage/files/text_file.h"
#include "massage/passes/massage_pass.h"
#include "massage/passes/source_load.h"
#include "massage/rules/massage_rule.h"

namespace massage {

namespace {

// The working strings hold a line as the copy run reads it: its first 4,096 bytes at most.
constexpr std::size_t kLineCap = 4096;

} // namespace

void massageLines(const LineList& source, LineList& destination, std::string& lineIn, std::string& lineOut,
    const Progress& progress, EarlySave* early)
{
    // The destination lets its text go first: where it showed the massaged
    // form of an earlier source, that source's store goes with it.
    destination.clear();
    // The destination is never longer than its source but for a final CR LF;
    // as the massaged form of the source's store it costs no memory of its
    // own, and a copy (for a source edited since it was loaded) was given
    // room with the source's memory.
    const std::size_t room = destination.followsAvailableMemory()
        ? std::max(destination.maxTextSize(), source.size() + 2)
        : destination.maxTextSize();
    const auto takeLastLine = [&] {
        const std::size_t n = source.count();
        if (n == 0)
            return;
        const std::size_t start = source.lineStart(n - 1);
        std::string buffer;
        lineIn.assign(source.bytes(start, std::min(source.lineEnd(n - 1) - start, kLineCap), buffer));
        massageLine(lineIn, lineOut);
    };
    // What the save begun with the load made of the source, where it made all of it.
    std::optional<MassagedPart> made = early ? early->massaged() : std::nullopt;
    MassagedText massaged
        = made ? massagedFormOf(source, *made, room, progress) : massagedFormOf(source, room, progress);
    takeLastLine();
    destination.setText(std::move(massaged));
}

void copyRun(const std::string& sourcePath, const std::string& destPath, LineList& source, LineList& destination,
    std::string& lineIn, std::string& lineOut)
{
    // The save begins with the load, and only ends after the massage pass.
    EarlySave early(sourcePath, destPath);
    loadSource(sourcePath, source, destination, {}, &early);
    massageLines(source, destination, lineIn, lineOut, {}, &early);
    saveToFile(destination, destPath, {}, &early);
}

void copyFile(const std::string& sourcePath, const std::string& destPath)
{
    LineList source;
    LineList destination;
    std::string lineIn;
    std::string lineOut;
    copyRun(sourcePath, destPath, source, destination, lineIn, lineOut);
}

} // namespace massage
