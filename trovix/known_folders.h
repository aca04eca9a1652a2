#pragma once
// The user's known folders and folders below them, such as the configuration folder.

#include <cstdint>

#include "trovix/path_t.h"

namespace trovix {

enum os_path_id : std::uint32_t { desktop = 0, documents = 1, local_app_data = 2 };

// The known folder with a trailing separator; `create` makes it when it is missing.
// Raises std::runtime_error for an id above 2 ("invalid os path id in trovix::get_os_path")
// and when the lookup fails ("trovix::get_os_path failed"), windows::error_hresult when COM
// cannot be initialised on this thread.
path_t get_os_path(os_path_id id, bool create);

// The known folder joined with `relative`; with `create` every missing directory of the
// result is made, and a failure raises trovix::error "cannot create directory: <path>" with the
// path in its display form.
path_t make_os_path(os_path_id id, const path_t& relative, bool create);

} // namespace trovix
