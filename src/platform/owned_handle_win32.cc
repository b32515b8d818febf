/*
 * Gives OwnedHandle its Windows half, closing through CloseHandle().
 */
#include <type_traits>

#include "platform/owned_handle.h"
#include "platform/win32_support.h"

namespace marvol::platform {

static_assert(std::is_same_v<NativeHandle, HANDLE>, "owned_handle.h: HANDLE is no longer void*");

NativeHandle no_native_handle() noexcept { return INVALID_HANDLE_VALUE; }

void OwnedHandle::reset(NativeHandle value) noexcept {
  // After release() the value is the empty one, so destroying a moved-from object closes nothing.
  if (value_ != no_native_handle()) CloseHandle(value_);
  value_ = value;
}

}  // namespace marvol::platform
