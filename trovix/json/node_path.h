#pragma once
// Node paths: "/"-separated steps from a start node. "@" is the root, "." the node itself,
// ".." its parent, "[n]" the child at index n (lookups only), anything else a child name.

#include <cstdint>

#include "trovix/json/node.h"
#include "trovix/ustring.h"

namespace trovix {

// strtol of the text in the given base, clamped to the int range, into `output`; true when
// at least one character was converted. An empty text gives false and leaves `output` alone.
bool string_to_int(const u8string& text, int* output, int base);

} // namespace trovix

namespace trovix::json {

// The node at `path` from `start`, or null when a step fails. Changes nothing.
node* find_node_by_path(node* start, const u8string& path);
const node* find_node_by_path(const node* start, const u8string& path);

// The node at `path`, made where missing (a jt_none node on the way becomes an object),
// with the wanted type: a jt_none target gets it, a target of that type is returned with
// its value, a target of another type gives null and stays as it was. Null also for a null
// start or the wanted type jt_none.
node* make_node_by_path(node* start, const u8string& path, std::uint8_t type);

} // namespace trovix::json
