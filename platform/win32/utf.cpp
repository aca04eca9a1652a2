/*
 * Implements the UTF-8 and UTF-16 codec. decode_utf8 and decode_utf16 each read one code point and
 * flag malformed input. append_utf8 and append_utf16 each write one. The whole-string conversions
 * loop over these and combine the per-character flags into all_valid. The byte-keeping pair maps
 * each byte of malformed UTF-8 to a lone unit in U+DC80..U+DCFF and back. to_utf8 serves both
 * UTF-16 to UTF-8 directions and differs only in how it treats an invalid unit.
 */
#include "win32/utf.h"

namespace win32::utf {

namespace {
// Inclusive on both ends.
bool in(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}
} // namespace

// The length follows the value: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// otherwise four. Each continuation byte carries 6 bits under the 10xxxxxx marker.
void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Above U+FFFF, 0x10000 is subtracted and the 20 bits are split between the two units. U+1F600
// gives 0xF600, so the units are D800|0x3D = D83D and DC00|0x200 = DE00.
void append_utf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (cp >> 10));
        out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
}
} // namespace

char32_t decode_utf8(std::string_view data, std::size_t& pos, bool& valid)
{
    // Requires pos < data.size(); every caller loops only while that holds.
    const auto lead = static_cast<unsigned char>(data[pos]);
    valid = true;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int trail = 0;
    char32_t cp = 0;
    // Range allowed for the first continuation byte; later ones are always 80..BF.
    unsigned char low = 0x80, high = 0xBF;
    // C0, C1 and F5..FF never start a sequence. A stray continuation byte 80..BF also falls to the
    // last branch, which consumes exactly one byte.
    if (in(lead, 0xC2, 0xDF)) {
        trail = 1;
        cp = lead & 0x1F;
    } else if (in(lead, 0xE0, 0xEF)) {
        trail = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (in(lead, 0xF0, 0xF4)) {
        trail = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        ++pos;
        valid = false;
        return replacement;
    }
    std::size_t at = pos + 1;
    // Example E2 82 AC: cp starts at 2, becomes (2<<6)|2 = 0x82, then (0x82<<6)|0x2C = 0x20AC. Pos
    // then moves three bytes.
    for (int i = 0; i < trail; ++i, ++at) {
        // A sequence cut off by the end of the data consumes all its remaining bytes as one
        // replacement.
        if (at >= data.size()) {
            pos = at;
            valid = false;
            return replacement;
        }
        const auto byte = static_cast<unsigned char>(data[at]);
        if (!in(byte, i == 0 ? low : 0x80, i == 0 ? high : 0xBF)) {
            pos = at; // the offending byte starts the next sequence
            valid = false;
            return replacement;
        }
        cp = (cp << 6) | (byte & 0x3F);
    }
    pos = at;
    return cp;
}

char32_t decode_utf16(std::u16string_view data, std::size_t& pos, bool& valid)
{
    // An unpaired surrogate consumes only its own unit, so the unit after it is decoded
    // separately.
    const char16_t unit = data[pos++];
    valid = true;
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    // A high surrogate pairs only with a low one directly after it. D83D DE00 gives 0x10000 +
    // (0x3D<<10) + 0x200 = 0x1F600.
    if (unit <= 0xDBFF && pos < data.size() && data[pos] >= 0xDC00 && data[pos] <= 0xDFFF) {
        const char16_t low = data[pos++];
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
    }
    valid = false;
    return replacement;
}

std::u16string utf8_to_utf16(std::string_view text, bool* all_valid)
{
    std::u16string out;
    // The result never has more units than the input has bytes: one byte gives at most one unit,
    // and four bytes give two.
    out.reserve(text.size());
    bool clean = true;
    for (std::size_t pos = 0; pos < text.size();) {
        bool valid = true;
        append_utf16(out, decode_utf8(text, pos, valid));
        clean = clean && valid;
    }
    if (all_valid)
        *all_valid = clean;
    return out;
}

namespace {

bool is_kept_byte(char16_t unit)
{
    return unit >= kept_byte_first && unit <= kept_byte_last;
}

// Appends the bytes of the kept bytes text[pos..] (up to the next unit that is none) and
// moves pos past them. Bytes that together form UTF-8 would be read back as that character,
// not as these units: each becomes 0 instead, and false is returned.
bool append_kept_bytes(std::string& out, std::u16string_view text, std::size_t& pos)
{
    std::string run;
    // Each kept unit becomes a byte 80..FF, so U+DCFF becomes FF; the run never holds an ASCII
    // byte.
    for (; pos < text.size() && is_kept_byte(text[pos]); ++pos)
        run += static_cast<char>(text[pos] - kept_byte_first + 0x80);
    bool clean = true;
    // Re-decoding finds groups of bytes that form valid UTF-8. Replace keeps the length, so at
    // stays aligned. U+DCC3 U+DCBC gives C3 BC, which decodes, so both bytes become 0.
    for (std::size_t at = 0; at < run.size();) {
        const std::size_t start = at;
        bool valid = true;
        decode_utf8(run, at, valid);
        if (valid)
            run.replace(start, at - start, at - start, '\0');
        clean = clean && !valid;
    }
    out += run;
    return clean;
}

std::string to_utf8(std::u16string_view text, bool* all_valid, bool keep_bytes)
{
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    bool clean = true;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        bool valid = true;
        const char32_t cp = decode_utf16(text, pos, valid);
        if (valid) {
            append_utf8(out, cp);
        } else if (!keep_bytes) {
            append_utf8(out, cp);
            clean = false;
        } else if (is_kept_byte(text[start])) {
            pos = start;
            clean = append_kept_bytes(out, text, pos) && clean;
        } else {
            // Any other unpaired surrogate gives a single 0 byte.
            out += '\0';
            clean = false;
        }
    }
    if (all_valid)
        *all_valid = clean;
    return out;
}

} // namespace

std::string utf16_to_utf8(std::u16string_view text, bool* all_valid)
{
    return to_utf8(text, all_valid, false);
}

std::u16string utf8_to_utf16_keeping_bytes(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        bool valid = true;
        // Example C3 41: C3 alone is malformed and becomes U+DCC3, while pos stops at 41, which
        // then decodes as 'A'.
        const char32_t cp = decode_utf8(bytes, pos, valid);
        if (valid) {
            append_utf16(out, cp);
            continue;
        }
        // Every byte of a malformed sequence is 80..FF: ASCII always decodes.
        for (std::size_t at = start; at < pos; ++at)
            out += static_cast<char16_t>(kept_byte_first + static_cast<unsigned char>(bytes[at]) -
                                         0x80);
    }
    return out;
}

std::string utf16_to_utf8_keeping_bytes(std::u16string_view text, bool* all_valid)
{
    return to_utf8(text, all_valid, true);
}

} // namespace win32::utf
