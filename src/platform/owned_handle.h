#pragma once

#include <cstdint>
#include <utility>

namespace marvol::platform {

// A system handle that this object alone closes, on every path out of its scope: a descriptor on
// POSIX, a HANDLE on Windows, held as an integer so that a header above the OS layer can keep one.
// -1 is no handle on both (a failed open gives -1 on POSIX, INVALID_HANDLE_VALUE on Windows).
class OwnedHandle {
 public:
  static constexpr std::intptr_t kNone = -1;

  OwnedHandle() = default;
  explicit OwnedHandle(std::intptr_t value) : value_(value) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : value_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  bool valid() const { return value_ != kNone; }
  std::intptr_t get() const { return value_; }
  // The POSIX descriptor held.
  int descriptor() const { return static_cast<int>(value_); }
  // Gives up ownership: the caller closes what is returned.
  std::intptr_t release() { return std::exchange(value_, kNone); }
  // Closes what is held (ignoring the system's answer) and holds value instead.
  void reset(std::intptr_t value = kNone) noexcept;

 private:
  std::intptr_t value_ = kNone;
};

}  // namespace marvol::platform
