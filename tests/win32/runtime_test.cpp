/*
 * Checks the layer's vsnprintf_s through a variadic wrapper: the full length is reported, the
 * buffer stays terminated, and bad arguments give a negative result.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "win32/runtime.h"

namespace {

int format(char* buffer, std::size_t size, const char* text, ...)
{
    va_list args;
    va_start(args, text);
    const int result = vsnprintf_s(buffer, size, text, args);
    va_end(args);
    return result;
}

TEST(VsnprintfS, ReportsTheWholeLengthAndStaysTerminated)
{
    char buffer[8];
    EXPECT_EQ(format(buffer, sizeof buffer, "%s", "abc"), 3);
    EXPECT_STREQ(buffer, "abc");
    // Ten characters into eight bytes keep seven plus the terminator, yet the result still counts
    // all ten.
    EXPECT_EQ(format(buffer, sizeof buffer, "%s", "abcdefghij"), 10);
    EXPECT_EQ(std::string(buffer), "abcdefg");
    EXPECT_LT(format(buffer, sizeof buffer, nullptr), 0);
    EXPECT_LT(format(nullptr, 8, "%d", 1), 0);
    EXPECT_LT(format(buffer, 0, "%d", 1), 0);
}

} // namespace
