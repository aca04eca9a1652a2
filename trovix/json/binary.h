#pragma once
// The binary form of a node tree (the session file): a 129-byte header, then each node's
// record (name unless an array element, type, state flags, payload) and, for an object or
// array, its child count and children. Numbers are big-endian.

#include <cstddef>
#include <istream>
#include <ostream>

#include "trovix/json/node.h"
#include "trovix/path_t.h"

namespace trovix::json {

// Replaces the file with the tree below `top`; true when all of it was written and put in
// place. On false the old file is unchanged.
bool save_json_binary(const path_t& path, const node* top);

// Empties `target`, then reads the file's tree into it. True when a complete header and
// tree were read; after false the target holds what was read before the failure. Raises
// the root assertion when `target` is a root and the file's top record is no object or
// array (types 0 to 5). A count or length that the rest of the file cannot hold gives
// false before anything is reserved for it, and so does memory running out.
bool load_json_binary(const path_t& path, node* target);

bool write_binary_json(std::ostream& stream, const node* top);
bool write_binary_tree(std::ostream& stream, const node* item);
bool write_binary_node(std::ostream& stream, const node* item);
// The count when the stream is still good afterwards, else 0.
std::size_t write_bytes(std::ostream& stream, const void* bytes, std::size_t count);

bool read_binary_json(std::istream& stream, node* target);
bool read_binary_tree(std::istream& stream, node* item);
bool read_binary_node(std::istream& stream, node* item);
// The number of bytes read; 0 when the stream failed before or during the read.
std::size_t read_bytes(std::istream& stream, void* buffer, std::size_t count);

} // namespace trovix::json
