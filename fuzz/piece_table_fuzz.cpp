// Fuzzes the piece table by itself, in memory, against a plain string: the
// input is a byte with the length of a first text (its bytes follow, sealed
// in a store as a load makes it), then operations: insert, erase or replace
// at any offset, with bytes of the input or bytes of the table's own text
// (which may lie in its store or in what earlier edits added). After each,
// the bytes of a few ranges, and the spans that make up the whole text, must
// be those of the plain string; a span that says it lies in the store must
// hold the store's bytes at the offset it gives.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "massage/store/text_store_builder.h"
#include "massage/text/piece_table.h"

namespace {

[[noreturn]] void differs(const char* what, std::size_t at)
{
    std::fprintf(stderr, "the piece table differs from the plain string: %s at %zu\n", what, at);
    std::abort();
}

/// An offset in [0, size].
std::size_t offsetIn(Input& input, std::size_t size)
{
    return input.number(2) % (size + 1);
}

void check(const massage::PieceTable& table, const std::string& model, Input& input)
{
    if (table.size() != model.size())
        differs("size", table.size());
    std::string whole;
    table.forEachSpan(0, table.size(), [&](const massage::PieceTable::Span& span) {
        if (span.bytes.empty())
            differs("an empty span", whole.size());
        if (span.inStore && table.store().bytes().substr(span.storeOffset, span.bytes.size()) != span.bytes)
            differs("span's store offset", whole.size());
        whole.append(span.bytes);
    });
    if (whole != model)
        differs("spans", whole.size());
    std::string buffer;
    for (int i = 0; i < 3; ++i) {
        const std::size_t from = offsetIn(input, model.size());
        const std::size_t length = std::min(input.number(2), model.size() - from);
        if (table.bytes(from, length, buffer) != std::string_view(model).substr(from, length))
            differs("bytes", from);
        std::string part;
        table.forEachSpan(from, length, [&](const massage::PieceTable::Span& span) { part.append(span.bytes); });
        if (part != std::string_view(model).substr(from, length))
            differs("spans of a range", from);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const std::string_view first = input.bytes(input.number(1) * 8);
    massage::TextStoreBuilder builder;
    builder.append(first);
    massage::PieceTable table(builder.finish());
    std::string model(first);
    std::string buffer;
    for (int step = 0; step < 48 && !input.empty(); ++step) {
        const std::size_t choice = input.number(1);
        const std::size_t at = offsetIn(input, model.size());
        const std::size_t length = std::min(input.number(2) % 512, model.size() - at);
        // Bytes of the input, or of the table's own text: a view into its
        // store or its added bytes where they lie together, which the edit
        // must read before it moves them.
        std::string_view bytes;
        if (choice & 8 && model.size() > 0) {
            const std::size_t from = offsetIn(input, model.size());
            bytes = table.bytes(from, std::min(input.number(2) % 1024, model.size() - from), buffer);
        } else {
            bytes = input.bytes(input.number(1));
        }
        const std::string copy(bytes);
        switch (choice % 3) {
        case 0:
            table.insert(at, bytes);
            model.insert(at, copy);
            break;
        case 1:
            table.erase(at, length);
            model.erase(at, length);
            break;
        default:
            table.replace(at, length, bytes);
            model.replace(at, length, copy);
        }
        check(table, model, input);
    }
    return 0;
}
