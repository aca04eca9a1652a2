/*
 * Sets up the library for tests, statics before globals; stopping exits only the globals.
 */
#include "common/library_setup.h"

#include "trovix/library.h"

namespace lumivant_test {
void start_library()
{
    trovix::init_library_statics();
    trovix::init_library_globals();
}
void stop_library()
{
    trovix::exit_library_globals();
}
} // namespace lumivant_test
