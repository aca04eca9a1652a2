#pragma once
// Start-up and shut-down of the library's process-wide state. The program's main (and
// every test program) calls them explicitly, on the main thread:
//   init_library_statics(); init_library_globals(); ... exit_library_globals();

namespace trovix {

// Builds the path locale and the default imaging factory (COM apartment-threaded on the
// calling thread). A second call builds nothing. Raises what the factory's construction
// raises; the next call then tries again.
void init_library_statics();

// The library unit's own statics. They are constants or built by the runtime before main,
// so there is nothing left to do here; the step is kept so that start-up reads in order.
void init_library_globals() noexcept;

// Destroys what init_library_statics built, each piece only when it was built: the path
// locale, then the default imaging factory last (which uninitialises COM on this thread).
// Call it after every window and bitmap is gone. What a step raises is reported on
// standard error and the remaining steps still run; a default factory that still has
// bitmaps bound is then left alive.
void exit_library_globals() noexcept;

} // namespace trovix
