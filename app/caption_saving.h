#pragma once
// Saving captions without a window: the save setting, the caption file of a picture, the
// save of every modified caption of a session document as one batch of safe replacements,
// and the message about captions that could not be written.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "trovix/json/node.h"
#include "trovix/path_t.h"
#include "trovix/ustring.h"
#include "vcl/core/ustring.h"

// The save setting from the radio items of "&Encoding": 0 UTF-8 with mark, 1 UTF-8,
// 2 UTF-16 LE, 3 UTF-16 BE. (The options file numbers them differently.)
int SaveSettingOf(bool utf8_with_bom, bool utf16le, bool utf16be);

// The library's encoding id (0 UTF-8, 1 UTF-16 LE, 2 UTF-16 BE) and mark flag of a save
// setting; a setting outside 0..3 writes UTF-8 with mark.
struct CaptionEncoding {
    int id;
    bool bom;
};
CaptionEncoding CaptionEncodingOf(int setting);
// The same for writing `text`: a UTF-8 save without mark gets one when the text itself begins
// like a mark, since the next read would take those bytes for one.
CaptionEncoding CaptionEncodingFor(int setting, const trovix::u8string& text);

// The caption file of a picture: the picture's extension (from the first '.' of its name)
// replaced by ".txt"; empty for an empty picture path.
trovix::path_t CaptionPathOf(const trovix::u8string& image);

// The history limit of an item's "memory".
inline constexpr unsigned MemoryLimit = 10;

struct SaveOutcome {
    std::size_t saved = 0;
    std::size_t failed = 0;
    // Each caption file that was not written, with the reason in German ("zu groß",
    // "ist ein Ordner", ...).
    std::map<trovix::path_t, std::u16string> reasons;
};

// The reason for a caption whose encoded form would be larger than the reader takes.
inline constexpr const char16_t* TooLargeReason = u"zu groß";

// The caption files of the items that the scan marked unreadable.
std::set<trovix::path_t> UnreadableCaptionsOf(const trovix::json::node& session);

// Saves every item of `session` whose "modified" is true: pushes its caption onto its
// "memory", then writes all caption files together (each replaced whole or not at all) and
// sets "modified" to whether the write failed. Items sharing a caption file are made one
// caption first (UnifySharedCaptions) and write it once. A caption kept as 8-bit bytes is
// written as its Windows-1252 text. An item without picture path, or whose caption file
// is in `unreadable` (it existed but could not be read, so its text was never shown), is
// not written and stays modified; so is one whose file would be larger than the reader
// takes (the next open would show it empty).

SaveOutcome SaveModifiedCaptions(trovix::json::node& session, int setting,
                                 const std::set<trovix::path_t>& unreadable);

// The captions that are still modified: how many (a caption file shared by several items
// counts once), and the first of their caption files (at most `limit`; items without
// picture path are only counted).
struct UnsavedCaptions {
    std::size_t count = 0;
    std::vector<trovix::path_t> first_files;
};
UnsavedCaptions FindUnsavedCaptions(const trovix::json::node& session, std::size_t limit);

// How many files a failure message names.
inline constexpr std::size_t NamedFilesLimit = 5;

// The German message about captions that could not be written, naming the count and the
// first files as the user reads paths, each with its reason from `reasons` where known.
UnicodeString UnsavedCaptionsMessage(const UnsavedCaptions& unsaved,
                                     const std::map<trovix::path_t, std::u16string>& reasons = {});
