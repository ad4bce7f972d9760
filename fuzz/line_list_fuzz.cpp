// Fuzzes the text model's edits against a plain model: the input is a list
// of operations (set, insert, erase, append, clear, undo), whose bytes come
// from the input or from the list's own text, at offsets anywhere or right
// next to the index's block edges. After each, the list's text, lines, line
// starts, count and longest line must be those of a plain string split the
// obvious way.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "massage/errors.h"
#include "massage/text/line_list.h"

namespace {

// Where the index cuts its blocks: edits next to multiples of this reach its upkeep.
constexpr std::size_t kBlockBytes = 8192;

/// Takes the operations' numbers and bytes from the front of the input.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , left_(size)
    {
    }
    bool empty() const { return left_ == 0; }
    std::size_t number(std::size_t bytes)
    {
        std::size_t value = 0;
        for (std::size_t i = 0; i < bytes && left_ > 0; ++i, ++data_, --left_)
            value = value << 8 | *data_;
        return value;
    }
    std::string bytes(std::size_t length)
    {
        length = std::min(length, left_);
        std::string out(reinterpret_cast<const char*>(data_), length);
        data_ += length;
        left_ -= length;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t left_;
};

[[noreturn]] void differs(const char* what, std::size_t at)
{
    std::fprintf(stderr, "the list differs from the model: %s at %zu\n", what, at);
    std::abort();
}

std::string normalised(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void check(const massage::LineList& list, const std::string& model, std::size_t edited)
{
    if (list.text() != model)
        differs("text", 0);
    // Kept from one check to the next: growing new vectors under the
    // sanitizer cost more than everything else here.
    static std::vector<std::size_t> starts;
    static std::vector<std::size_t> ends;
    starts.assign(1, 0);
    ends.clear();
    for (std::size_t i = 0; i + 1 < model.size(); ++i) {
        if (model[i] == '\r' && model[i + 1] == '\n') {
            ends.push_back(i);
            starts.push_back(i + 2);
            ++i;
        }
    }
    ends.push_back(model.size());
    if (list.shownLineCount() != starts.size())
        differs("lineCount", list.shownLineCount());
    const bool lastEmpty = starts.back() == model.size();
    if (list.count() != starts.size() - (lastEmpty ? 1 : 0))
        differs("count", list.count());
    std::size_t longest = 0;
    for (std::size_t i = 0; i < starts.size(); ++i)
        longest = std::max(longest, ends[i] - starts[i]);
    if (list.longestLineLength() != longest)
        differs("longestLineLength", list.longestLineLength());
    // The lines at both ends, around the edit and a spread between: a query
    // for every line would slow the fuzzer down to a crawl on long texts.
    const std::size_t n = starts.size();
    std::size_t at = 0;
    while (at + 1 < n && starts[at + 1] <= edited)
        ++at;
    std::vector<std::size_t> lines { 0, n - 1, n / 2, n / 3, at, at + 1 < n ? at + 1 : at, at > 0 ? at - 1 : 0 };
    for (const std::size_t i : lines) {
        if (list.lineStart(i) != starts[i])
            differs("lineStart", i);
        if (list.lineEnd(i) != ends[i])
            differs("lineEnd", i);
        if (list.lineAt(starts[i]) != i || list.lineAt(ends[i]) != i)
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
    return input.bytes(choice >> 1);
}

struct Undo {
    std::size_t offset;
    std::size_t erase; // bytes to erase at offset
    std::string insert; // then bytes to put there
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    massage::LineList list;
    std::string model;
    std::vector<Undo> undos;
    for (int step = 0; step < 32 && !input.empty(); ++step) {
        std::size_t edited = 0;
        switch (input.number(1) % 6) {
        case 0: { // set: the input's bytes, repeated to reach past several blocks
            const std::string bytes = bytesFor(input, list);
            const std::size_t times = 1 + input.number(1) % 128;
            std::string text;
            for (std::size_t i = 0; i < times; ++i)
                text += bytes;
            list.setText(text);
            model = normalised(text);
            undos.clear();
            break;
        }
        case 1: { // insert
            const std::size_t at = offsetIn(input, list.size());
            const std::string bytes = bytesFor(input, list);
            list.insert(at, bytes);
            model.insert(at, bytes);
            edited = at;
            undos.push_back({ at, bytes.size(), "" });
            break;
        }
        case 2: { // erase
            const std::size_t at = offsetIn(input, list.size());
            const std::size_t length = std::min(input.number(2), list.size() - at);
            undos.push_back({ at, 0, model.substr(at, length) });
            list.erase(at, length);
            model.erase(at, length);
            edited = at;
            break;
        }
        case 3: { // append
            const std::string line = bytesFor(input, list);
            undos.push_back({ model.size(), line.size() + 2, "" });
            edited = model.size();
            list.append(line);
            model += line + "\r\n";
            break;
        }
        case 4:
            list.clear();
            model.clear();
            undos.clear();
            break;
        default: // undo
            if (undos.empty())
                break;
            const Undo undo = undos.back();
            undos.pop_back();
            list.erase(undo.offset, undo.erase);
            model.erase(undo.offset, undo.erase);
            list.insert(undo.offset, undo.insert);
            model.insert(undo.offset, undo.insert);
            edited = undo.offset;
        }
        check(list, model, edited);
    }
    return 0;
}
