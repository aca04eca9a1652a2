#pragma once
// Reads JSON text into a tree. The document must be an object; its members are appended to
// the target root, which is not emptied first. Objects and arrays may nest 1000 levels deep.
// Strings keep the bytes of paths as path_to_utf8 gives them: \uDC80..\uDCFF alone is the
// byte 80..FF, and an unpaired surrogate escape that stands for no character and no byte
// reads as U+0000 (see path_to_utf8), never as U+FFFD.
//
// Parse on one thread at a time: the parser library keeps an unguarded registry of grammar
// definitions.

#include <cstddef>

#include "trovix/json/node.h"
#include "trovix/path_t.h"

namespace trovix::json {

// True when the file's text (UTF-8, or UTF-16 with its mark) begins with a complete object.
// On false after the object started, the target keeps what was read up to the failure.
// False also when memory runs out; files over the caption size limit are not read.
bool load_json_text(const path_t& path, node& target);

namespace _intern {
// The parse of load_json_text over UTF-8 text already in memory.
bool parse_json_text(const char* first, const char* last, node& target);
} // namespace _intern

} // namespace trovix::json
