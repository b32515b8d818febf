#pragma once

#include <string>

#include "platform/owned_handle.h"

namespace marvol::platform {

// One run at a time in a work directory: a lock on a file of the run's own there, "MARVOL.LCK"
// (kRunLockFileName), held for the life of the object and released by the system however the
// process ends, so a lock file left by a run that died is simply taken over. Only the running
// account can take it: the file is its own, readable by it alone, and never reached through a
// link. It holds the holder's process id and the time it took the lock, which a second run
// names; the holder deletes it when it lets go.
//
// A directory whose lock another run holds, a lock file that is a link, not a regular file or
// another account's, or one that cannot be made, throws marvol::Failure at once, before
// anything else in the directory is touched.
class RunLock {
 public:
  // directory "" is the current directory.
  explicit RunLock(const std::string& directory);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  std::string path_;    // the lock file's name, for deleting it
  OwnedHandle handle_;  // the lock file, open and locked
};

}  // namespace marvol::platform
