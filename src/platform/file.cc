#include "platform/file.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace marvol::platform {

File::~File() {
  if (fd_ >= 0) close_quietly(fd_);
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close_quietly(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::string not_regular_file_reason(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  switch (status.type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
      return "";
    case std::filesystem::file_type::symlink:
      return path + ": is a symbolic link, not a regular file";
    case std::filesystem::file_type::directory:
      return path + kDirectoryReason;
    case std::filesystem::file_type::fifo:
      return path + kFifoReason;
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      return path + kDeviceReason;
    case std::filesystem::file_type::socket:
      return path + kSocketReason;
    default:
      break;
  }
  if (error) return system_error_reason(path, "cannot examine", error.value());
  return path + ": is not a regular file";
}

std::string system_error_reason(const std::string& path, const std::string& what, int error) {
  return path + ": " + what + ": " + std::strerror(error);
}

}  // namespace marvol::platform
