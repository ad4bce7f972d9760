#include "massage/copy_run.h"

#include "massage/massage_rule.h"

namespace massage {

namespace {

/// Where the piece of text that starts at start ends: at its first CR LF, a
/// lone CR or LF being an ordinary byte of it, or at the end of the text.
std::size_t pieceEnd(std::string_view text, std::size_t start)
{
    for (std::size_t lf = text.find('\n', start); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
        if (lf > start && text[lf - 1] == '\r')
            return lf - 1;
    }
    return text.size();
}

}  // namespace

void massageLines(const LineList& source, LineList& destination, std::string& lineIn, std::string& lineOut)
{
    destination.clear();
    // Massaging never lengthens a line, so the source's size is room enough
    // but for the CR LF that a last line without one gets. Too little here
    // would double the buffer for those two bytes: a gigabyte more at the peak.
    destination.reserve(source.size() + 2);
    // The pieces are walked here in one pass over the text, as line(i) finds
    // them, and each is massaged where it lies: copying it to lineIn first cost
    // a copy a line, and line(i) a search of its own.
    const std::string_view text = source.text();
    std::string_view line;
    try {
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = pieceEnd(text, start);
            line = text.substr(start, end - start);
            massageLine(line, lineOut);
            destination.append(lineOut);
            start = end + 2;
        }
    } catch (...) {
        lineIn.assign(line);  // the line that failed, as when lineIn held each line in turn
        throw;
    }
    if (!text.empty())
        lineIn.assign(line);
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
