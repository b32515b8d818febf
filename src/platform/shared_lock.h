#pragma once

#include <chrono>

#include "platform/file.h"

namespace marvol::platform {

// A shared lock on an open file, for reading a file whose owner takes an exclusive flock(2) on
// it while it writes (WWIV's user.lst: on every open, reads included). The lock is the file's
// until it is closed.

// How long a reader waits for the owner to let go before giving up: a board that holds its
// file longer is writing more than one user's record.
inline constexpr std::chrono::milliseconds kSharedLockWait{5000};

// Takes a shared lock on file, waiting up to wait while another holds an exclusive one; false
// when it still held it at the end. A file system without such locks (some network file
// systems) is read without one. A stop request (SIGTERM) during the wait is raised
// (stop_if_asked()). On Windows, where that owner takes no lock (its flock is nothing there; it
// shares the file by its open modes), nothing is taken and the result is true.
bool take_shared_lock(const File& file, std::chrono::milliseconds wait = kSharedLockWait);

namespace shared_lock_detail {
// One try, each system's own (shared_lock_posix.cc, shared_lock_win32.cc): taken, held
// exclusively by another, or not to be had on this file system (read without). Another failure
// throws naming the file.
enum class Try { kTaken, kBusy, kNoLocks };
Try try_shared_lock(const File& file);
}  // namespace shared_lock_detail

}  // namespace marvol::platform
