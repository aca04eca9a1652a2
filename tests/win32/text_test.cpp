/*
 * Tests the UTF-8 and UTF-16 conversions of the Win32 text layer and the mapping of library paths
 * to native ones. It covers counting, converting and refusing bad input.
 */
#include <gtest/gtest.h>

#include <string>

#include "win32/native_path.h"
#include "win32/text.h"

namespace {

TEST(MultiByteToWideChar, CountsConvertsAndRefuses)
{
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA4", 3, nullptr, 0), 2);
    char16_t out[4] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA4", 3, out, 4), 2);
    EXPECT_EQ(out[1], u'\u00E4');
    // A zero-terminated source counts its terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);

    SetLastError(0);
    // Three units do not fit in a two-unit buffer, so the call returns 0 and sets the last error.
    // A zero source length also returns 0.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, out, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, out, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, out, 4), 0);
}

TEST(WideCharToMultiByte, CountsConvertsAndRefuses)
{
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xD83D\xDE00", 2, nullptr, 0, nullptr, nullptr), 4);
    char out[8] = {};
    // A lone high surrogate becomes U+FFFD, three bytes, instead of failing, while the valid pair
    // above takes four bytes.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xD800", 1, out, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(out, 3), "\xEF\xBF\xBD");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, out, 2, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(42, 0, u"abc", 3, out, 8, nullptr, nullptr), 0);
}

TEST(NativePath, SeparatorsAndRefusals)
{
    EXPECT_EQ(win32::to_native_path(std::u16string_view(u"\\home\\u/pics\\\u00E4.png")),
              std::optional<std::string>("/home/u/pics/\xC3\xA4.png"));
    // Paths holding U+0000 or an unpaired surrogate are refused, and so is a null pointer.
    EXPECT_EQ(win32::to_native_path(std::u16string_view(u"a\0b", 3)), std::nullopt);
    EXPECT_EQ(win32::to_native_path(std::u16string_view(u"a\xD800")), std::nullopt);
    EXPECT_EQ(win32::to_native_path(static_cast<const char16_t*>(nullptr)), std::nullopt);
    EXPECT_EQ(win32::from_native_name("\xC3\xA4"), u"\u00E4");
}

} // namespace
