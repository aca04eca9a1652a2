/*
 * Finds which kind of line break a caption uses and rewrites the memo's CR LF pairs into that
 * kind. The UTF-16 form walks the text once and notes each kind it meets. The UTF-8 form reaches
 * the same answer from the first CR and a single LF search. Both report CR LF for mixed text,
 * which WithLineBreak then copies unchanged.
 */
#include "app/line_breaks.h"

#include <cstring>

namespace {

template <class Char> std::optional<LineBreak> line_break_of(std::basic_string_view<Char> text)
{
    bool crlf = false;
    bool lf = false;
    bool cr = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == Char('\r')) {
            // A CR followed by an LF counts as one CR LF, and the LF is skipped so it is not also
            // taken for a lone LF.
            if (i + 1 < text.size() && text[i + 1] == Char('\n')) {
                crlf = true;
                ++i;
            } else {
                cr = true;
            }
        } else if (text[i] == Char('\n')) {
            lf = true;
        }
    }
    const int kinds = int(crlf) + int(lf) + int(cr);
    if (kinds == 0)
        return std::nullopt;
    // Mixed kinds give CR LF: "a\nb\r\nc" has both LF and CR LF.
    if (kinds > 1 || crlf)
        return LineBreak::crlf;
    return lf ? LineBreak::lf : LineBreak::cr;
}

} // namespace

std::optional<LineBreak> LineBreakOf(std::string_view text)
{
    // Two searches at memory speed: the caption box asks on every keystroke, whatever the
    // caption's size. A CR LF, or a lone CR with an LF anywhere, means CR LF.
    const char* const cr = static_cast<const char*>(std::memchr(text.data(), '\r', text.size()));
    const bool lf = std::memchr(text.data(), '\n', text.size()) != nullptr;
    if (cr == nullptr)
        return lf ? std::optional(LineBreak::lf) : std::nullopt;
    // Only the first CR is looked at; any later CR LF holds an LF, which the LF search has already
    // found.
    const bool pair = cr + 1 < text.data() + text.size() && cr[1] == '\n';
    return pair || lf ? LineBreak::crlf : LineBreak::cr;
}

std::optional<LineBreak> LineBreakOf(std::u16string_view text)
{
    return line_break_of(text);
}

trovix::u8string WithLineBreak(std::string_view text, LineBreak kind)
{
    trovix::u8string out;
    // Text in CR LF needs no rewriting and is copied as it is.
    if (kind == LineBreak::crlf) {
        out.assign(text.data(), text.size());
        return out;
    }
    const char single = kind == LineBreak::lf ? '\n' : '\r';
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With LF, "a\r\nb" becomes "a\nb", while a lone CR is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.push_back(single);
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}
