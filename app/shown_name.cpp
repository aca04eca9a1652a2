#include "app/shown_name.h"

#include "app/caption_text.h"
#include "win32/utf.h"

namespace {

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// A kept byte is a low surrogate standing alone; the low half of a pair (U+1F480 is
// D83D DC80) is part of its character.
bool IsKeptByteAt(std::u16string_view name, std::size_t at)
{
    const char16_t unit = name[at];
    return unit >= win32::utf::kept_byte_first && unit <= win32::utf::kept_byte_last &&
           (at == 0 || !IsHighSurrogate(name[at - 1]));
}

char16_t ShownByte(char16_t kept)
{
    const auto byte = static_cast<unsigned char>(kept - win32::utf::kept_byte_first + 0x80);
    const char16_t unit = Windows1252Unit(byte);
    return unit >= 0x80 && unit < 0xA0 ? u'\uFFFD' : unit;
}

} // namespace

bool HoldsKeptBytes(std::u16string_view name)
{
    for (std::size_t at = 0; at < name.size(); ++at)
        if (IsKeptByteAt(name, at))
            return true;
    return false;
}

std::u16string ShownName(std::u16string_view name)
{
    std::u16string shown(name);
    for (std::size_t at = 0; at < name.size(); ++at)
        if (IsKeptByteAt(name, at))
            shown[at] = ShownByte(name[at]);
    return shown;
}
