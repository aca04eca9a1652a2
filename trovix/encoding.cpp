/*
 * Converts text among UTF-8, UTF-16 LE and UTF-16 BE using the platform's MultiByteToWideChar and
 * WideCharToMultiByte, detects a byte order mark, and checks UTF-16 surrogate pairing. Every
 * converter follows one protocol: called with no target it gives the number of units needed, and
 * called with a target of that size it fills it. A result of 0 means failure or nothing to
 * convert. Big-endian text is never given to the platform; it goes through a little-endian buffer
 * that is byte-swapped by convert_utf16.
 */
#include "trovix/encoding.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "win32/text.h"
#include "win32/utf.h"

namespace trovix {

namespace {
// Rows are indexed by id, and detect_encoding tries them in this order; the last row has no mark,
// so it matches any data.
constexpr encoding_info encodings[4] = {
    {0, "UTF-8", 3, {0xEF, 0xBB, 0xBF}, 65001},
    {1, "UTF-16 LE", 2, {0xFF, 0xFE}, code_page_utf16le},
    {2, "UTF-16 BE", 2, {0xFE, 0xFF}, code_page_utf16be},
    {3, "unknown", 0, {}, 0},
};

// The platform calls take int lengths; this is the largest int.
constexpr std::uint32_t int_max = 2147483647u;

// Larger lengths are cut to int_max instead of wrapping to a negative int.
int clamp_to_int(std::uint32_t value)
{
    return static_cast<int>(std::min(value, int_max));
}

// The platform gives 0 on failure; any result that is not positive also counts as 0.
std::uint32_t result_of(int units)
{
    return units > 0 ? static_cast<std::uint32_t>(units) : 0;
}

// The two big-endian paths convert through a little-endian buffer of the whole text.
std::uint32_t through_le_buffer(const convert_request& request, bool to_utf16)
{
    // This first step runs twice, measuring and then filling a buffer of the whole text, even when
    // the caller only measures. For UTF-8 to BE, it converts UTF-8 to LE; for BE to UTF-8,
    // convert_utf16 with no target gives source_length.
    convert_request measure{get_encoding_info(request.from->id),
                            request.source,
                            request.source_length,
                            get_encoding_info(1),
                            nullptr,
                            0};
    const std::uint32_t size = to_utf16 ? convert_to_utf16(measure) : convert_utf16(measure);
    if (size == 0)
        return 0;
    std::vector<char16_t> buffer(size, 0);
    measure.target = buffer.data();
    measure.target_length = size;
    if ((to_utf16 ? convert_to_utf16(measure) : convert_utf16(measure)) == 0)
        return 0;
    // Only this last step sees the caller's target; with a null target it gives the needed count
    // instead of writing.
    const convert_request rest{
        get_encoding_info(1), buffer.data(),        size, get_encoding_info(request.to->id),
        request.target,       request.target_length};
    return to_utf16 ? convert_utf16(rest) : convert_from_utf16(rest);
}

// Converts in two passes: the first measures, the target is resized to that count, and the second
// fills it. The result is true only when the second pass writes exactly the measured count. For
// example, the 2-byte UTF-8 "é" measures 1 unit, so the target is resized to 1 and the fill
// returns 1.
template <typename Source, typename Target, typename Convert>
bool convert_string(const Source& source, Target& target, const encoding_info* from,
                    const encoding_info* to, Convert convert)
{
    if (source.empty()) {
        target.clear();
        return true;
    }
    // Checked here because clamp_to_int would otherwise quietly cut the source short.
    if (source.size() > int_max)
        return false;
    convert_request request{from, source.data(), static_cast<std::uint32_t>(source.size()),
                            to,   nullptr,       0};
    const std::uint32_t needed = convert(request);
    if (needed == 0)
        return false;
    target.resize(needed);
    request.target = target.data();
    request.target_length = needed;
    return convert(request) == needed;
}
} // namespace

const encoding_info* get_encoding_info(std::uint32_t id) noexcept
{
    // An id above 3 gives the "unknown" row, so the result is never null.
    return &encodings[std::min<std::uint32_t>(id, 3)];
}

// Gives the first row whose mark begins the data and fits within count. For example, FF FE 41 00
// fails the UTF-8 mark and matches UTF-16 LE. Data with no known mark, or count 0, gives the
// "unknown" row.
const encoding_info* detect_encoding(const void* data, std::size_t count) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (const auto& row : encodings) {
        if (row.bom_length > count)
            continue;
        if (row.bom_length == 0 || std::memcmp(bytes, row.bom, row.bom_length) == 0)
            return &row;
    }
    return &encodings[3];
}

std::uint32_t multi_byte_to_wide(const encoding_info* from, const char* source,
                                 std::uint32_t source_length, char16_t* target,
                                 std::uint32_t target_capacity)
{
    if (from == nullptr || source == nullptr || source_length == 0)
        return 0;
    // With no target, the capacity passed is 0, which makes the platform return the needed length.
    return result_of(MultiByteToWideChar(from->code_page, 0, source, clamp_to_int(source_length),
                                         target, target ? clamp_to_int(target_capacity) : 0));
}

