#include <sys/file.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/shared_lock.h"

namespace marvol::platform::shared_lock_detail {

Try try_shared_lock(const File& file) {
  int result = 0;
  do {
    result = ::flock(file.descriptor(), LOCK_SH | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return Try::kTaken;
  if (errno == EWOULDBLOCK) return Try::kBusy;
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return Try::kNoLocks;
  throw Failure(system_error_reason(file.path(), "cannot take a shared lock", errno));
}

}  // namespace marvol::platform::shared_lock_detail
