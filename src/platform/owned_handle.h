#pragma once

#include <utility>

// For the platform layer's files only: the layers above never hold a system handle themselves.
// (replacing_file.h and run_lock.h keep one among their private members.)

namespace marvol::platform {

// What the system calls an open file: a descriptor on POSIX, a HANDLE on Windows (where HANDLE is
// void*, so this header needs no system header; owned_handle_win32.cc checks that it is so).
#ifdef _WIN32
using NativeHandle = void*;
#else
using NativeHandle = int;
#endif

// The value no open file has: -1 on POSIX, INVALID_HANDLE_VALUE (all bits set) on Windows, what
// a failed open gives on each.
NativeHandle no_native_handle() noexcept;

// A system handle that this object alone closes, on every path out of its scope.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(NativeHandle value) : value_(value) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : value_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  bool valid() const { return value_ != no_native_handle(); }
  NativeHandle get() const { return value_; }
  // Gives up ownership: the caller closes what is returned.
  NativeHandle release() { return std::exchange(value_, no_native_handle()); }
  // Closes what is held (ignoring the system's answer) and holds value instead.
  void reset(NativeHandle value = no_native_handle()) noexcept;

 private:
  NativeHandle value_ = no_native_handle();
};

}  // namespace marvol::platform
