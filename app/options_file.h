#pragma once
// The options file option.json: its keys with their types and defaults, read from and written
// to the options tree, and where a restored window may go.

#include <vector>

#include "trovix/json/node.h"
#include "trovix/path_t.h"
#include "vcl/system.h"

// The window's values kept in the options. The encoding uses the file's own numbering:
// 0 UTF-8, 1 UTF-8 with BOM, 2 UTF-16 LE, 3 UTF-16 BE.
struct WindowOptions {
    int encoding = 0;
    int left = 0;
    int top = 0;
    int width = 850;
    int height = 850;
    bool preview = true;
    bool scroll_page = true;
};

// option.json in `config_folder`.
trovix::path_t OptionsFilePath(const trovix::path_t& config_folder);

// Reads option.json into the empty root `options`: true when it was read whole. A file that
// fails to read, half way or not at all, contributes nothing: `options` stays empty.
bool LoadOptionsFile(const trovix::path_t& file, trovix::json::node& options);

// True when a file at `file` that failed to read holds something the user may want back: a
// regular file that is not empty. It is then set aside before option.json is written.
bool IsKeptOptionsFile(const trovix::path_t& file);

// The values of the tree; a key that is missing or of another type gives its default, an
// encoding outside 1..3 gives 0, and a position or size keeps the low 32 bits of its value.
WindowOptions ReadWindowOptions(const trovix::json::node& options);
// "last_open" when it is a string, else empty.
trovix::path_t ReadLastOpen(const trovix::json::node& options);

// Stores every value at its key with the key's type (a key of another type, or a parent that
// is no object, an array among them, is converted). "last_open" is written only when
// `last_open` is given.
void WriteWindowOptions(trovix::json::node& options, const WindowOptions& values,
                        const trovix::path_t* last_open);

// The top-left corner for a window with `bounds`: its own when it overlaps the work area of
// a screen, else the top-left of `primary` (a monitor that was unplugged). No screens at all:
// its own.
TPoint VisibleWindowPosition(const TRect& bounds, const std::vector<TRect>& work_areas,
                             const TRect& primary);
