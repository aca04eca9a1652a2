#pragma once
// Locks (flock on the folder itself) that keep the clean-up of leftover temporaries out of
// a folder while a program writes temporaries there: writers share the lock, a clean-up
// needs it alone and leaves the folder for later when it cannot have it.

#include <memory>
#include <string>

namespace trovix {

class shared_folder_lock;

// This process's shared lock on the OS folder `folder`: one descriptor per folder, however
// many temporaries lie there, held while any of the returned pointers lives. While a
// clean-up holds the folder it waits, a few seconds at most (a stopped clean-up must not
// stop a save), then goes on without the lock. Null when the folder cannot be opened; the
// write goes on without the lock then too.
std::shared_ptr<const shared_folder_lock> share_folder_lock(const std::string& folder);

// Takes the exclusive lock on the open folder `fd` without waiting; false when a writer of
// any process (this one too) holds the folder, or the file system has no such locks.
// Closing the descriptor releases it.
bool lock_folder_alone(int fd) noexcept;

} // namespace trovix
