/*
 * Checks Format against a table of format strings, TVarRec argument lists and expected texts, and
 * checks that directives which cannot be filled raise EConvertError. The last test checks that
 * Exception lies outside the std::exception hierarchy.
 */
#include <gtest/gtest.h>

#include "vcl/sysutils.h"

namespace {

TEST(Format, FillsNumbersAndTexts)
{
    struct Case {
        const char16_t* format;
        std::initializer_list<TVarRec> args;
        const char16_t* expected;
    };
    // -2147483647 - 1 writes the smallest int without a literal too large for int. %x is expected
    // in upper case, and %5d and %-3s pad on the left and right.
    const Case cases[] = {
        {u"Lumivant - %s", {u"1.1"}, u"Lumivant - 1.1"},
        {u"Bilder: %d-%d/%d", {1, 4, 3}, u"Bilder: 1-4/3"},
        {u"#%d: %s", {7, u"strand"}, u"#7: strand"},
        {u"%d", {-2147483647 - 1}, u"-2147483648"},
        {u"100%%", {}, u"100%"},
        {u"[%5d|%-3s]", {42, u"a"}, u"[   42|a  ]"},
        {u"%x", {255}, u"FF"},
        {u"#%d: %s", {1, u""}, u"#1: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.args), UnicodeString(c.expected))
            << UnicodeString(c.format).utf8();
}

TEST(Format, RaisesForDirectivesThatDoNotFit)
{
    struct Case {
        const char16_t* format;
        std::initializer_list<TVarRec> args;
    };
    // One case each: text for %d, a number for %s, too few arguments, an unknown directive, and a
    // lone % at the end.
    const Case cases[] = {
        {u"%d", {u"text"}}, {u"%s", {3}}, {u"%d %d", {1}}, {u"%q", {1}}, {u"trailing %", {}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Format(c.format, c.args), EConvertError) << UnicodeString(c.format).utf8();
}

TEST(Exception, IsNoStandardException)
{
    static_assert(!std::is_base_of_v<std::exception, Exception>);
    // The std::exception handler comes first, so it would catch an Exception derived from
    // std::exception and fail the test.
    try {
        throw Exception(u"cannot create directory: /x");
    } catch (const std::exception&) {
        FAIL() << "caught as a standard exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, UnicodeString(u"cannot create directory: /x"));
    }
}

} // namespace
