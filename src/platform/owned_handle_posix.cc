/*
 * Supplies the POSIX closing step that destruction and move assignment share.
 */
#include <unistd.h>

#include "platform/owned_handle.h"

namespace marvol::platform {

void OwnedHandle::reset(std::intptr_t value) noexcept {
  if (value_ != kNone) ::close(static_cast<int>(value_));
  value_ = value;
}

}  // namespace marvol::platform