std::uint32_t wide_to_multi_byte(const encoding_info* to, const char16_t* source,
                                 std::uint32_t source_length, char* target,
                                 std::uint32_t target_capacity)
{
    if (to == nullptr || source == nullptr || source_length == 0)
        return 0;
    return result_of(WideCharToMultiByte(to->code_page, 0, source, clamp_to_int(source_length),
                                         target, target ? clamp_to_int(target_capacity) : 0,
                                         nullptr, nullptr));
}

std::uint32_t convert_to_utf16(const convert_request& request)
{
    if (request.from == nullptr || request.to == nullptr)
        return 0;
    if (request.to->code_page == code_page_utf16le)
        return multi_byte_to_wide(request.from, static_cast<const char*>(request.source),
                                  request.source_length, static_cast<char16_t*>(request.target),
                                  request.target ? request.target_length : 0);
    return through_le_buffer(request, true);
}

std::uint32_t convert_from_utf16(const convert_request& request)
{
    if (request.from == nullptr || request.to == nullptr)
        return 0;
    if (request.from->code_page == code_page_utf16le)
        return wide_to_multi_byte(request.to, static_cast<const char16_t*>(request.source),
                                  request.source_length, static_cast<char*>(request.target),
                                  request.target ? request.target_length : 0);
    return through_le_buffer(request, false);
}

std::uint32_t convert_utf16(const convert_request& request)
{
    if (request.from == nullptr || request.to == nullptr)
        return 0;
    // Measuring: UTF-16 to UTF-16 keeps the unit count.
    if (request.target == nullptr || request.target_length == 0)
        return request.source_length;
    // Copies at most the shorter of the two lengths, so a small target gets only a prefix.
    const std::uint32_t n = std::min(request.source_length, request.target_length);
    const auto* source = static_cast<const char16_t*>(request.source);
    auto* target = static_cast<char16_t*>(request.target);
    const std::uint32_t from = request.from->code_page;
    const std::uint32_t to = request.to->code_page;
    if (from == to) {
        std::copy_n(source, n, target);
        return n;
    }
    if ((from == code_page_utf16le && to == code_page_utf16be) ||
        (from == code_page_utf16be && to == code_page_utf16le)) {
        swap_utf16_bytes(source, source + n, target);
        return n;
    }
    // Any pair that is not UTF-16 on both sides gives 0.
    return 0;
}

char16_t* swap_utf16_bytes(const char16_t* first, const char16_t* last, char16_t* out) noexcept
{
    // Swaps the two bytes of each unit, so 0x00E9 becomes 0xE900; returns the end of the written
    // output.
    for (; first != last; ++first, ++out)
        *out = static_cast<char16_t>(((*first & 0xFF) << 8) | (*first >> 8));
    return out;
}

bool utf16_to_utf8(const u16string& source, u8string& target)
{
    return convert_string(source, target, get_encoding_info(1), get_encoding_info(0),
                          convert_from_utf16);
}

bool utf8_to_utf16(const u8string& source, u16string& target)
{
    return convert_string(source, target, get_encoding_info(0), get_encoding_info(1),
                          convert_to_utf16);
}

// A u16be_string holds its units in big-endian byte order, so this path runs through the
// little-endian buffer.
bool utf16be_to_utf8(const _intern::u16be_string& source, u8string& target)
{
    return convert_string(source, target, get_encoding_info(2), get_encoding_info(0),
                          convert_from_utf16);
}

bool utf8_to_utf16be(const u8string& source, _intern::u16be_string& target)
{
    return convert_string(source, target, get_encoding_info(0), get_encoding_info(2),
                          convert_to_utf16);
}

namespace {

char16_t swapped(char16_t unit) noexcept
{
    return static_cast<char16_t>(((unit & 0xFF) << 8) | (unit >> 8));
}

// unit_at gives each unit in native order. A high surrogate in D800–DBFF must be followed by a low
// one in DC00–DFFF, and ++i skips that low unit. For example, D83D DE00 passes.
template <typename Units, typename Unit> bool surrogates_pair_up(const Units& units, Unit unit_at)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = unit_at(units[i]);
        if (unit < 0xD800 || unit > 0xDFFF)
            continue;
        if (unit > 0xDBFF || i + 1 == units.size())
            return false; // a low one alone, or a high one at the end
        const char16_t next = unit_at(units[i + 1]);
        if (next < 0xDC00 || next > 0xDFFF)
            return false;
        ++i;
    }
    return true;
}

} // namespace

bool is_well_formed_utf16(const u16string& units) noexcept
{
    return surrogates_pair_up(units, [](char16_t unit) { return unit; });
}

bool is_well_formed_utf16be(const _intern::u16be_string& units) noexcept
{
    // Big-endian units are swapped before they are checked.
    return surrogates_pair_up(units, swapped);
}

u16string to_utf16(const u8string& source)
{
    u16string result;
    // The bool result is dropped; the caller gets whatever utf8_to_utf16 left in result.
    utf8_to_utf16(source, result);
    return result;
}

u8string path_to_utf8(const u16string& path)
{
    return u8string(win32::utf::utf16_to_utf8_keeping_bytes(path));
}

u16string path_from_utf8(const u8string& text)
{
    return u16string(win32::utf::utf8_to_utf16_keeping_bytes(text));
}

} // namespace trovix
