// Each set of kernels this processor runs against plain references, on texts
// of every length up to a few vectors, placed right before and right after a
// page the process may not touch: a kernel that reads outside what its
// contract allows dies here. Writes past what the contract allows are caught
// by bytes set behind the room it has.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "massage/kernels/kernels.h"
#include "text_reference.h"

namespace {

using massage::KernelLevel;
using massage::kKernelSlack;

/// Memory of some pages between two pages that may not be touched.
class GuardedPages {
public:
    explicit GuardedPages(std::size_t pages)
        : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
        , size_((pages + 2) * page_)
    {
        void* const mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        base_ = static_cast<char*>(mapped);
        mprotect(base_, page_, PROT_NONE);
        mprotect(base_ + size_ - page_, page_, PROT_NONE);
    }
    ~GuardedPages() { munmap(base_, size_); }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;

    /// The first byte that may be touched.
    char* first() const { return base_ + page_; }
    /// Just past the last byte that may be touched.
    char* end() const { return base_ + size_ - page_; }

private:
    std::size_t page_;
    std::size_t size_;
    char* base_ = nullptr;
};

/// "n" made "X", "a" dropped, a byte at a time.
std::string massagedBytes(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == 'n')
            out += 'X';
        else if (c != 'a')
            out += c;
    }
    return out;
}

/// The text normalised after a CR (its first LF, if any, already paired) or not.
std::string normalisedAfter(const std::string& text, bool afterCr)
{
    if (afterCr && !text.empty() && text[0] == '\n')
        return reference::normalised(text.substr(1));
    return reference::normalised(text);
}

/// Random bytes, most of them those the kernels look for.
std::string randomText(std::mt19937& random, std::size_t size)
{
    static const std::string kBytes = std::string("anan\r\n\r\nxX \0\xff", 13);
    std::string text(size, ' ');
    for (char& c : text)
        c = kBytes[random() % kBytes.size()];
    return text;
}

/// Lines of up to 70 bytes with lone LF ends, now and then a lone CR: vectors
/// with no break, with one or two LFs at every place, and with more.
std::string linesText(std::mt19937& random, std::size_t size)
{
    std::string text(size, 'x');
    for (std::size_t at = random() % 71; at < size; at += 1 + random() % 71)
        text[at] = random() % 16 == 0 ? '\r' : '\n';
    return text;
}

/// Texts of every length up to past two of the widest vectors, then a few longer.
std::vector<std::size_t> sizes()
{
    std::vector<std::size_t> all;
    for (std::size_t size = 0; size <= 200; ++size)
        all.push_back(size);
    for (const std::size_t size : { 255, 256, 257, 1000, 4095, 4096, 4097 })
        all.push_back(size);
    return all;
}

constexpr std::uint8_t kUntouched = 0xA5;

/// True where out holds kUntouched from from to end.
bool untouched(const char* from, const char* end)
{
    for (; from < end; ++from)
        if (static_cast<std::uint8_t>(*from) != kUntouched)
            return false;
    return true;
}

class KernelSet : public testing::TestWithParam<KernelLevel> {
protected:
    void SetUp() override { ASSERT_TRUE(massage::useKernels(GetParam())); }
    void TearDown() override { massage::useKernels(massage::bestKernelLevel()); }
};

TEST_P(KernelSet, MassageReadsOnlyItsTextAndWritesWithinTheSlack)
{
    std::mt19937 random(1);
    GuardedPages input(2);
    GuardedPages output(2);
    for (const std::size_t size : sizes()) {
        const std::string text = randomText(random, size);
        // Right after the page before, then right before the page after.
        for (char* const in : { input.first(), input.end() - size }) {
            std::memcpy(in, text.data(), size);
            std::memset(output.first(), kUntouched, output.end() - output.first());
            char* const end = massage::kernels().massage(in, in + size, output.first());
            const std::string want = massagedBytes(text);
            ASSERT_EQ(std::string(output.first(), end), want) << size << " bytes";
            ASSERT_TRUE(untouched(end + kKernelSlack, output.end())) << size << " bytes";
        }
    }
}

