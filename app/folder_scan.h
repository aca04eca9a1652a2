#pragma once
// The folder scan without a window: a picture folder becomes the session document's "items",
// one item per picture with its caption, optionally filtered by name.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>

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

// The time one scan may spend testing names against the filter; when it is used up the scan
// stops and lists what matched so far.
inline constexpr std::chrono::nanoseconds FilterTimeBudget = std::chrono::seconds(2);
// How long a scan runs before it says so (the window shows the wait cursor).
inline constexpr std::chrono::nanoseconds SlowScanAfter = std::chrono::milliseconds(300);

struct ScanSetup {
    ScanNameFilter filter;
    PatternCalls patterns = LibraryPatternCalls;
    CaptionOpenCall open_caption = nullptr; // null: the runtime's open
    std::chrono::nanoseconds filter_budget = FilterTimeBudget;
    std::chrono::nanoseconds slow_after = SlowScanAfter;
    std::function<void()> on_slow; // called once, when the scan has run `slow_after`
};

// What the name filter of one scan could not do.
struct FilterOutcome {
    std::size_t undecided = 0; // names the library could not decide within its bound
    bool stopped = false;      // the filter's time ran out with names still to test
    bool operator==(const FilterOutcome&) const = default;
};

// The red label's text for an outcome ("Zu aufwendig für 12 Namen"); empty when every name
// was decided.
std::u16string FilterOutcomeText(const FilterOutcome& outcome);

// The answer of the name filter for one name.
enum class NameTest { no_match, match, undecided };

// Whether `name` (a file name, no folder) passes `pattern`: an empty name never does, an
// empty pattern always does (neither asks the library); otherwise the name's stem (cut
// before its first '.', possibly empty) goes to the regex or the plain call, whose 1 is a
// match and DIDIDIRUVIDOZEV_UNDECIDED undecided; anything else is no match.
NameTest TestFileName(const trovix::path_t& name, const trovix::path_t& pattern, bool regex,
                      const PatternCalls& calls);
// True exactly when TestFileName gives a match.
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
// The name filter ends the scan once it has spent `setup.filter_budget` testing names; what it
// could not decide, and whether it stopped, goes into `outcome`.
bool ScanPictureFolder(const trovix::path_t& folder, const trovix::path_t& extensions,
                       trovix::json::node& session, const ScanSetup& setup,
                       std::set<trovix::path_t>& unreadable, FilterOutcome& outcome);
bool ScanPictureFolder(const trovix::path_t& folder, const trovix::path_t& extensions,
                       trovix::json::node& session, const ScanSetup& setup,
                       std::set<trovix::path_t>& unreadable);
