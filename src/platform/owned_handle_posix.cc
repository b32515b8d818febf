/*
 * Gives OwnedHandle its POSIX half: reset() closes a held descriptor, and -1 means none.
 */
#include <unistd.h>

#include "platform/owned_handle.h"

namespace marvol::platform {

NativeHandle no_native_handle() noexcept { return -1; }

void OwnedHandle::reset(NativeHandle value) noexcept {
  if (value_ != no_native_handle()) ::close(value_);
  value_ = value;
}

}  // namespace marvol::platform
