#include "trovix/library.h"

#include <cstdio>
#include <exception>

#include "trovix/image.h"
#include "trovix/path_locale.h"

namespace trovix {

namespace {
template <typename Step> void run_exit_step(const char* name, Step&& step) noexcept
{
    try {
        step();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "trovix: exit_library_globals: %s: %s\n", name, failure.what());
    } catch (...) {
        std::fprintf(stderr, "trovix: exit_library_globals: %s failed\n", name);
    }
}
} // namespace

void init_library_statics()
{
    (void)helper::init_path_locale();
    (void)windows::image::default_factory::ensure_created();
}

void init_library_globals() noexcept {}

void exit_library_globals() noexcept
{
    // The JSON reader's parser library keeps its grammar registry and id pool to itself;
    // its own exit handling releases them.
    run_exit_step("path locale", [] { helper::destroy_path_locale(); });
    // json::empty_string is a constant empty text: the runtime's own exit destroys it, and
    // it owns no storage that could outlive anything here.
    run_exit_step("default imaging factory", [] { windows::image::default_factory::destroy(); });
}

} // namespace trovix
