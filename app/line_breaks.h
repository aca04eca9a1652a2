#pragma once
// The line breaks of a caption. The memo gives its text with CR LF; a caption keeps the kind
// of break its file uses, so typing into an LF caption never turns it into CR LF.

#include <optional>
#include <string_view>

#include "trovix/ustring.h"

enum class LineBreak { crlf, lf, cr };

// The one kind of break the text uses; CR LF when it mixes kinds; none when it has no break.
std::optional<LineBreak> LineBreakOf(std::string_view text);
std::optional<LineBreak> LineBreakOf(std::u16string_view text);

// `text` with each CR LF pair made a break of `kind`; lone CR and LF stay as they are.
trovix::u8string WithLineBreak(std::string_view text, LineBreak kind);
