#include "massage/passes/copy_run.h"

#include <algorithm>

#include "massage/passes/massage_pass.h"
#include "massage/rules/massage_rule.h"

namespace massage {

namespace {

// The working strings hold a line as the copy run reads it: its first 4,096 bytes at most.
constexpr std::size_t kLineCap = 4096;

} // namespace

void massageLines(
    const LineList& source, LineList& destination, std::string& lineIn, std::string& lineOut, const Progress& progress)
{
    destination.clear();
    // A source taken while memory allowed was given room for its destination
    // too, which is never longer but for a final CR LF.
    const std::size_t room = destination.followsAvailableMemory()
        ? std::max(destination.maxTextSize(), source.size() + 2)
        : destination.maxTextSize();
    IndexedText massaged = massageText(source, room, progress);
    const std::size_t n = source.count();
    if (n > 0) {
        const std::size_t start = source.lineStart(n - 1);
        std::string buffer;
        lineIn.assign(source.bytes(start, std::min(source.lineEnd(n - 1) - start, kLineCap), buffer));
        massageLine(lineIn, lineOut);
    }
    destination.setText(std::move(massaged));
}

void copyRun(const std::string& sourcePath, const std::string& destPath, LineList& source, LineList& destination,
    std::string& lineIn, std::string& lineOut)
{
    source.loadFromFile(sourcePath);
    massageLines(source, destination, lineIn, lineOut);
    destination.saveToFile(destPath);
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
