// trovix::memory_stream: seeks, overwriting and growing writes, reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <vector>

#include "trovix/memory_stream.h"

namespace {

using stream = trovix::memory_stream<unsigned char>;

// Each byte is one more than the one before, starting at `first` and wrapping modulo 256; for
// example, bytes(30, 200) holds 200 to 229.
std::vector<unsigned char> bytes(std::size_t count, unsigned char first = 0)
{
    std::vector<unsigned char> result(count);
    std::iota(result.begin(), result.end(), first);
    return result;
}

// The ASSERT returns only from this helper, not from the test that calls it.
void fill(stream& s, std::size_t count)
{
    const auto data = bytes(count);
    ASSERT_EQ(s.write(data.data(), data.size()), count);
}

} // namespace

TEST(MemoryStream, SeekTable)
{
    // One read position moved through the steps in turn, on 100 bytes.
    stream s;
    fill(s, 100);
    const struct {
        std::int32_t offset;
        int origin;
        std::size_t position;
    } steps[] = {
        {30, 0, 30},       {-5, 1, 25},         {-200, 1, 0},        {500, 0, 100},
        {10, 2, 100},      {-10, 2, 90},        {0, 7, 0},           {99, 0, 99},
        {1, 1, 100},       {-100, 2, 0},        {-101, 2, 0},        {INT32_MIN, 1, 0},
        {INT32_MIN, 2, 0}, {INT32_MAX, 1, 100}, {INT32_MAX, 0, 100}, {-1, 0, 0},
        {-25, 1, 0},
    };
    // Origin 0 counts from the start, 1 from the current position and 2 from the end, and every
    // result is clamped to [0, size]. For example, from 25 a step of -200 gives 0 and 500 from the
    // start gives 100. The table also expects origin 7 to give 0, and INT32_MIN and INT32_MAX to
    // clamp instead of overflowing.
    for (const auto& step : steps)
        EXPECT_EQ(s.seek_get(step.offset, step.origin), step.position)
            << step.offset << " from origin " << step.origin;
    // The write position is separate.
    EXPECT_EQ(s.seek_put(0, 1), 100u);

    // On an empty stream every step lands on 0 for both positions.
    stream empty;
    for (const auto& step : steps) {
        EXPECT_EQ(empty.seek_get(step.offset, step.origin), 0u);
        EXPECT_EQ(empty.seek_put(step.offset, step.origin), 0u);
    }
}

TEST(MemoryStream, WritesOverwriteAndGrow)
{
    stream s;
    const auto header = bytes(28, 1);
    EXPECT_EQ(s.write(header.data(), header.size()), 28u);
    EXPECT_EQ(s.size(), 28u);
    // The write moved the put position to 28 while the get position stayed at 0.
    EXPECT_EQ(s.seek_put(0, 1), 28u);
    EXPECT_EQ(s.seek_get(0, 1), 0u);

    stream hundred;
    fill(hundred, 100);
    // Writing 30 bytes at 90 overwrites the last 10 and appends 20, so the size becomes 120.
    hundred.seek_put(90, 0);
    const auto tail = bytes(30, 200);
    EXPECT_EQ(hundred.write(tail.data(), tail.size()), 30u);
    EXPECT_EQ(hundred.size(), 120u);
    EXPECT_EQ(hundred.seek_put(0, 1), 120u);
    std::vector<unsigned char> all(120);
    EXPECT_EQ(hundred.read(all.data(), all.size()), 120u);
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + 90, bytes(90).begin()));
    EXPECT_TRUE(std::equal(all.begin() + 90, all.end(), tail.begin()));

    // Rewound and rewritten with less: the first bytes change, the size stays.
    hundred.seek_put(0, 0);
    hundred.seek_get(0, 0);
    const auto ten = bytes(10, 50);
    EXPECT_EQ(hundred.write(ten.data(), ten.size()), 10u);
    // A write that stays inside the data never shrinks it.
    EXPECT_EQ(hundred.size(), 120u);
    EXPECT_EQ(hundred.read(all.data(), 12), 12u);
    EXPECT_EQ(all[0], 50);
    EXPECT_EQ(all[9], 59);
    EXPECT_EQ(all[10], 10);

    // A null buffer transfers nothing and leaves the size unchanged.
    EXPECT_EQ(hundred.write(nullptr, 5), 0u);
    EXPECT_EQ(hundred.read(nullptr, 5), 0u);
    EXPECT_EQ(hundred.size(), 120u);
}

TEST(MemoryStream, ReadsStopAtTheEndAndSurviveGrowth)
{
    stream s;
    fill(s, 48);
    s.seek_get(28, 0);
    std::vector<unsigned char> target(28, 0xEE);
    // From 28 only 20 of the 48 bytes remain, so the read stops there and leaves the rest of the
    // target untouched.
    EXPECT_EQ(s.read(target.data(), 28), 20u);
    EXPECT_EQ(target[19], 47);
    EXPECT_EQ(target[20], 0xEE) << "nothing past the data";
    EXPECT_EQ(s.seek_get(0, 1), 48u);
    EXPECT_EQ(s.read(target.data(), 28), 0u);

    // A large append moves the storage; the read position keeps its byte.
    s.seek_get(40, 0);
    s.seek_put(0, 2);
    const std::vector<unsigned char> large(1 << 20, 0x7F);
    EXPECT_EQ(s.write(large.data(), large.size()), large.size());
    unsigned char one = 0;
    EXPECT_EQ(s.read(&one, 1), 1u);
    EXPECT_EQ(one, 40);
}
