/*
 * Fills a pattern from a list of numbers and texts, and turns a Win32 error code into its text.
 * Format reads the pattern once and copies plain characters. For each directive it reads an
 * optional '-' and a width, takes the next argument in order and pads the result with spaces. Any
 * mismatch goes to invalid, which raises EConvertError quoting the whole pattern.
 */
#include "vcl/sysutils.h"

#include <string>

#include "win32/error_text.h"

namespace System::Sysutils {

namespace {

[[noreturn]] void invalid(const UnicodeString& format)
{
    throw EConvertError(UnicodeString(u"Format „") + format +
                        UnicodeString(u"“ ungültig oder nicht passend zu den Argumenten."));
}

std::u16string digits(long long value, int base)
{
    const bool negative = value < 0;
    // The magnitude is negated in unsigned arithmetic, so the smallest long long also works;
    // negating it as a signed value would overflow.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    std::u16string out;
    // Digits are added in front, last digit first, and the do-while gives "0" for zero. Example:
    // -255 in base 16 yields F, then F, then the sign: "-FF".
    do {
        out.insert(out.begin(), u"0123456789ABCDEF"[magnitude % static_cast<unsigned>(base)]);
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    if (negative)
        out.insert(out.begin(), u'-');
    return out;
}

} // namespace

UnicodeString Format(const UnicodeString& format, std::initializer_list<TVarRec> args)
{
    const std::u16string_view text = format.view();
    std::u16string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        // A lone '%' at the end of the pattern raises.
        if (++i >= text.size())
            invalid(format);
        if (text[i] == u'%') {
            out += u'%';
            continue;
        }
        const bool left = text[i] == u'-';
        // A pattern ending in "%-" raises.
        if (left && ++i >= text.size())
            invalid(format);
        std::size_t width = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            width = width * 10 + static_cast<std::size_t>(text[i] - u'0');
            // Widths above 4096 raise, so a long run of digits can neither overflow width nor ask
            // for a huge pad.
            if (width > 4096)
                invalid(format);
            ++i;
        }
        // Too few arguments raise; arguments left over after the pattern ends are ignored.
        if (i >= text.size() || next == args.end())
            invalid(format);
        std::u16string piece;
        switch (text[i]) {
        case u'd':
        case u'u':
        case u'x':
            // %d, %u and %x all need a number argument, and a text there raises; %x gives
            // uppercase hex digits.
            if (next->integer() == nullptr)
                invalid(format);
            piece = digits(*next->integer(), text[i] == u'x' ? 16 : 10);
            break;
        case u's':
            if (next->text() == nullptr)
                invalid(format);
            piece = next->text()->str();
            break;
        default:
            invalid(format);
        }
        ++next;
        // Example: "%5d" with 42 gives "   42" and "%-5d" gives "42   "; a piece longer than the
        // width is kept whole.
        if (piece.size() < width) {
            const std::u16string pad(width - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return UnicodeString(std::move(out));
}

UnicodeString SysErrorMessage(unsigned code)
{
    return UnicodeString(win32::error_text(code));
}

} // namespace System::Sysutils
