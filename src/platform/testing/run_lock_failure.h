#pragma once

#include <string>

#include "platform/failure.h"
#include "platform/run_lock.h"

namespace marvol::platform::testing {

// The reason a run lock on directory is refused with, or "" when it is granted (and let go).
inline std::string run_lock_failure(const std::string& directory) {
  try {
    RunLock lock(directory);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

}  // namespace marvol::platform::testing
