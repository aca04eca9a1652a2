#include "common/library_setup.h"

namespace lumivant_test {
// The library's start-up and shut-down routines are called here once they exist.
void start_library() {}
void stop_library() {}
} // namespace lumivant_test
