/*
 * Tests the error type's printf-style message and its fallback text, copies and base-class views
 * of a thrown error, the five-line message of a failed assertion, and the layout of
 * error_hresult's message with the code that failure_code reads back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "trovix/error.h"

namespace {

// Builds a message exactly length characters long, to find the bound: 4096 is kept and 4097 gives
// the fallback.
std::string message_of_length(std::size_t length)
{
    const std::string text(length, 'x');
    return trovix::error("%s", text.c_str()).what();
}

TEST(Error, FormatsPrintfStyle)
{
    EXPECT_STREQ(trovix::error("cannot create directory: %s", "/a/b").what(),
                 "cannot create directory: /a/b");
    EXPECT_STREQ(trovix::error("%d-%u", -3, 7u).what(), "-3-7");
}

TEST(Error, UnformattableMessagesGiveTheFallback)
{
    const std::string fallback = "an unknown error has occurred";
    const std::string empty_format;
    // An argument keeps the format checkers quiet about a format that is not a literal.
    EXPECT_EQ(std::string(trovix::error(empty_format.c_str(), 0).what()), fallback);
    EXPECT_EQ(std::string(trovix::error(nullptr).what()), fallback);
    EXPECT_EQ(message_of_length(4096), std::string(4096, 'x'));
    EXPECT_EQ(message_of_length(4097), fallback);
    EXPECT_EQ(message_of_length(100000), fallback);
}

// Thrown as error_hresult and caught as trovix::error: a copy of the base and a view as
// std::exception show the same text, and the dynamic type is still the derived one.
TEST(Error, CopiesAndBasesShowTheSameText)
{
    try {
        throw trovix::windows::error_hresult("CoCreateInstance(x)", E_FAIL, "f.cpp", "a::b", 3);
    } catch (const trovix::error& caught) {
        const trovix::error copy = caught;
        EXPECT_STREQ(copy.what(), caught.what());
        const std::exception& base = caught;
        EXPECT_STREQ(base.what(), caught.what());
        EXPECT_NE(dynamic_cast<const trovix::windows::error_hresult*>(&caught), nullptr);
    }
}

TEST(CheckAssertion, TrueConditionDoesNothing)
{
    EXPECT_NO_THROW(trovix::check_assertion(true, "x > 0", "a", "f::g", 7));
}

TEST(CheckAssertion, FalseConditionThrowsTheFiveLineMessage)
{
    try {
        trovix::check_assertion(false, "x > 0", "a", "f::g", 7);
        FAIL() << "no exception";
    } catch (const trovix::error& e) {
        EXPECT_STREQ(
            e.what(),
            "assertion failed:\n  assert: [x > 0]\n  file: a\n  function: f::g\n  line: 7");
    }
}

TEST(CheckAssertion, NullTextsPrintAsNull)
{
    // Null texts print as "(null)" rather than failing.
    try {
        trovix::check_assertion(false, nullptr, nullptr, nullptr, 0);
        FAIL() << "no exception";
    } catch (const trovix::error& e) {
        EXPECT_STREQ(e.what(), "assertion failed:\n  assert: [(null)]\n  file: (null)\n"
                               "  function: (null)\n  line: 0");
    }
}

TEST(ErrorHresult, CodeIsEightUpperCaseHexDigits)
{
    struct Case {
        HRESULT code;
        const char* shown;
    };
    // The code is printed as 0x followed by eight upper-case hex digits, zero-padded, so 5 shows
    // as 0x00000005; failure_code gives the same HRESULT back.
    for (const Case c : {Case{E_FAIL, "0x80004005"}, Case{5, "0x00000005"},
                         Case{RPC_E_CHANGED_MODE, "0x80010106"}, Case{S_OK, "0x00000000"}}) {
        const trovix::windows::error_hresult e("initialize(coinit)", c.code, "com", "com::com",
                                               390);
        EXPECT_EQ(std::string(e.what()), std::string("an com error has occurred:\n"
                                                     "  [initialize(coinit)] failed with: ") +
                                             c.shown +
                                             "\n  file: com\n  function: com::com\n"
                                             "  line: 390");
        EXPECT_EQ(e.failure_code(), c.code) << c.shown;
    }
    // An expression that looks like the code's own part does not mislead the reading.
    const trovix::windows::error_hresult tricky("f(\"] failed with: 0x00000001\")",
                                                HRESULT(0x88982F60u), "a", "b", 1);
    EXPECT_EQ(tricky.failure_code(), HRESULT(0x88982F60u));
}

} // namespace
