#include "massage/copy_run.h"

#include "massage/massage_rule.h"

namespace massage {

void massageLines(const LineList& source, LineList& destination, std::string& lineIn, std::string& lineOut)
{
    destination.clear();
    // Massaging never lengthens a line, so the source's size is room enough
    // but for the CR LF that a last line without one gets. Too little here
    // would double the buffer for those two bytes: a gigabyte more at the peak.
    destination.reserve(source.size() + 2);
    const std::size_t n = source.count();
    for (std::size_t i = 0; i < n; ++i) {
        lineIn = source.line(i);
        lineOut.clear();
        massageLine(lineIn, lineOut);
        destination.append(lineOut);
    }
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

}  // namespace massage
