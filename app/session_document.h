#pragma once
// The session document: readers that treat a missing or wrong-typed key as absent, the
// typed write that converts a key of another type, and the bounded history push.

#include <cstddef>

#include "trovix/json/node.h"
#include "trovix/ustring.h"

// The node at `path` below `start` with type `type`: made where missing; a node of another
// type in the way (or at the end) is converted to the wanted type, its old value dropped.
// Null only for a null start, a root in the way, or the type jt_none.
trovix::json::node* MakeTypedNode(trovix::json::node* start, const trovix::u8string& path,
                                  std::uint8_t type);

// Readers of an item: the text of a string key (empty when missing or not a string), and
// whether "modified" is a boolean true.
const trovix::u8string& ItemText(const trovix::json::node* item, const char* key);
bool ItemModified(const trovix::json::node* item);
// The item's "memory" when it is a container (its list built), else null; an item that is
// itself an array is not searched.
trovix::json::node* ItemMemory(trovix::json::node* item);

// The session's "items" array (a container), or null.
trovix::json::node* SessionItems(trovix::json::node& session);
const trovix::json::node* SessionItems(const trovix::json::node& session);

// Appends `text` (as UTF-8) to `array`; when it holds `limit` or more entries the oldest
// goes first. Nothing for a null node or one that is no container.
void PushLimited(const trovix::u16string& text, trovix::json::node* array, unsigned limit);
// The same for text that is already UTF-8 bytes (kept byte for byte).
void PushLimitedBytes(const trovix::u8string& text, trovix::json::node* array, unsigned limit);

// Captions that older runs kept as the bytes of an 8-bit file (no valid UTF-8) become their
// Windows-1252 text, in "info_text" and in "memory", so that what a row shows is what a save
// writes. Valid UTF-8 is left as it is.
void DecodeEightBitCaptions(trovix::json::node& session);
