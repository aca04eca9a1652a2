// Caption bytes without a mark, and texts that begin like one.
#include "app/caption_text.h"

#include <array>

#include "win32/utf.h"

namespace {

// Windows-1252 at 80..9F; the rest of the code page is Latin-1, the code point equal to the
// byte. The undefined bytes stay C1 controls.
constexpr std::array<char16_t, 32> windows_1252_high = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

} // namespace

bool IsUtf8(std::string_view bytes)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos; // the common case, without a call
            continue;
        }
        bool valid = true;
        win32::utf::decode_utf8(bytes, pos, valid);
        if (!valid)
            return false;
    }
    return true;
}

char16_t Windows1252Unit(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? windows_1252_high[byte - 0x80]
                                       : static_cast<char16_t>(byte);
}

trovix::u8string Windows1252ToUtf8(std::string_view bytes)
{
    trovix::u8string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes)
        win32::utf::append_utf8(text, Windows1252Unit(static_cast<unsigned char>(c)));
    return text;
}

trovix::u8string CaptionTextOf(std::string_view bytes)
{
    if (IsUtf8(bytes))
        return trovix::u8string(bytes);
    return Windows1252ToUtf8(bytes);
}

bool StartsLikeAMark(std::string_view text)
{
    return text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
           text.starts_with("\xFE\xFF");
}
