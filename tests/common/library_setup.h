#pragma once

namespace lumivant_test {
// Builds the library's process-wide state on the main thread, as the program does.
void start_library();
// Destroys it again, last thing before the test program ends.
void stop_library();
} // namespace lumivant_test
