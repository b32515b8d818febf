#pragma once

#include <string>

namespace marvol::platform {

// One run at a time in a directory: an advisory lock on the directory itself, held for the life
// of the object and released by the system however the process ends. It leaves no file behind.
// A directory whose lock another process holds, or one that cannot be locked, throws
// marvol::Failure at once, before anything in it is touched.
class RunLock {
 public:
  // directory "" is the current directory.
  explicit RunLock(const std::string& directory);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  int handle_ = -1;
};

}  // namespace marvol::platform
