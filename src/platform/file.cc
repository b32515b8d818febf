/*
 * Keeps one owner for each descriptor as a File is moved or destroyed: the source is left with -1,
 * which the destructor takes as nothing to close.
 */
#include "platform/file.h"

#include <cstring>
#include <utility>

namespace marvol::platform {

File::~File() {
  if (fd_ >= 0) close_quietly(fd_);
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // Closed before fd_ is overwritten, or the old descriptor would leak.
    if (fd_ >= 0) close_quietly(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::string system_error_reason(const std::string& path, const std::string& what, int error) {
  return path + ": " + what + ": " + std::strerror(error);
}

}  // namespace marvol::platform
