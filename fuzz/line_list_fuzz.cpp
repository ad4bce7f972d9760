// Fuzzes the text model's edits against a plain model, in memory: the input
// is a byte that gives the list a largest size (bit 7: a small one, from the
// next two bytes, so that edits fail; else 1 GiB), then a list of operations
// (set, insert, erase, append, clear, undo, replace, redo), whose bytes come
// from the input or from the list's own text, at offsets anywhere or right
// next to the index's block edges. Undo and redo are what the view does: a
// replace of what the edit put there by what it took away. After each, the
// list's text, lines, line starts, count and longest line must be those of a
// plain string split the obvious way; an edit refused for the largest size
// must leave the text as it was. Texts stay below kLargestText, in memory:
// one long text costs as much as hundreds of short ones, and copy_run
// reaches the memfd that holds texts past 256 KiB.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_reference.h"
#include "massage/errors.h"
#include "massage/text/line_list.h"

namespace {

// Where the index cuts its blocks: edits next to multiples of this reach its upkeep.
constexpr std::size_t kBlockBytes = 8192;
// The longest text a set makes or an edit grows: some blocks.
constexpr std::size_t kLargestText = 48 * 1024;

[[noreturn]] void differs(const char* what, std::size_t at)
{
    std::fprintf(stderr, "the list differs from the model: %s at %zu\n", what, at);
    std::abort();
}

void check(const massage::LineList& list, const std::string& model, std::size_t edited, int step)
{
    if (list.text() != model)
        differs("text", 0);
    // Kept from one check to the next: growing new vectors under the
    // sanitizer cost more than everything else here.
    static std::vector<std::size_t> starts;
    plain::lineStarts(model, starts);
    const auto endOf = [&](std::size_t i) { return plain::lineEnd(starts, i, model.size()); };
    if (list.shownLineCount() != starts.size())
        differs("lineCount", list.shownLineCount());
    const bool lastEmpty = starts.back() == model.size();
    if (list.count() != starts.size() - (lastEmpty ? 1 : 0))
        differs("count", list.count());
    std::size_t longest = 0;
    for (std::size_t i = 0; i < starts.size(); ++i)
        longest = std::max(longest, endOf(i) - starts[i]);
    if (list.longestLineLength() != longest)
        differs("longestLineLength", list.longestLineLength());
    // The line of the edit, the one before or after it in turn, and one of
    // the first, the last and two between in turn: each query reads a block of the index, and a query
    // for every line would slow the fuzzer down to a crawl on long texts.
    const std::size_t n = starts.size();
    std::size_t at = 0;
    while (at + 1 < n && starts[at + 1] <= edited)
        ++at;
    const std::size_t spread[] = { 0, n - 1, n / 2, n / 3 };
    const std::size_t neighbour = step & 1 ? (at + 1 < n ? at + 1 : at) : (at > 0 ? at - 1 : 0);
    const std::size_t lines[] = { at, neighbour, spread[step % 4] };
    for (const std::size_t i : lines) {
        if (list.lineStart(i) != starts[i])
            differs("lineStart", i);
        if (list.lineEnd(i) != endOf(i))
            differs("lineEnd", i);
        if (list.lineAt(starts[i]) != i || list.lineAt(endOf(i)) != i)
            differs("lineAt", i);
    }
}

/// An offset in [0, size]: anywhere, or within a few bytes of a block edge.
std::size_t offsetIn(Input& input, std::size_t size)
{
    const std::size_t choice = input.number(2);
    if (choice & 1) {
        const std::size_t edge = (choice >> 1) % (size / kBlockBytes + 1) * kBlockBytes;
        const std::size_t near = edge + (choice >> 8) % 7;
        return near >= 3 ? std::min(near - 3, size) : 0;
    }
    return size ? (choice >> 1) % (size + 1) : 0;
}

/// Bytes for an edit: from the input, or bytes of the list's own text.
std::string bytesFor(Input& input, const massage::LineList& list)
{
    const std::size_t choice = input.number(1);
    if (choice & 1 && list.size() > 0) {
        const std::size_t from = offsetIn(input, list.size());
        const std::size_t length = std::min(input.number(2), list.size() - from);
        std::string buffer;
        return std::string(list.bytes(from, length, buffer));
    }
    return std::string(input.bytes(choice >> 1));
}

/// An edit as the view keeps it to undo and redo: at offset, removed became inserted.
struct Edit {
    std::size_t offset;
    std::string removed;
    std::string inserted;
};

/// The bytes an edit may add to a text of size bytes without passing kLargestText.
std::string trimmed(std::string bytes, std::size_t size)
{
    if (size + bytes.size() > kLargestText)
        bytes.resize(size < kLargestText ? kLargestText - size : 0);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const std::size_t limit = input.number(1);
    const std::size_t maxTextSize = limit & 0x80 ? input.number(2) : std::size_t { 1 } << 30;
    massage::LineList list(maxTextSize);
    std::string model;
    std::vector<Edit> undos;
    std::vector<Edit> redos;
    // Replaces length bytes at offset with bytes in both the list and the
    // model, as one edit, or in neither where the list refuses it for its
    // largest size; true where it was made.
    const auto replace = [&](std::size_t offset, std::size_t length, const std::string& bytes) {
        const bool fits = model.size() - length + bytes.size() <= maxTextSize;
        try {
            list.replace(offset, length, bytes);
        } catch (const massage::ETextExceedsCapacity&) {
            if (fits || bytes.empty())
                differs("edit refused within the largest size", offset);
            return false;
        }
        if (!fits && !bytes.empty())
            differs("edit made past the largest size", offset);
        model.replace(offset, length, bytes);
        return true;
    };
    for (int step = 0; step < 32 && !input.empty(); ++step) {
        std::size_t edited = 0;
        switch (input.number(1) % 8) {
        case 0: { // set: the input's bytes, repeated to reach past several blocks
            const std::string bytes = bytesFor(input, list);
            const std::size_t times = 1 + input.number(1) % 128;
            std::string text;
            for (std::size_t i = 0; i < times && text.size() + bytes.size() <= kLargestText / 2; ++i)
                text += bytes;
            const std::string normalised = plain::normalised(text);
            try {
                list.setText(text);
            } catch (const massage::ETextExceedsCapacity&) {
                if (normalised.size() <= maxTextSize)
                    differs("set refused within the largest size", normalised.size());
                break;
            }
            if (normalised.size() > maxTextSize)
                differs("set past the largest size", normalised.size());
            model = normalised;
            undos.clear();
            redos.clear();
            break;
        }
        case 1: { // insert
            const std::size_t at = offsetIn(input, list.size());
            const std::string bytes = trimmed(bytesFor(input, list), model.size());
            const bool fits = model.size() + bytes.size() <= maxTextSize;
            try {
                list.insert(at, bytes);
            } catch (const massage::ETextExceedsCapacity&) {
                if (fits || bytes.empty())
                    differs("insert refused within the largest size", at);
                break;
            }
            if (!fits && !bytes.empty())
                differs("insert past the largest size", at);
            model.insert(at, bytes);
            edited = at;
            undos.push_back({ at, "", bytes });
            redos.clear();
            break;
        }
        case 2: { // erase
            const std::size_t at = offsetIn(input, list.size());
            const std::size_t length = std::min(input.number(2), list.size() - at);
            undos.push_back({ at, model.substr(at, length), "" });
            redos.clear();
            list.erase(at, length);
            model.erase(at, length);
            edited = at;
            break;
        }
        case 3: { // append
            const std::string line = trimmed(bytesFor(input, list), model.size() + 2);
            const bool fits = model.size() + line.size() + 2 <= maxTextSize;
            try {
                list.append(line);
            } catch (const massage::ETextExceedsCapacity&) {
                if (fits)
                    differs("append refused within the largest size", model.size());
                break;
            }
            if (!fits)
                differs("append past the largest size", model.size());
            undos.push_back({ model.size(), "", line + "\r\n" });
            redos.clear();
            edited = model.size();
            model += line + "\r\n";
            break;
        }
        case 4:
            list.clear();
            model.clear();
            undos.clear();
            redos.clear();
            break;
        case 5: { // undo, as the view does it: one replace
            if (undos.empty())
                break;
            const Edit edit = undos.back();
            if (replace(edit.offset, edit.inserted.size(), edit.removed)) {
                undos.pop_back();
                redos.push_back(edit);
            }
            edited = edit.offset;
            break;
        }
        case 6: { // replace: what the view does when typing over a selection
            const std::size_t at = offsetIn(input, list.size());
            const std::size_t length = std::min(input.number(2), list.size() - at);
            const std::string bytes = trimmed(bytesFor(input, list), model.size() - length);
            const std::string removed = model.substr(at, length);
            if (replace(at, length, bytes)) {
                undos.push_back({ at, removed, bytes });
                redos.clear();
            }
            edited = at;
            break;
        }
        default: { // redo
            if (redos.empty())
                break;
            const Edit edit = redos.back();
            if (replace(edit.offset, edit.removed.size(), edit.inserted)) {
                redos.pop_back();
                undos.push_back(edit);
            }
            edited = edit.offset;
        }
        }
        check(list, model, edited, step);
    }
    return 0;
}
