/*
 * Reads single pattern items, as PCRE2 delimits them, to decide which need the clock and how they
 * repeat, and splices "(?C)" callouts into a pattern at chosen offsets. needs_clock and repeat_of
 * look only at one item's leading units or trailing quantifier. leading_settings_end and
 * with_callouts work on the whole pattern, and with_callouts uses leading_settings_end so that no
 * callout lands before or inside the opening "(*...)" settings.
 */
#include "clock_points.h"

#include <algorithm>
#include <array>

namespace pattern {

namespace {

bool starts_with(std::u16string_view text, std::u16string_view prefix)
{
    // substr clamps to the text, so a text shorter than the prefix compares unequal without
    // throwing.
    return text.substr(0, prefix.size()) == prefix;
}

bool is_digit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// A class PCRE2 tests through a bitmap: short, ASCII only, no property and no code point
// written as an escape (which may lie above U+00FF and turn the bitmap into a list).
bool is_cheap_class(std::u16string_view item)
{
    // Any class longer than this counts as costly, whatever it holds.
    constexpr std::size_t longest = 24;
    if (item.size() > longest)
        return false;
    // Any unit from 0x80 up, surrogates included, makes the class costly.
    if (std::any_of(item.begin(), item.end(), [](char16_t unit) { return unit >= 0x80; }))
        return false;
    // The marks are searched anywhere in the item, so one behind an escaped backslash also counts;
    // this errs toward reading the clock.
    for (const std::u16string_view costly : {u"\\p", u"\\P", u"[:", u"\\x", u"\\o", u"\\N", u"\\X"})
        if (item.find(costly) != std::u16string_view::npos)
            return false;
    return true;
}

} // namespace

bool needs_clock(std::u16string_view item)
{
    if (item.empty())
        return false;
    if (item.front() == u'[')
        return !is_cheap_class(item);
    if (item.front() == u'(') {
        // Plain and named groups, option settings, atomic and branch-reset groups are cheap;
        // lookarounds, conditions, recursions, subroutine calls, callouts and verbs are not.
        if (item.size() == 1 || item[1] != u'?')
            return item.size() > 1 && item[1] == u'*';
        // What follows "(?"; "(?" alone counts as cheap.
        const std::u16string_view rest = item.substr(2);
        if (rest.empty())
            return false;
        // "(?<name>" is not matched here and falls through to false as a named group.
        if (starts_with(rest, u"<=") || starts_with(rest, u"<!") || starts_with(rest, u"<*"))
            return true;
        constexpr std::array<char16_t, 9> costly = {u'=', u'!', u'*', u'(', u'R',
                                                    u'&', u'C', u'+', u'-'};
        // '-' is costly only before a digit: "(?-1)" calls a group, "(?-i)" only sets an option.
        if (std::find(costly.begin(), costly.end(), rest.front()) != costly.end())
            return rest.front() != u'-' || (rest.size() > 1 && is_digit(rest[1]));
        // "(?2)" calls a group by number.
        if (is_digit(rest.front()))
            return true;
        return starts_with(rest, u"P>") || starts_with(rest, u"P=");
    }
    // A lone backslash falls through to false.
    if (item.front() == u'\\' && item.size() > 1) {
        const char16_t kind = item[1];
        // \X, properties, back-references by number or name.
        return kind == u'X' || kind == u'p' || kind == u'P' || kind == u'g' || kind == u'k' ||
               (kind >= u'1' && kind <= u'9');
    }
    return false;
}

item_repeat repeat_of(std::u16string_view item)
{
    // A lone escape ("\\+") or a single character is no repeat.
    if (item.size() < 2 || (item.size() == 2 && item.front() == u'\\'))
        return item_repeat::none;
    const char16_t last = item.back();
    const char16_t before = item[item.size() - 2];
    const bool after_quantifier =
        before == u'*' || before == u'+' || before == u'?' || before == u'}';
    // A three-unit escape such as "\*+" is a literal '*' quantified by '+', not a possessive.
    const bool escaped_plus = item.size() == 3 && item.front() == u'\\';
    if (last == u'+' && after_quantifier && !escaped_plus)
        return item_repeat::none; // possessive: gives nothing back
    bool repeated = false;
    bool varying = false;
    if (last == u'*' || last == u'+' || last == u'?') {
        repeated = varying = true;
    } else if (last == u'}') {
        // The count lies between the last '{' and the closing '}'.
        const std::size_t open = item.rfind(u'{');
        if (open == std::u16string_view::npos)
            return item_repeat::none;
        const std::u16string_view count = item.substr(open + 1, item.size() - open - 2);
        const std::size_t comma = count.find(u',');
        repeated = true;
        // "{2,5}" and "{2,}" vary because the two bounds differ as text; "{3}" and "{2,2}" do not.
        varying =
            comma != std::u16string_view::npos && count.substr(0, comma) != count.substr(comma + 1);
    }
    // A group repeated even a fixed number of times multiplies the choices inside it.
    if (item.front() == u')')
        return repeated ? item_repeat::repeated_group : item_repeat::none;
    // A quantifier on a non-group item counts only when its count varies, so "a{3}" gives none.
    return varying ? item_repeat::varying_item : item_repeat::none;
}

std::size_t leading_settings_end(std::u16string_view text)
{
    std::size_t end = 0;
    // Consumes "(*NAME)" or "(*NAME=digits)" units one after another: "(*UTF)(*LIMIT_MATCH=9)abc"
    // gives 22.
    while (starts_with(text.substr(end), u"(*")) {
        std::size_t at = end + 2;
        while (at < text.size() && ((text[at] >= u'A' && text[at] <= u'Z') || is_digit(text[at]) ||
                                    text[at] == u'_' || text[at] == u'='))
            ++at;
        // An empty name, an unclosed one or a lowercase or other unit in it ends the settings
        // there.
        if (at == end + 2 || at >= text.size() || text[at] != u')')
            break;
        end = at + 1;
    }
    return end;
}

std::u16string with_callouts(std::u16string_view text, bool at_start,
                             const std::vector<std::size_t>& positions)
{
    constexpr std::u16string_view callout = u"(?C)";
    const std::size_t settings = leading_settings_end(text);
    std::vector<std::size_t> points;
    points.reserve(positions.size() + 1);
    if (at_start)
        points.push_back(settings);
    for (const std::size_t position : positions)
        if (position >= settings && (points.empty() || points.back() < position))
            points.push_back(position);
    std::u16string result;
    result.reserve(text.size() + callout.size() * points.size());
    std::size_t done = 0;
    // "(*UTF)a.b" with at_start and position 7 becomes "(*UTF)(?C)a(?C).b".
    for (const std::size_t point : points) {
        result.append(text.substr(done, point - done));
        result += callout;
        done = point;
    }
    result.append(text.substr(done));
    return result;
}

} // namespace pattern
