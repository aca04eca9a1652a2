#pragma once
// The kind of line break each caption gets while its folder is open: the kind it uses, or,
// once its breaks are all gone, the kind it used last. Kept per caption file, so pictures
// sharing a caption agree and a row scrolled away and back keeps its kind.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/line_breaks.h"

class CaptionLineBreaks {
public:
    // The kind for the caption file named by `key` (the shared-caption key of its picture),
    // whose caption is now `caption`; remembered while the caption has a break.
    LineBreak KindOf(std::string_view key, std::u16string_view caption);
    LineBreak KindOf(std::string_view key, std::string_view caption);
    // A folder was opened: no caption's kind is known yet.
    void Clear() noexcept;

private:
    LineBreak remember(std::string_view key, std::optional<LineBreak> found);

    std::unordered_map<std::string, LineBreak> kinds_;
};
