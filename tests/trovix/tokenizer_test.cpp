/*
 * Checks that trovix::basic_tokenizer splits a string into the runs between separator characters
 * and drops the empty runs that leading, trailing or repeated separators would leave. The helper
 * tokens builds a tokenizer over a text and a separator object, walks it from begin() to end() and
 * collects each dereferenced token. The cases cover UTF-16 paths and extension lists with
 * wseparator, byte strings with u8separator, a separator set longer than its cap, and a
 * basic_tokenizer_iterator driven by hand over an iterator range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trovix/tokenizer.h"

namespace {

// The separator's traits_type::string_type fixes both the text type and the token type, so one
// helper serves u16 and u8 strings.
template <typename Separator>
std::vector<typename Separator::traits_type::string_type>
tokens(const typename Separator::traits_type::string_type& text, const Separator& separator)
{
    const trovix::basic_tokenizer<Separator> tokenizer(text, separator);
    std::vector<typename Separator::traits_type::string_type> result;
    for (auto it = tokenizer.begin(); it != tokenizer.end(); ++it)
        result.push_back(*it);
    return result;
}

using u16 = trovix::u16string;
using u8 = trovix::u8string;

struct wide_case {
    const char16_t* text;
    const char16_t* separators;
    std::vector<u16> expected;
};

TEST(Tokenizer, SplitsWideTextIntoNonEmptyRuns)
{
    // Traced for the first case: with the set {'\\', '/'} the text gives the runs "C:", "pics",
    // "", "2020", "", "a.png", "" and only the four non-empty ones remain. An empty or null
    // separator set leaves the whole text as one token.
    const wide_case cases[] = {
        {u"C:\\pics//2020\\\\a.png\\", u"\\/", {u"C:", u"pics", u"2020", u"a.png"}},
        {u"\\\\server\\share", u"\\/", {u"server", u"share"}},
        {u".png;.jpeg;.jpg;.bmp", u";", {u".png", u".jpeg", u".jpg", u".bmp"}},
        {u";;.png;;.jpg;", u";", {u".png", u".jpg"}},
        {u"", u";", {}},
        {u";;;", u";", {}},
        {u"a;b", u"", {u"a;b"}},
        {u"a;b", nullptr, {u"a;b"}},
        {u"x", u";", {u"x"}},
    };
    for (const auto& c : cases) {
        const trovix::wseparator separator(c.separators);
        // The text's length goes into the failure message so a failing case can be told apart.
        EXPECT_EQ(tokens(u16(c.text), separator), c.expected) << std::u16string_view(c.text).size();
    }
}

TEST(Tokenizer, SplitsNodePathsAtBytes)
{
    const trovix::u8separator slash("/");
    EXPECT_EQ(tokens(u8("@/application/window/left"), slash),
              (std::vector<u8>{"@", "application", "window", "left"}));
    // A text made only of separators yields no tokens at all.
    EXPECT_TRUE(tokens(u8("/"), slash).empty());
    EXPECT_EQ(tokens(u8("a//b"), slash), (std::vector<u8>{"a", "b"}));
    // Multi-byte sequences never hold an ASCII byte, so they stay whole.
    EXPECT_EQ(tokens(u8("\xC3\xA4/\xE2\x82\xAC"), slash),
              (std::vector<u8>{"\xC3\xA4", "\xE2\x82\xAC"}));
}

TEST(Tokenizer, SeparatorStringIsCappedAt512Units)
{
    // 512 'a' units and then ';': the separator keeps only the first 512 units, so ';' falls
    // outside the set and "x;y" is not split.
    std::u16string long_set(512, u'a');
    long_set += u";";
    const trovix::wseparator separator(long_set.c_str());
    EXPECT_EQ(separator.characters().size(), 512u);
    EXPECT_EQ(tokens(u16(u"x;y"), separator), std::vector<u16>{u"x;y"});
}

TEST(Tokenizer, IteratorOverARangeAndPastTheEnd)
{
    const u16 list(u";.png;.bmp");
    const trovix::wseparator separator(u";");
    // Built directly from a separator and a [begin, end) range; the leading ';' is skipped, so the
    // first token is ".png".
    trovix::basic_tokenizer_iterator<trovix::wseparator> it(separator, list.begin(), list.end());
    const trovix::basic_tokenizer_iterator<trovix::wseparator> end(separator, list.end(),
                                                                   list.end());
    ASSERT_NE(it, end);
    // Postfix increment yields the current token and then advances.
    EXPECT_EQ(*it++, u16(u".png"));
    EXPECT_EQ(*it, u16(u".bmp"));
    ++it;
    EXPECT_EQ(it, end);
    // Incrementing an iterator that already equals end leaves it equal to end.
    ++it;
    EXPECT_EQ(it, end);
}

TEST(Tokenizer, EmptyTextHasNoTokens)
{
    // A default-constructed u16 is empty, so begin() must already equal end().
    const trovix::basic_tokenizer<trovix::wseparator> tokenizer(u16(), trovix::wseparator(u";"));
    EXPECT_EQ(tokenizer.begin(), tokenizer.end());
}

} // namespace
