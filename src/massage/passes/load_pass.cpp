#include "massage/passes/load_pass.h"

#include <algorithm>
#include <new>

#include "massage/errors.h"
#include "massage/kernels/kernels.h"

namespace massage {

namespace {

// A slice of 1 MiB and its normalised form (at most twice as long) stay in
// the cache between the steps of the pass.
constexpr std::size_t kSlice = std::size_t { 1 } << 20;
// What the kernels may read past the end of their input.
constexpr std::size_t kOverRead = 64;

[[noreturn]] void failCapacity()
{
    throw EInvalidOperation(kTextExceedsMemoCapacity);
}

} // namespace

TextLoader::TextLoader(std::size_t maxTextSize, std::size_t expectedSize)
    : maxTextSize_(maxTextSize)
{
    try {
        index_.reserve(expectedSize);
    } catch (const std::bad_alloc&) {
        failCapacity();
    }
}

void TextLoader::feed(std::string_view piece)
{
    try {
        // Room for the largest slice this piece brings, no more: a small text
        // costs a small buffer.
        const std::size_t room = 2 * std::min(piece.size(), kSlice) + kOverRead;
        if (room > outSize_) {
            out_.reset(new char[room]);
            outSize_ = room;
        }
        for (std::size_t at = 0; at < piece.size(); at += kSlice)
            feedSlice(piece.substr(at, kSlice));
    } catch (const std::bad_alloc&) {
        failCapacity();
    }
}

void TextLoader::feedSlice(std::string_view slice)
{
    // The kernel reads a little past the end it is given, so it stops short
    // of the slice's own end and the byte loop does the rest.
    const char* in = slice.data();
    const char* const end = in + slice.size();
    char* out = out_.get();
    if (slice.size() > kOverRead) {
        out = kernels().normalise(in, end - kOverRead, out, afterCr_);
        in = end - kOverRead;
    }
    out = normaliseBytes(in, end, out, afterCr_);
    const std::string_view normalised(out_.get(), static_cast<std::size_t>(out - out_.get()));
    if (normalised.size() > maxTextSize_ - store_.size())
        failCapacity();
    utf8_.feed(normalised);
    index_.feed(normalised);
    store_.append(normalised);
}

IndexedText TextLoader::finish()
{
    try {
        IndexedText text;
        text.index = LineIndex(index_.finish());
        text.utf8 = utf8_.valid();
        text.store = store_.finish();
        return text;
    } catch (const std::bad_alloc&) {
        failCapacity();
    }
}

} // namespace massage
