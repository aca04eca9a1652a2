#include "app/caption_edit.h"

#include <algorithm>

namespace {

// The units of `caption` at `at` that the box shows as one line break; 0 for none.
std::size_t BreakLength(std::u16string_view caption, std::size_t at)
{
    switch (caption[at]) {
    case u'\r':
        return at + 1 < caption.size() && caption[at + 1] == u'\n' ? 2 : 1;
    case u'\n':
    case u'\u2029':
    case u'\uFDD0':
    case u'\uFDD1':
        return 1;
    default:
        return 0;
    }
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Whether a cut at `at` falls inside a CR LF pair or a surrogate pair.
bool SplitsPair(std::u16string_view text, std::size_t at)
{
    if (at == 0 || at >= text.size())
        return false;
    return (text[at - 1] == u'\r' && text[at] == u'\n') ||
           (IsHighSurrogate(text[at - 1]) && IsLowSurrogate(text[at]));
}

// The caption's position where the box's text has `box_position`, which lies on a character
// boundary of the box's text.
std::size_t CaptionPosition(std::u16string_view caption, std::size_t box_position)
{
    std::size_t at = 0;
    std::size_t box = 0;
    while (box < box_position && at < caption.size()) {
        const std::size_t length = BreakLength(caption, at);
        at += length == 0 ? 1 : length;
        box += length == 0 ? 1 : 2;
    }
    return at;
}

void AppendBreak(std::u16string& out, LineBreak kind)
{
    if (kind != LineBreak::lf)
        out.push_back(u'\r');
    if (kind != LineBreak::cr)
        out.push_back(u'\n');
}

void AppendTyped(std::u16string& out, std::u16string_view typed, LineBreak kind)
{
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n') {
            AppendBreak(out, kind);
            ++i;
        } else {
            out.push_back(typed[i]);
        }
    }
}

} // namespace

std::u16string BoxTextOf(std::u16string_view caption)
{
    std::u16string out;
    out.reserve(caption.size());
    for (std::size_t at = 0; at < caption.size();) {
        const std::size_t length = BreakLength(caption, at);
        if (length == 0) {
            out += caption[at++];
        } else {
            out += u"\r\n";
            at += length;
        }
    }
    return out;
}

std::u16string CaptionAfterChange(std::u16string_view caption, std::size_t start,
                                  std::size_t removed, std::u16string_view inserted,
                                  LineBreak typed_break)
{
    std::size_t cut_start = CaptionPosition(caption, start);
    std::size_t cut_end = std::max(cut_start, CaptionPosition(caption, start + removed));
    std::u16string typed;
    AppendTyped(typed, inserted, typed_break);
    // A lone CR and a lone LF brought together would read back as one break where the box
    // shows two: one of them becomes a break of the typed kind instead.
    if (!typed.empty() && typed.front() == u'\n' && cut_start > 0 &&
        caption[cut_start - 1] == u'\r') {
        --cut_start;
        typed.insert(0, 1, u'\n');
    }
    const bool cr_before =
        typed.empty() ? cut_start > 0 && caption[cut_start - 1] == u'\r' : typed.back() == u'\r';
    if (cr_before && cut_end < caption.size() && caption[cut_end] == u'\n') {
        if (typed.empty() && typed_break == LineBreak::lf) {
            --cut_start;
            typed.push_back(u'\n');
        } else {
            ++cut_end;
            AppendBreak(typed, typed_break == LineBreak::lf ? LineBreak::crlf : typed_break);
        }
    }
    // A CR made an LF above may in turn meet a lone CR before it.
    while (!typed.empty() && typed.front() == u'\n' && cut_start > 0 &&
           caption[cut_start - 1] == u'\r') {
        --cut_start;
        typed.insert(0, 1, u'\n');
    }
    std::u16string out;
    out.reserve(caption.size() - (cut_end - cut_start) + typed.size());
    out += caption.substr(0, cut_start);
    out += typed;
    out += caption.substr(cut_end);
    return out;
}

std::u16string CaptionAfterEdit(std::u16string_view caption, std::u16string_view box_text,
                                LineBreak typed_break)
{
    const std::u16string before_text = BoxTextOf(caption);
    const std::u16string_view before = before_text;
    const std::u16string_view after = box_text;

    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    while (SplitsPair(before, start) || SplitsPair(after, start))
        --start;
    std::size_t end = 0; // units of the common end
    while (end < shorter - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    while (SplitsPair(before, before.size() - end) || SplitsPair(after, after.size() - end))
        --end;
    if (start == before.size() && start == after.size())
        return std::u16string(caption);
    return CaptionAfterChange(caption, start, before.size() - end - start,
                              after.substr(start, after.size() - end - start), typed_break);
}
