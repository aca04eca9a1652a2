#pragma once
// The bulk edits over every caption of a session document: inserting text in front of or
// behind each caption, and taking each caption one checkpoint back.

#include <functional>
#include <string_view>

#include "app/line_breaks.h"
#include "trovix/json/node.h"
#include "trovix/ustring.h"

// How many checkpoints an item's "memory" keeps.
inline constexpr unsigned CaptionHistoryLimit = 10;

// For every item object of "items": pushes the caption's bytes onto its "memory", puts
// `text` (UTF-8; its CR LF breaks made the caption's own kind of break) in front of or
// behind them, and marks the item modified. Captions are moved as bytes, so a caption that
// is not valid UTF-8 survives both ways and through undo. Items that share a caption file
// hold the same caption (see shared_captions.h) and so change alike, each caption once.
// `kind_of` tells the kind of break a caption gets (by default the kind it uses, CR LF when it
// has none).
using CaptionLineBreakOf =
    std::function<LineBreak(const trovix::json::node& item, std::string_view caption)>;
void InsertIntoCaptions(trovix::json::node& session, const trovix::u8string& text, bool at_end,
                        const CaptionLineBreakOf& kind_of = {});

// For every item object whose "memory" holds an entry: the newest entry becomes the caption
// (empty when it is no string) and leaves the history, and the item is marked modified.
// False, with nothing changed, when the session or its "items" is missing or empty.
bool UndoCaptions(trovix::json::node& session);
