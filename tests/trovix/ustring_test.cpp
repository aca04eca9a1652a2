/*
 * Tests trovix's basic_ustring types and their hand-over to UnicodeString. front and back give the
 * first and last unit, back also as a writable reference, and on an empty string both throw
 * std::runtime_error with a fixed message. The concatenation helpers leave their operands
 * unchanged, and operator+ yields the same encoded string type. Converting to UnicodeString
 * decodes UTF-8 and keeps every UTF-16 unit, embedded zeros included.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "trovix/unicode_string.h"
#include "trovix/ustring.h"

namespace {

using trovix::u16string;
using trovix::u8string;

TEST(BasicUstring, FrontAndBack)
{
    const u16string one(u"a");
    EXPECT_EQ(one.front(), u'a');
    EXPECT_EQ(one.back(), u'a');
    u16string three(u"xyz");
    EXPECT_EQ(three.back(), u'z');
    three.back() = u'Z';
    EXPECT_EQ(three, u16string(u"xyZ"));
}

TEST(BasicUstring, FrontAndBackRefuseAnEmptyString)
{
    const u16string empty;
    // Unary + turns each captureless lambda into a plain function pointer, so both fit one
    // initializer list of a single type.
    for (auto access : {+[](const u16string& s) { return s.front(); },
                        +[](const u16string& s) { return s.back(); }}) {
        try {
            access(empty);
            // Reached only when the accessor returns instead of throwing, which fails the test.
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "basic_ustring is empty");
        }
    }
}

TEST(BasicUstring, ConcatenationKeepsOperandsAndEncoding)
{
    const u16string a(u"ab"), b(u"cd"), empty;
    EXPECT_EQ(trovix::concat_utf16(a, b), u16string(u"abcd"));
    EXPECT_EQ(trovix::concat_utf16(a, empty), a);
    EXPECT_EQ(trovix::concat_utf16(empty, b), b);
    EXPECT_EQ(trovix::concat_utf16(empty, empty), empty);
    EXPECT_EQ(a, u16string(u"ab"));
    EXPECT_EQ(trovix::concat_utf8(u8string("\xC3\xA4"), u8string("x")), u8string("\xC3\xA4x"));
    EXPECT_EQ(trovix::prepend_char(u'.', u16string(u"png")), u16string(u".png"));
    // A sum is an encoded string again.
    const u16string sum = a + b;
    // Checked at compile time: adding two u16strings, or a char16_t and a u16string, gives
    // u16string again rather than a plain standard string.
    static_assert(std::is_same_v<decltype(a + b), u16string>);
    static_assert(std::is_same_v<decltype(u'.' + a), u16string>);
    EXPECT_EQ(sum.size(), 4u);
}

TEST(UnicodeString, HandOver)
{
    EXPECT_TRUE(trovix::utf8_to_unicode_string(u8string()).IsEmpty());
    const auto umlaut = trovix::utf8_to_unicode_string(u8string("\xC3\xA4"));
    ASSERT_EQ(umlaut.Length(), 1);
    EXPECT_EQ(umlaut.c_str()[0], u'\u00E4');

    // The length argument keeps the embedded zero. Length 3 after the hand-over shows the
    // conversion uses the string's size, not its first zero unit.
    const u16string with_zero(u"a\0b", 3);
    const auto handed = trovix::utf16_to_unicode_string(with_zero);
    ASSERT_EQ(handed.Length(), 3);
    EXPECT_EQ(handed.c_str()[1], u'\0');
    EXPECT_EQ(handed.c_str()[2], u'b');
}

} // namespace
