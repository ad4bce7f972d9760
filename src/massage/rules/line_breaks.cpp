#include "massage/rules/line_breaks.h"

#include <cstring>

namespace massage {

namespace {

/// Finds the next CR or LF. memchr beats a byte loop by far on long runs
/// without breaks; each byte's next position is remembered until passed, so a
/// text of only CRs (or only LFs) is still scanned once, not once per line.
class LineEndFinder {
public:
    explicit LineEndFinder(const char* end)
        : end_(end)
    {
    }

    const char* next(const char* from)
    {
        if (!nextLf_ || nextLf_ < from)
            nextLf_ = find(from, '\n');
        if (!nextCr_ || nextCr_ < from)
            nextCr_ = find(from, '\r');
        return nextCr_ < nextLf_ ? nextCr_ : nextLf_;
    }

private:
    const char* find(const char* from, char byte) const
    {
        const auto* found = static_cast<const char*>(std::memchr(from, byte, end_ - from));
        return found ? found : end_;
    }

    const char* end_;
    const char* nextLf_ = nullptr;
    const char* nextCr_ = nullptr;
};

} // namespace

void LineBreakNormaliser::feed(std::string_view piece, std::string& out)
{
    const char* p = piece.data();
    const char* const end = p + piece.size();
    if (p == end)
        return;
    if (pendingCr_) {
        // A CR ended the previous piece: whatever comes now, the break is CR LF.
        out += "\r\n";
        pendingCr_ = false;
        if (*p == '\n')
            ++p;
    }
    LineEndFinder finder(end);
    while (p < end) {
        const char* brk = finder.next(p);
        out.append(p, brk);
        if (brk == end)
            break;
        if (*brk == '\n') {
            out += "\r\n";
            p = brk + 1;
        } else if (brk + 1 == end) {
            pendingCr_ = true; // the next piece decides whether an LF pairs with it
            p = end;
        } else {
            out += "\r\n";
            p = brk[1] == '\n' ? brk + 2 : brk + 1;
        }
    }
}

void LineBreakNormaliser::finish(std::string& out)
{
    if (pendingCr_)
        out += "\r\n";
    pendingCr_ = false;
}

std::string normaliseLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    LineBreakNormaliser normaliser;
    normaliser.feed(text, out);
    normaliser.finish(out);
    return out;
}

} // namespace massage
