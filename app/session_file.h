#pragma once
// The session file without a window: where it lives, reading it into a tree of its own,
// setting an unreadable one aside, moving the read tree into the window's document, the
// picture paths of a moved folder, the stored filter state and the answer to the save
// question.

#include <optional>

#include "trovix/json/node.h"
#include "trovix/path_t.h"
#include "trovix/ustring.h"
#include "vcl/core/ustring.h"

// The session file of a folder; empty for an empty folder path (never a file in the
// working directory).
trovix::path_t SessionFilePath(const trovix::path_t& folder);

enum class SessionFileState {
    missing,    // no regular file by that name
    loaded,     // read whole: an object with an "items" array
    unreadable, // there, but not to be opened or read, damaged, cut short, too deep, or not
                // a session at all
};

// Reads `file` into `target`, a root of its own. Only `loaded` leaves anything in it.
SessionFileState LoadSessionFile(const trovix::path_t& file, trovix::json::node& target);

// Renames `file` to "<file>.unreadable", or the first of ".unreadable.1", ".unreadable.2"
// ... that is free, never replacing a file. The new path, or empty when it could not move.
trovix::path_t SetAsideUnreadable(const trovix::path_t& file);

// Empties `target` and moves every child of `source` into it; both are roots.
void MoveSessionTree(trovix::json::node& source, trovix::json::node& target);

// Puts each item's "image" that does not lie directly in `folder` into it (same file name),
// so a moved folder saves beside its own pictures and a session file from elsewhere never
// leads a save out of the folder.
void RebaseImagePaths(trovix::json::node& session, const trovix::path_t& folder);

// The filter state a session file stored; each part only when present with its type.
struct StoredFilter {
    std::optional<bool> use_regex;
    std::optional<trovix::u8string> filter;
    std::optional<bool> use_filter;
};
StoredFilter ReadStoredFilter(const trovix::json::node& session);

// What the answer to the save question means.
enum class SaveAnswer { save_then_go_on, go_on, stay };
SaveAnswer SaveAnswerOf(int modal_result);

// A folder whose path holds '\': the library's paths take it for a separator and would reach
// another folder, so it is never opened. True when the path, '\' taken as a character of a
// name, is a directory (the user chose it); false when there is no such folder.
bool IsFolderNamedWithBackslash(const trovix::path_t& folder);
// The message that refuses it, naming the folder as the system does, '\' and all, and its
// 8-bit bytes as the rows show them (ShownName).
UnicodeString BackslashFolderMessage(const trovix::path_t& folder);

// The message after a session file could not be read and was kept under `kept_as`.
UnicodeString UnreadableSessionMessage(const trovix::path_t& kept_as);
// The message when it could not even be moved aside: the folder is not opened.
UnicodeString UnmovableSessionMessage(const trovix::path_t& file);
