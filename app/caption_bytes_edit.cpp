#include "app/caption_bytes_edit.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "app/caption_edit.h"
#include "win32/utf.h"

namespace {

// One character of a caption as the box shows it: its bytes and the units of the box's text
// (a line break of any kind is CR LF).
struct Unit {
    std::size_t bytes = 0;
    char16_t text[2] = {};
    std::size_t length = 0;
};

Unit UnitAt(std::string_view caption, std::size_t at)
{
    const auto byte = static_cast<unsigned char>(caption[at]);
    if (byte == '\r' || byte == '\n') {
        const bool pair = byte == '\r' && at + 1 < caption.size() && caption[at + 1] == '\n';
        return {pair ? 2u : 1u, {u'\r', u'\n'}, 2};
    }
    if (byte < 0x80)
        return {1, {char16_t(byte)}, 1};
    std::size_t next = at;
    bool valid = true;
    const char32_t code = win32::utf::decode_utf8(caption, next, valid);
    if (!valid)
        return {next - at, {u'\uFFFD'}, 1};
    if (code == U'\u2029' || code == U'\uFDD0' || code == U'\uFDD1')
        return {next - at, {u'\r', u'\n'}, 2};
    if (code > 0xFFFF)
        return {next - at,
                {char16_t(0xD800 + ((code - 0x10000) >> 10)),
                 char16_t(0xDC00 + ((code - 0x10000) & 0x3FF))},
                2};
    return {next - at, {char16_t(code)}, 1};
}

// Eight bytes of plain ASCII without CR or LF: each is one character of the box.
bool PlainWord(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const auto has_zero = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    return (word & highs) == 0 && !has_zero(word ^ (ones * '\r')) &&
           !has_zero(word ^ (ones * '\n'));
}

// Walks `place` forward to the first character boundary at or past the box's `box`;
// `previous` becomes the boundary one character before it.
void WalkTo(std::string_view caption, CaptionPlace& place, std::size_t box, CaptionPlace& previous)
{
    while (place.box < box && place.byte < caption.size()) {
        if (box - place.box >= 8 && caption.size() - place.byte >= 8 &&
            PlainWord(caption.data() + place.byte)) {
            place.byte += 8;
            place.box += 8;
            previous = {place.byte - 1, place.box - 1};
            continue;
        }
        previous = place;
        const Unit unit = UnitAt(caption, place.byte);
        place.byte += unit.bytes;
        place.box += unit.length;
    }
}

// The place one character before `place`, found backwards; none at the start, or where the
// bytes before it do not read back as one character ending there.
std::optional<CaptionPlace> PlaceBack(std::string_view caption, CaptionPlace place)
{
    if (place.byte == 0 || place.byte > caption.size())
        return std::nullopt;
    std::size_t at = place.byte - 1;
    while (at > 0 && place.byte - at < 4 &&
           (static_cast<unsigned char>(caption[at]) & 0xC0) == 0x80)
        --at;
    if (caption[at] == '\n' && at > 0 && caption[at - 1] == '\r')
        --at;
    const Unit unit = UnitAt(caption, at);
    if (at + unit.bytes != place.byte || unit.length > place.box)
        return std::nullopt;
    return CaptionPlace{at, place.box - unit.length};
}

// The edit that the box's change (at `start` of the box's text, `removed` characters gave way
// to `inserted`) makes to `caption`, worked out on the characters it touches and one on each
// side, and the place one character before the change. `known` is a place the walk may start
// from. None when the change does not fall on whole characters of the caption.
struct LocalCaptionEdit {
    CaptionBytesEdit edit;
    CaptionPlace from;
};

std::optional<LocalCaptionEdit> CaptionEditAt(std::string_view caption, std::size_t start,
                                              std::size_t removed, std::u16string_view inserted,
                                              LineBreak typed_break, CaptionPlace known)
{
    // The character before the change, then the change's own characters, then one more. A
    // known place serves only if at least one character lies between it and the change.
    CaptionPlace at = known.box < start && known.byte <= caption.size() ? known : CaptionPlace{};
    CaptionPlace before = at;
    WalkTo(caption, at, start, before);
    if (at.box != start)
        return std::nullopt;
    CaptionPlace end = at;
    CaptionPlace last;
    WalkTo(caption, end, start + removed, last);
    if (end.box != start + removed)
        return std::nullopt;
    std::size_t window_end = end.byte;
    if (window_end < caption.size())
        window_end += UnitAt(caption, window_end).bytes;

    const std::string_view window = caption.substr(before.byte, window_end - before.byte);
    const std::u16string window_text = win32::utf::utf8_to_utf16(window);
    const std::u16string changed =
        CaptionAfterChange(window_text, at.box - before.box, removed, inserted, typed_break);
    LocalCaptionEdit local;
    local.from = before;
    local.edit.at = before.byte;
    local.edit.removed.assign(window);
    local.edit.inserted = win32::utf::utf16_to_utf8(changed);
    // A walk to undo the edit needs a character before the one it starts with.
    local.edit.before = PlaceBack(caption, before).value_or(CaptionPlace{});
    return local;
}

} // namespace

