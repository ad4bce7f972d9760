// The save's buffers, made on one thread for the whole text while the one
// made before is written: every byte in order, whatever the length, every
// buffer on the same thread (the writer's own for a text of one buffer), and a failure of the making reported to the
// writer at the buffer it hit.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "massage/files/made_buffers.h"
#include "massage/system/pages.h"

namespace {

/// The text: byte i is the low byte of i * 7 + i / 251, so that no run repeats.
char byteAt(std::uint64_t i)
{
    return static_cast<char>((i * 7 + i / 251) & 0xff);
}

struct LengthCase {
    const char* name;
    std::uint64_t length;
    std::size_t size;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class MadeBuffersOfLength : public testing::TestWithParam<LengthCase> { };

TEST_P(MadeBuffersOfLength, HandsOutEveryByteInOrderMadeOnOneThread)
{
    const LengthCase& c = GetParam();
    std::mutex mutex;
    std::set<std::thread::id> makers;
    massage::MadeBuffers made(c.length, c.size, [&](std::uint64_t offset, std::size_t length, char* out) {
        for (std::size_t i = 0; i < length; ++i)
            out[i] = byteAt(offset + i);
        const std::lock_guard lock(mutex);
        makers.insert(std::this_thread::get_id());
    });

    std::string got;
    std::size_t buffers = 0;
    for (std::string_view buffer = made.next(); !buffer.empty(); buffer = made.next()) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % massage::pageSize(), 0U);
        EXPECT_LE(buffer.size(), c.size);
        got.append(buffer);
        ++buffers;
    }

    std::string expected;
    for (std::uint64_t i = 0; i < c.length; ++i)
        expected += byteAt(i);
    EXPECT_TRUE(got == expected) << "the bytes differ";
    EXPECT_EQ(buffers, (c.length + c.size - 1) / c.size);
    EXPECT_TRUE(made.next().empty());
    // One buffer is made on the writer's thread: there is nothing to make beside it.
    const bool oneBuffer = c.length > 0 && c.length <= c.size;
    EXPECT_EQ(makers.size(), c.length == 0 ? 0U : 1U);
    EXPECT_EQ(makers.count(std::this_thread::get_id()), oneBuffer ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, MadeBuffersOfLength,
    testing::Values(LengthCase { "Empty", 0, 4096 }, LengthCase { "OneByte", 1, 4096 },
        LengthCase { "ABufferLessOne", 4095, 4096 }, LengthCase { "ABuffer", 4096, 4096 },
        LengthCase { "ABufferAndOne", 4097, 4096 }, LengthCase { "ManyBuffersAndATail", 37 * 4096 + 123, 4096 },
        LengthCase { "ManySmallBuffers", 100000, 1000 }),
    [](const testing::TestParamInfo<LengthCase>& row) { return std::string(row.param.name); });

TEST(MadeBuffers, AFailedMakingReachesTheWriterAtItsBuffer)
{
    constexpr std::size_t kSize = 4096;
    massage::MadeBuffers made(10 * kSize, kSize, [](std::uint64_t offset, std::size_t, char*) {
        if (offset == 6 * kSize)
            throw std::runtime_error("no bytes here");
    });
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(made.next().size(), kSize) << "buffer " << i;
    EXPECT_THROW(made.next(), std::runtime_error);
}

TEST(MadeBuffers, GoingBeforeTheEndStopsTheMaking)
{
    std::atomic<int> makings = 0;
    {
        massage::MadeBuffers made(1000 * 4096, 4096, [&](std::uint64_t, std::size_t, char*) { ++makings; });
        made.next();
    }
    // At most the buffer handed out and the one made ahead of it.
    EXPECT_LE(makings.load(), 2);
}

} // namespace
