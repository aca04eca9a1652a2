#pragma once
// A change of the caption box applied to the stored caption (UTF-8) where it was made: only the
// characters around it are read and rewritten, so an edit costs what the edit is, whatever the
// caption's size. The rules of each change are those of CaptionAfterChange.

#include <cstddef>
#include <string>
#include <string_view>

#include "app/line_breaks.h"

// A place in a caption: its byte and the position of the box's text there.
struct CaptionPlace {
    std::size_t byte = 0;
    std::size_t box = 0;
};

// One change of a caption's bytes: at `at`, `removed` gave way to `inserted`. `before` is a
// place of the caption before `at`, where a walk to the edit may start.
struct CaptionBytesEdit {
    std::size_t at = 0;
    std::string removed;
    std::string inserted;
    CaptionPlace before{};
};

void ApplyEdit(std::string& caption, const CaptionBytesEdit& edit);
void TakeBackEdit(std::string& caption, const CaptionBytesEdit& edit);

// The bytes that differ between `before` and `after`, as one edit.
CaptionBytesEdit EditBetween(std::string_view before, std::string_view after);

// Whether `caption` reads as the box's text `lines` from `from` (a place one character before
// anything that changed, whose character is as it was) to past `box_until` of the box's text
// and `byte_until` of the caption, and one character more: with everything outside that
// stretch as it was before, the whole caption then reads as the box shows it.
bool ReadsAsShown(std::string_view caption, std::u16string_view lines, CaptionPlace from,
                  std::size_t box_until, std::size_t byte_until);

// The place one character before the first character of `caption` that reaches `byte` or
// the box's position `box`: where a check of a change there can begin.
CaptionPlace PlaceBefore(std::string_view caption, std::size_t byte, std::size_t box,
                         CaptionPlace known = {});

// Applies the box's change to `caption` (at `start` of the box's text, `removed` characters
// gave way to `inserted`; the box now shows `lines`) and gives the edit it made. Worked out on
// the characters around the change; where that would not read as the box shows it, the whole
// caption is compared once.
// `known` is a place to walk from, and becomes the place before the change (nothing before
// it changed) for the next one.
CaptionBytesEdit ApplyBoxChange(std::string& caption, std::size_t start, std::size_t removed,
                                std::u16string_view inserted, std::u16string_view lines,
                                LineBreak typed_break, CaptionPlace& known);
