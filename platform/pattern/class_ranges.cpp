/*
 * Measures, without compiling, how much of the code space the ranges in a pattern's bracket
 * classes cover. A scanner walks the UTF-16 text once and steps over escapes, \Q...\E quoting and
 * (?#...) comments, so that only a real '[' opens a class. class_width then reads that class into
 * items and sums each character-hyphen-character triple. The position, the quoting flag and the
 * running width live in the scanner and carry from one class to the next, so the budget covers the
 * whole pattern. The exported function runs two scanners that differ only in whether spaces and
 * tabs inside a class are dropped, and reports the earlier offset.
 */
#include "class_ranges.h"

#include <algorithm>
#include <vector>

namespace pattern {

namespace {

// Returned when no class goes over the budget; as the largest size_t it loses to any real offset
// under std::min.
constexpr std::size_t npos = std::u16string_view::npos;
constexpr char32_t last_code_point = 0x10FFFF;

// One item of a class, as far as ranges go: a character (whose value may only be known to
// lie within [low, high]), a literal '-', or anything else (\d, \p{L}, [:alpha:]).
struct class_item {
    enum kind_t { character, hyphen, other } kind;
    char32_t low = 0;
    char32_t high = 0;
};

class_item character(char32_t value)
{
    return {class_item::character, value, value};
}

// A character whose value the scanner cannot read spans the whole code space, so a range ending at
// it counts as wide as it could be.
class_item unknown_character()
{
    return {class_item::character, 0, last_code_point};
}

bool is_hex(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') ||
           (unit >= u'A' && unit <= u'F');
}

bool is_octal(char16_t unit)
{
    return unit >= u'0' && unit <= u'7';
}

// Expects a unit already checked as a digit; lowercase is tested first because 'a' > 'A' > '0', so
// 'F' gives 15 and '7' gives 7.
char32_t digit_value(char16_t unit)
{
    if (unit >= u'a')
        return unit - u'a' + 10;
    if (unit >= u'A')
        return unit - u'A' + 10;
    return unit - u'0';
}

class scanner {
public:
    scanner(std::u16string_view text, bool skip_space) : text_(text), skip_space_(skip_space) {}

    // The offset of the class that takes the sum of widths over `budget`, or npos.
    std::size_t over_budget(std::uint64_t budget)
    {
        // Outside classes the scan only has to skip what could hide a '[' that opens no class.
        while (at_ < text_.size()) {
            const char16_t unit = text_[at_];
            if (quoted_) {
                if (unit == u'\\' && peek(1) == u'E')
                    quoted_ = false, at_ += 2;
                else
                    ++at_;
            } else if (unit == u'\\') {
                // Every escape skips two units, so "\[" opens no class; "\Q" also starts quoting.
                if (peek(1) == u'Q')
                    quoted_ = true;
                at_ += 2;
            } else if (unit == u'(' && peek(1) == u'?' && peek(2) == u'#') {
                // Stops on the ')' of a comment, which the next pass steps over as an ordinary
                // unit.
                while (at_ < text_.size() && text_[at_] != u')')
                    ++at_;
            } else if (unit == u'[') {
                const std::size_t start = at_;
                // width_ keeps growing over all classes: with budget 100 and four "[a-z]" classes
                // the sums are 26, 52, 78 and 104, so the fourth class's offset is returned.
                width_ += class_width();
                if (width_ > budget)
                    return start;
            } else {
                ++at_;
            }
        }
        return npos;
    }

private:
    // Past the end this yields 0, which the escape code reads as end of text.
    char16_t peek(std::size_t ahead = 0) const
    {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : u'\0';
    }

    // One code point at the scan position, a surrogate pair counting once.
    char32_t literal()
    {
        const char16_t unit = text_[at_++];
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600; a lone surrogate is returned as it stands.
        if (unit >= 0xD800 && unit <= 0xDBFF && peek() >= 0xDC00 && peek() <= 0xDFFF) {
            const char16_t low = text_[at_++];
            return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
        }
        return unit;
    }

    // Digits of `base` up to `limit` of them (or up to '}' when braced).
    char32_t number(bool (*is_digit)(char16_t), char32_t base, std::size_t limit)
    {
        char32_t value = 0;
        for (std::size_t i = 0; i < limit && is_digit(peek()); ++i) {
            // The clamp keeps a long run of digits from overflowing: "\x{FFFFFFFFFF}" stays at one
            // past the last code point and still counts as a wide endpoint.
            value =
                std::min<char32_t>(value * base + digit_value(text_[at_++]), last_code_point + 1);
        }
        return value;
    }

    char32_t braced(bool (*is_digit)(char16_t), char32_t base)
    {
        ++at_; // '{'
        const char32_t value = number(is_digit, base, text_.size());
        // A missing '}' just ends the number where the digits stop.
        if (peek() == u'}')
            ++at_;
        return value;
    }

