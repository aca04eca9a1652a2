#pragma once
// The thumbnail loader of a row: decodes one picture on a worker thread and leaves it as a
// raw bitmap record in a stream that the main thread reads after joining the worker.

#include "trovix/critical_section.h"
#include "trovix/memory_stream.h"
#include "trovix/not_copyable.h"
#include "trovix/path_t.h"
#include "trovix/thread.h"
#include "win32/base.h"

namespace zelk {

class image_loader : trovix::not_copyable {
public:
    // Shared with the worker; the stream holds at most one record, from byte 0, and is
    // touched only under the section.
    struct image_loader_info_t {
        trovix::critical_section section;
        trovix::memory_stream<unsigned char> stream;
    };

    image_loader() = default;
    // Destruction waits for the current worker (the worker member goes first).
    ~image_loader() = default;

    // Starts decoding `path` into a thumbnail fitted into width x height in `format` (no side
    // below one pixel, a transparent picture laid over the sky-blue ground). False
    // when the path is no regular file or anything raises; a previous worker that still
    // runs is joined first, so only one worker ever writes the record. A thread that the
    // platform refuses leaves no worker: start gives true and the join gives 0.
    bool start(const trovix::path_t& path, unsigned width, unsigned height, const GUID& format);

    // The worker: true exactly when the record was written.
    static bool load_image_worker(image_loader_info_t* info, trovix::path_t path, unsigned width,
                                  unsigned height, GUID format);

    image_loader_info_t info;
    trovix::thread worker;
};

} // namespace zelk