void ApplyEdit(std::string& caption, const CaptionBytesEdit& edit)
{
    caption.replace(edit.at, edit.removed.size(), edit.inserted);
}

void TakeBackEdit(std::string& caption, const CaptionBytesEdit& edit)
{
    caption.replace(edit.at, edit.inserted.size(), edit.removed);
}

CaptionBytesEdit EditBetween(std::string_view before, std::string_view after)
{
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    std::size_t end = 0;
    while (end < shorter - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    return {start, std::string(before.substr(start, before.size() - end - start)),
            std::string(after.substr(start, after.size() - end - start))};
}

bool ReadsAsShown(std::string_view caption, std::u16string_view lines, CaptionPlace from,
                  std::size_t box_until, std::size_t byte_until)
{
    CaptionPlace place = from;
    int more = -1; // characters still to read once past both ends
    while (true) {
        if (place.byte >= caption.size())
            return place.box == lines.size();
        if (more == 0)
            return true;
        const Unit unit = UnitAt(caption, place.byte);
        if (place.box + unit.length > lines.size() ||
            !std::equal(unit.text, unit.text + unit.length, lines.begin() + place.box))
            return false;
        place.byte += unit.bytes;
        place.box += unit.length;
        if (more > 0)
            --more;
        else if (place.box >= box_until && place.byte >= byte_until)
            more = 1;
    }
}

CaptionPlace PlaceBefore(std::string_view caption, std::size_t byte, std::size_t box,
                         CaptionPlace known)
{
    const bool from_known = known.byte < byte && known.box < box && known.byte <= caption.size();
    CaptionPlace previous = from_known ? known : CaptionPlace{};
    CaptionPlace place = previous;
    bool stepped = false;
    while (place.byte < caption.size()) {
        if (place.byte + 8 <= byte && place.box + 8 <= box && caption.size() - place.byte >= 8 &&
            PlainWord(caption.data() + place.byte)) {
            place.byte += 8;
            place.box += 8;
            previous = {place.byte - 1, place.box - 1};
            stepped = true;
            continue;
        }
        const Unit unit = UnitAt(caption, place.byte);
        if (place.byte + unit.bytes > byte || place.box + unit.length > box)
            break;
        previous = place;
        place.byte += unit.bytes;
        place.box += unit.length;
        stepped = true;
    }
    // The known place was the last one before the change: the character before it is needed.
    if (from_known && !stepped)
        return PlaceBack(caption, known).value_or(CaptionPlace{});
    return previous;
}

CaptionBytesEdit ApplyBoxChange(std::string& caption, std::size_t start, std::size_t removed,
                                std::u16string_view inserted, std::u16string_view lines,
                                LineBreak typed_break, CaptionPlace& known)
{
    if (auto local = CaptionEditAt(caption, start, removed, inserted, typed_break, known)) {
        ApplyEdit(caption, local->edit);
        // The rules may rewrite the character before the change: the check begins one
        // character earlier, where a CR there could meet a new LF.
        if (ReadsAsShown(caption, lines, local->edit.before, start + inserted.size(),
                         local->edit.at + local->edit.inserted.size())) {
            known = local->from;
            return std::move(local->edit);
        }
        TakeBackEdit(caption, local->edit);
    }
    known = {};
    // The whole caption compared once: it always reads as the box shows it.
    const std::u16string before = win32::utf::utf8_to_utf16(caption);
    std::u16string edited = CaptionAfterChange(before, start, removed, inserted, typed_break);
    if (BoxTextOf(edited) != lines)
        edited = CaptionAfterEdit(before, lines, typed_break);
    CaptionBytesEdit edit = EditBetween(caption, win32::utf::utf16_to_utf8(edited));
    ApplyEdit(caption, edit);
    return edit;
}
