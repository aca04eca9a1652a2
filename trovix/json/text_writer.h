#pragma once
// Writes a node tree as JSON text: objects put each member on a line of its own, indented
// by two spaces a level; arrays stay on one line; reals with the shortest digits that read
// back to the same value, always with a point or an exponent. Numbers never depend on a
// locale.

#include <ostream>
#include <string>

#include "trovix/json/node.h"
#include "trovix/path_t.h"

namespace trovix::json {

// 0 when the node and its subtree were written; -1 for a null node; -2 when the stream
// failed, before or while the node was written (the stream then holds a partial text).
int write_json_node(std::ostream& out, const node* item, int level, bool compact, bool escape);

// Replaces `target` by the text of the node on success (0); leaves it as it was otherwise.
int write_json_text(std::string& target, const node* item, bool compact, bool escape);

// Writes the escaped text as UTF-8 with a byte-order mark, replacing the file atomically.
// True only when the text was made and the whole file was put in place.
bool save_json_text(const path_t& path, const node* item, bool compact);

// The position just after the last character of [first, last) that is not '0'.
const char* skip_trailing_zeros(const char* first, const char* last) noexcept;

} // namespace trovix::json
