#include "massage/passes/massage_pass.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string_view>

#include "massage/errors.h"
#include "massage/text/index_builder.h"
#include "massage/kernels/kernels.h"
#include "massage/store/text_store.h"

namespace massage {

namespace {

constexpr std::size_t kSlice = std::size_t { 1 } << 20;
// What the kernel may write past the end of its result.
constexpr std::size_t kOverWrite = 64;
constexpr std::uint64_t kReportSpacing = std::uint64_t { 4 } << 20;

/// Reads length bytes of the memfd fd from offset into to.
void readStore(int fd, std::size_t offset, std::size_t length, char* to)
{
    for (std::size_t done = 0; done < length;) {
        const ssize_t n = ::pread(fd, to + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EReadError();
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

IndexedText massageText(const LineList& source, std::size_t maxTextSize, const Progress& progress)
{
    try {
        const std::size_t slice = std::min(source.size(), kSlice);
        const std::unique_ptr<char[]> out(new char[slice + kOverWrite]);
        std::unique_ptr<char[]> in;
        const int storeFd = source.storeFd();
        const Kernels& kernel = kernels();
        IndexBuilder index;
        index.reserve(source.size());
        TextStoreBuilder store;
        std::uint64_t done = 0;
        std::uint64_t nextReport = 0;
        const auto add = [&](std::string_view massaged) {
            if (massaged.size() > maxTextSize - store.size())
                throw EInvalidOperation(kTextExceedsMemoCapacity);
            index.feed(massaged);
            store.append(massaged);
        };
        source.forEachSpan([&](const PieceTable::Span& span) {
            for (std::size_t at = 0; at < span.bytes.size(); at += kSlice) {
                if (done >= nextReport) {
                    report(progress, RunStep::Massage, done, source.size());
                    nextReport = done + kReportSpacing;
                }
                std::string_view piece = span.bytes.substr(at, kSlice);
                if (span.inStore && storeFd >= 0) {
                    // Read by the kernel into a buffer that stays in the cache:
                    // cheaper here than faulting the mapping's pages in one by one.
                    if (!in)
                        in.reset(new char[slice]);
                    readStore(storeFd, span.storeOffset + at, piece.size(), in.get());
                    piece = std::string_view(in.get(), piece.size());
                }
                const char* const end = kernel.massage(piece.data(), piece.data() + piece.size(), out.get());
                add({ out.get(), static_cast<std::size_t>(end - out.get()) });
                done += piece.size();
            }
        });
        // A last line without a break gets one, as every appended line does.
        if (source.count() == source.lineCount())
            add("\r\n");
        IndexedText text;
        text.index = LineIndex(index.finish());
        text.utf8 = source.isUtf8(); // only ASCII bytes were dropped or replaced
        text.store = store.finish();
        report(progress, RunStep::Massage, done, source.size());
        return text;
    } catch (const std::bad_alloc&) {
        throw EInvalidOperation(kTextExceedsMemoCapacity);
    }
}

} // namespace massage
