#pragma once
// Pictures whose names differ only after the first '.' (a.png, a.jpg) take their caption from
// one file, so their items are one caption: "info_text", "memory" and "modified" are the same
// in each of them. The session file keeps its shape (every item still holds its copy), and
// insert, undo and save, which work item by item, change each shared caption once.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "trovix/json/node.h"
#include "trovix/path_t.h"
#include "trovix/ustring.h"

// What the items of one caption file have in common: the picture path up to the first '.' of
// its file name, the part that the caption path keeps. Empty for an empty picture path.
std::string_view CaptionKeyOf(std::string_view image);

// The items of one caption file, in list order.
using CaptionGroup = std::vector<trovix::json::node*>;

// The groups of two or more items of "items" that share their caption file, in list order.
// Linear in the number of items.
std::vector<CaptionGroup> SharedCaptionGroups(trovix::json::node& session);

// Reads the text of a caption file; nothing when it cannot.
using CaptionFileReader = std::function<std::optional<trovix::u8string>(const trovix::path_t&)>;

// Makes each group one caption where its items differ (a session file of an older run): the
// last modified item wins, as its edit is the one pending. When none is modified and their
// texts differ, the caption file itself says what is saved (read through `read_file`, when
// given and the file can be read): the last item showing that text wins, or else the last item,
// given that text. Otherwise the last item wins, whose text an older save left in the file.
// Gives the groups.
std::vector<CaptionGroup> UnifySharedCaptions(trovix::json::node& session,
                                              const CaptionFileReader& read_file = {});

// Makes `to` hold the caption of `from`: its "info_text" (or none), its "memory" entries and
// its "modified" mark. A "memory" is never created.
void CopyCaption(const trovix::json::node& from, trovix::json::node& to);

// The groups of the open document, for finding the siblings of an edited row's item at once.
// Holds pointers into the document: cleared before its items go.
class SharedCaptions {
public:
    // Unifies the groups of a document just scanned or read (reading caption files for
    // groups without an edit) and remembers them.
    void Take(trovix::json::node& session, const CaptionFileReader& read_file);
    void Clear() noexcept;
    // The group of `item`, itself included; empty when it shares its caption with none.
    std::span<trovix::json::node* const> GroupOf(const trovix::json::node* item) const;

private:
    std::vector<CaptionGroup> groups_;
    std::unordered_map<const trovix::json::node*, std::size_t> group_of_;
};