TEST_P(KernelSet, MassageWritesRightUpToThePageAfterItsRoom)
{
    // A text without "a" fills its room exactly; the slack then ends at the page after.
    std::mt19937 random(2);
    GuardedPages output(2);
    for (const std::size_t size : sizes()) {
        std::string text = randomText(random, size);
        std::replace(text.begin(), text.end(), 'a', 'b');
        char* const out = output.end() - size - kKernelSlack;
        char* const end = massage::kernels().massage(text.data(), text.data() + size, out);
        ASSERT_EQ(std::string(out, end), massagedBytes(text)) << size << " bytes";
    }
}

TEST_P(KernelSet, NormaliseReadsWithinTheSlackAndCarriesACrAcrossCalls)
{
    std::mt19937 random(3);
    GuardedPages input(2);
    GuardedPages output(4);
    for (const std::size_t size : sizes()) {
        for (const auto makeText : { randomText, linesText }) {
            const std::string text = makeText(random, size);
            char* const in = input.end() - size - kKernelSlack;
            std::memcpy(in, text.data(), size);
            std::memset(in + size, '\r', kKernelSlack); // what lies past the end must not count
            for (const bool afterCr : { false, true }) {
                std::memset(output.first(), kUntouched, output.end() - output.first());
                bool crLast = afterCr;
                char* const end = massage::kernels().normalise(in, in + size, output.first(), crLast);
                ASSERT_EQ(std::string(output.first(), end), normalisedAfter(text, afterCr))
                    << size << " bytes, after a CR: " << afterCr;
                ASSERT_EQ(crLast, size == 0 ? afterCr : text.back() == '\r') << size << " bytes";
                ASSERT_TRUE(untouched(end + kKernelSlack, output.end())) << size << " bytes";
            }
            // Cut in two anywhere, the second call goes on from the first.
            const std::size_t cut = size == 0 ? 0 : random() % size;
            bool crLast = false;
            char* end = massage::kernels().normalise(in, in + cut, output.first(), crLast);
            end = massage::kernels().normalise(in + cut, in + size, end, crLast);
            ASSERT_EQ(std::string(output.first(), end), reference::normalised(text)) << size << " bytes cut at " << cut;
        }
    }
}

TEST_P(KernelSet, BreakMasksHoldTheBitsOfEachWord)
{
    std::mt19937 random(4);
    GuardedPages input(2);
    for (const std::size_t words : { 1, 2, 3, 7, 64 }) {
        const std::string text = randomText(random, words * 64);
        char* const in = input.end() - text.size();
        std::memcpy(in, text.data(), text.size());
        std::vector<std::uint64_t> cr(words);
        std::vector<std::uint64_t> lf(words);
        massage::kernels().breakMasks(in, words, cr.data(), lf.data());
        for (std::size_t w = 0; w < words; ++w) {
            std::uint64_t wantCr = 0;
            std::uint64_t wantLf = 0;
            for (std::size_t b = 0; b < 64; ++b) {
                wantCr |= std::uint64_t { text[w * 64 + b] == '\r' } << b;
                wantLf |= std::uint64_t { text[w * 64 + b] == '\n' } << b;
            }
            ASSERT_EQ(cr[w], wantCr) << "word " << w << " of " << words;
            ASSERT_EQ(lf[w], wantLf) << "word " << w << " of " << words;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelSet, testing::ValuesIn(massage::kernelLevels()),
    [](const testing::TestParamInfo<KernelLevel>& row) { return massage::kernelLevelName(row.param); });

TEST(KernelLevels, BestFirstThePlainSetLastEachTakenOnlyIfItRuns)
{
    const std::vector<KernelLevel> levels = massage::kernelLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), massage::bestKernelLevel());
    EXPECT_EQ(levels.back(), KernelLevel::Plain);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    // A level no build compiles is refused, and the set in use stays.
    const massage::Kernels* const before = &massage::kernels();
    EXPECT_FALSE(massage::useKernels(static_cast<KernelLevel>(std::int64_t { 1 } << 40)));
    EXPECT_EQ(&massage::kernels(), before);
}

} // namespace
