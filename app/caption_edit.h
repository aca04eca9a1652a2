#pragma once
// Typing into the caption box changes only what was typed. The box shows every kind of line
// break as one, and a few characters as a break too; its text gives each of them as CR LF.
// So the stored caption takes each change where the box made it, never the whole text.

#include <string>
#include <string_view>

#include "app/line_breaks.h"

// The caption as the box's text gives it: CR LF, LF, CR, U+2029, U+FDD0 and U+FDD1 each as
// CR LF, every other unit as it is.
std::u16string BoxTextOf(std::u16string_view caption);

// `caption` after the box that showed it changed at `start` (a position in the box's text):
// `removed` characters of the box's text gave way to `inserted`. Each break of the box stands
// for one break of the caption, so a removed break takes exactly that break away; each CR LF
// of `inserted` becomes a break of `typed_break`. A lone CR and a lone LF that the change
// would bring together (they would read back as one break) have one of them made a break of
// `typed_break`. Everything else stays as it was.
std::u16string CaptionAfterChange(std::u16string_view caption, std::size_t start,
                                  std::size_t removed, std::u16string_view inserted,
                                  LineBreak typed_break);

// `caption` after the box that showed it came to hold `box_text`, where no change was
// reported: the stretch between the
// common start and end of the two box texts (never splitting a CR LF pair or a surrogate
// pair) replaces the characters of the caption it covers; each CR LF in it becomes a break of
// `typed_break`. Everything outside the stretch stays as it was.
std::u16string CaptionAfterEdit(std::u16string_view caption, std::u16string_view box_text,
                                LineBreak typed_break);
