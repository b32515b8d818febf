#include "platform/shared_lock.h"

namespace marvol::platform::shared_lock_detail {

// The owner this lock is for (WWIV) takes no lock on Windows: its flock() is nothing there, and
// it keeps others from its file by the share modes of its opens alone.
Try try_shared_lock(const File&) { return Try::kNoLocks; }

}  // namespace marvol::platform::shared_lock_detail
