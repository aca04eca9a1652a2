/*
 * Converts between the memo's CR LF text and the document's form, which has one separator per
 * break, and trims a reported change to what really differs. lines_of_text normalises every kind
 * of break. crlf_form and crlf_length both expand each separator to two units, so the reserve is
 * exact. common_ends_of measures the unchanged ends of a report.
 */
#include "vcl/memo_lines.h"

#include <algorithm>

namespace vcl::memo {

namespace {

bool is_high_surrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::u16string lines_of_text(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        switch (text[at]) {
        case u'\r':
            // A CR followed by LF is one break: the LF is skipped and the CR falls through, so a
            // single CR LF is written.
            if (at + 1 < text.size() && text[at + 1] == u'\n')
                ++at;
            [[fallthrough]];
        case u'\n':
        case u'\u2029':
        case u'\uFDD0':
        case u'\uFDD1':
            out += u"\r\n";
            break;
        default:
            out += text[at];
        }
    }
    return out;
}

std::u16string crlf_form(std::u16string_view document_form)
{
    std::u16string out;
    out.reserve(crlf_length(document_form));
    for (const char16_t unit : document_form) {
        if (unit == separator)
            out += u"\r\n";
        else
            out += unit;
    }
    return out;
}

std::size_t crlf_length(std::u16string_view document_form)
{
    // Each separator widens by one unit, so a three-unit stretch holding one separator covers 4
    // characters.
    return document_form.size() +
           std::size_t(std::count(document_form.begin(), document_form.end(), separator));
}

common_ends common_ends_of(std::u16string_view removed, std::u16string_view added,
                           std::size_t max_prefix, std::size_t max_suffix)
{
    const std::size_t shorter = std::min(removed.size(), added.size());
    // Whether a cut `from_end` units before the end of both texts splits a pair in either.
    const auto splits_at_end = [&](std::size_t from_end) {
        const auto splits = [from_end](std::u16string_view text) {
            const std::size_t at = text.size() - from_end;
            return at > 0 && at < text.size() && is_high_surrogate(text[at - 1]) &&
                   is_low_surrogate(text[at]);
        };
        return splits(removed) || splits(added);
    };
    const auto splits_at_start = [&](std::size_t at) {
        const auto splits = [at](std::u16string_view text) {
            return at > 0 && at < text.size() && is_high_surrogate(text[at - 1]) &&
                   is_low_surrogate(text[at]);
        };
        return splits(removed) || splits(added);
    };
    common_ends ends;
    // The end first: a report reaches past an edit to the end of the block it changed.
    while (ends.suffix < std::min(max_suffix, shorter) &&
           removed[removed.size() - 1 - ends.suffix] == added[added.size() - 1 - ends.suffix])
        ++ends.suffix;
    // Backs off one unit at a time while the cut would part a high surrogate from its low one in
    // either text.
    while (ends.suffix > 0 && splits_at_end(ends.suffix))
        --ends.suffix;
    // The prefix is capped at what the suffix left of the shorter text, so the two never overlap.
    // Removed "aa" and added "aaa" give suffix 2 and prefix 0.
    while (ends.prefix < std::min(max_prefix, shorter - ends.suffix) &&
           removed[ends.prefix] == added[ends.prefix])
        ++ends.prefix;
    while (ends.prefix > 0 && splits_at_start(ends.prefix))
        --ends.prefix;
    return ends;
}

} // namespace vcl::memo
