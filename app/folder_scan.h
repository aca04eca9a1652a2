#pragma once
// The folder scan without a window: a picture folder becomes the session document's "items",
// one item per picture with its caption, optionally filtered by name.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>

#include "app/pattern_calls.h"
#include "trovix/json/node.h"
#include "trovix/path_t.h"
#include "trovix/text_file.h"

// The name filter as the filter controls stand when the scan starts.
struct ScanNameFilter {
    bool enabled = false; // "Filter für die Dateien-Suche"
    bool regex = false;   // "Regulärer Ausdruck"
    trovix::path_t pattern;
};

// Caption files larger than this are not read: they count as unreadable.
inline constexpr std::uint64_t CaptionSizeLimit = trovix::text_file_size_limit;

// The file open a scan reads captions through (the runtime's wide-path open by default).
using CaptionOpenCall = std::FILE* (*)(const char16_t* path, const char16_t* mode);

struct ScanSetup {
    ScanNameFilter filter;
    PatternCalls patterns = LibraryPatternCalls;
    CaptionOpenCall open_caption = nullptr; // null: the runtime's open
};

// True when `name` (a file name, no folder) passes `pattern`: an empty name never does, an
// empty pattern always does (neither asks the library); otherwise the name's stem (cut
// before its first '.', possibly empty) goes to the regex or the plain call.
bool MatchFileName(const trovix::path_t& name, const trovix::path_t& pattern, bool regex,
                   const PatternCalls& calls);

// The text of a caption file as the scan reads it (the mark decides the encoding; without
// one, valid UTF-8 stays as it is and anything else is read as Windows-1252); nothing when
// the path is no regular file or the file cannot be read whole.
std::optional<trovix::u8string> ReadCaptionText(const trovix::path_t& path);

// Empties `session` and makes "items" from the pictures of `folder` whose extension is in
// the ';'-separated `extensions`, in listing order. A caption path that is no regular file
// gives no "info_text"; a caption that exists but cannot be read (open or read fails, odd
// UTF-16, larger than CaptionSizeLimit) gives an empty "info_text" and its path (the
// picture path with ".txt" for its extension) goes into `unreadable`, which is emptied first. True
// when "items" was made; false for a session node that is no root, or when an exception ended the
// scan.
bool ScanPictureFolder(const trovix::path_t& folder, const trovix::path_t& extensions,
                       trovix::json::node& session, const ScanSetup& setup,
                       std::set<trovix::path_t>& unreadable);
