#include "massage/copy_run.h"

#include "massage/massage_rule.h"

namespace massage {

void massageLines(const LineList& source, LineList& destination, std::string& lineIn, std::string& lineOut,
    const Progress& progress)
{
    destination.clear();
    // Massaging never lengthens a line, so the source's size is room enough
    // but for the CR LF that a last line without one gets. Too little here
    // would double the buffer for those two bytes: a gigabyte more at the peak.
    destination.reserve(source.size() + 2);
    // Each line is massaged where it lies in the source's text, and only the
    // last one is kept in lineIn: copying every line there first cost a copy a
    // line, and a second gigabyte for a text that is one long line.
    const std::size_t n = source.count();
    std::string_view line;
    constexpr std::size_t kReportSpacing = std::size_t { 4 } << 20;
    std::size_t nextReport = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (destination.size() >= nextReport) {
            report(progress, RunStep::Massage, destination.size(), source.size());
            nextReport = destination.size() + kReportSpacing;
        }
        line = source.line(i);
        massageLine(line, lineOut);
        destination.append(lineOut);
    }
    if (n > 0)
        lineIn.assign(line);
    report(progress, RunStep::Massage, source.size(), source.size());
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