    // The item of an escape inside a class; the backslash is behind the scan position.
    class_item escape()
    {
        const char16_t unit = peek();
        if (unit == u'\0')
            return {class_item::other};
        ++at_;
        switch (unit) {
        case u'x':
            if (peek() == u'{')
                return character(braced(is_hex, 16));
            // Without a brace at most two hex digits are read; none at all gives 0.
            return character(number(is_hex, 16, 2));
        case u'o':
            return peek() == u'{' ? character(braced(is_octal, 8)) : unknown_character();
        case u'N':
            if (peek() == u'{' && peek(1) == u'U' && peek(2) == u'+') {
                at_ += 2; // at "+": braced() skips it as it would skip '{'
                return character(braced(is_hex, 16));
            }
            return {class_item::other};
        case u'c':
            // \cA gives 'A' ^ 0x40 = 0x01.
            return peek() == u'\0' ? class_item{class_item::other} : character(literal() ^ 0x40);
        case u'p':
        case u'P':
            // Skips "\p{...}" through its '}', or the one letter of "\pL"; either way the item
            // cannot end a range.
            if (peek() == u'{')
                while (at_ < text_.size() && text_[at_++] != u'}') {
                }
            else if (peek() != u'\0')
                ++at_;
            return {class_item::other};
        case u'd':
        case u'D':
        case u's':
        case u'S':
        case u'w':
        case u'W':
        case u'h':
        case u'H':
        case u'v':
        case u'V':
        case u'R':
        case u'X':
            return {class_item::other};
        default:
            // Backs up to the digit and reads up to three octal digits, so "\101" gives 65.
            if (is_octal(unit)) {
                --at_;
                return character(number(is_octal, 8, 3));
            }
            --at_;
            // Backs up so literal() rereads the escaped unit, a surrogate pair included.
            return character(literal()); // \n, \t, \- and the like: one character
        }
    }

    // The summed width of the ranges of the class at the scan position (at its '[').
    std::uint64_t class_width()
    {
        ++at_;
        // Negation does not change how wide the ranges are.
        if (peek() == u'^')
            ++at_;
        std::vector<class_item> items;
        // A ']' right after '[' or '[^' is a literal, not the end of the class.
        bool first = true;
        while (at_ < text_.size()) {
            const char16_t unit = text_[at_];
            if (quoted_) {
                if (unit == u'\\' && peek(1) == u'E')
                    quoted_ = false, at_ += 2;
                else
                    items.push_back(character(literal()));
                continue;
            }
            // Under skip_space_, "[a - z]" reads as a-z; without it the items are a, space, '-',
            // space, z and the only range is one space wide.
            if (skip_space_ && (unit == u' ' || unit == u'\t')) {
                ++at_;
                continue;
            }
            if (unit == u']' && !first) {
                ++at_;
                break;
            }
            first = false;
            if (unit == u'[' && (peek(1) == u':' || peek(1) == u'.' || peek(1) == u'=')) {
                const char16_t mark = peek(1);
                at_ += 2;
                while (at_ < text_.size() && !(text_[at_] == mark && peek(1) == u']'))
                    ++at_;
                // The clamp covers an unterminated "[:..." that ran to the end of the text.
                at_ = std::min(at_ + 2, text_.size());
                items.push_back({class_item::other});
            } else if (unit == u'\\') {
                ++at_;
                if (peek() == u'Q') {
                    quoted_ = true;
                    ++at_;
                } else if (peek() == u'E') {
                    ++at_;
                } else {
                    items.push_back(escape());
                }
            } else if (unit == u'-') {
                ++at_;
                items.push_back({class_item::hyphen});
            } else {
                items.push_back(character(literal()));
            }
        }
        std::uint64_t width = 0;
        // Items are read in triples; after a range, i skips past its end, so "[a-c-e]" counts only
        // a-c. "[a-z0-9]" gives 26 + 10 = 36.
        for (std::size_t i = 0; i + 2 < items.size(); ++i) {
            const class_item& from = items[i];
            const class_item& to = items[i + 2];
            if (from.kind == class_item::character && items[i + 1].kind == class_item::hyphen &&
                to.kind == class_item::character) {
                // Taking max and min over both endpoints' bounds counts a reversed range by its
                // span, and an unknown endpoint to 'z' as 0x10FFFF - 0 + 1 = 0x110000.
                width += std::max(from.high, to.high) - std::min(from.low, to.low) + 1;
                i += 2;
            }
        }
        return width;
    }

    std::u16string_view text_;
    bool skip_space_;
    std::size_t at_ = 0;
    // Shared by both loops, so quoting started inside a class goes on past its ']'.
    bool quoted_ = false;
    std::uint64_t width_ = 0;
};

} // namespace

// The two readings of white space are scanned separately, and the smaller offset (npos when
// neither goes over) is returned.
std::size_t class_ranges_over_budget(std::u16string_view pattern, std::uint64_t budget)
{
    return std::min(scanner(pattern, false).over_budget(budget),
                    scanner(pattern, true).over_budget(budget));
}

} // namespace pattern
