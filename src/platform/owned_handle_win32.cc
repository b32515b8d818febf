/*
 * Supplies the Windows closing step, turning the stored integer back into a HANDLE.
 */
#include "platform/owned_handle.h"
#include "platform/win32_support.h"

namespace marvol::platform {

void OwnedHandle::reset(std::intptr_t value) noexcept {
  if (value_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(value_));
  value_ = value;
}

}  // namespace marvol::platform
