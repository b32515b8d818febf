#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/run_lock.h"

namespace marvol::platform {
namespace {

// The directory as a sysop would recognise it in a log: its full name where it can be had.
std::string shown_name(const std::string& directory) {
  if (!directory.empty()) return directory;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) != nullptr) return buffer;
  return ".";
}

}  // namespace

RunLock::RunLock(const std::string& directory) {
  const std::string path = directory.empty() ? "." : directory;
  handle_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle_ < 0) {
    throw Failure(system_error_reason("work directory " + shown_name(directory),
                                      "cannot open to lock it", errno));
  }
  int result = 0;
  do {
    result = ::flock(handle_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  const int error = errno;
  ::close(handle_);
  handle_ = -1;
  if (error == EWOULDBLOCK) {
    throw Failure("work directory " + shown_name(directory) +
                  ": another run holds it (an overlapping scheduled run?); this run touched no "
                  "file");
  }
  throw Failure(system_error_reason("work directory " + shown_name(directory),
                                    "cannot lock against a second run", error));
}

RunLock::~RunLock() {
  if (handle_ >= 0) ::close(handle_);
}

}  // namespace marvol::platform
