/*
 * Keeps, per shared-caption key, the last line-break kind a caption was seen to use; while a
 * caption has no break, remember gives that stored kind, or CR LF when none was stored.
 */
#include "app/caption_line_breaks.h"

LineBreak CaptionLineBreaks::KindOf(std::string_view key, std::u16string_view caption)
{
    return remember(key, LineBreakOf(caption));
}

LineBreak CaptionLineBreaks::KindOf(std::string_view key, std::string_view caption)
{
    return remember(key, LineBreakOf(caption));
}

void CaptionLineBreaks::Clear() noexcept
{
    kinds_.clear();
}

LineBreak CaptionLineBreaks::remember(std::string_view key, std::optional<LineBreak> found)
{
    if (found) {
        kinds_.insert_or_assign(std::string(key), *found);
        return *found;
    }
    const auto known = kinds_.find(std::string(key));
    return known == kinds_.end() ? LineBreak::crlf : known->second;
}
