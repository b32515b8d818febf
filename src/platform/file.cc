/*
 * Moves whole buffers through read_some() and write_some(), the single calls each system supplies:
 * the loops advance by what a call moved and repeat an interrupted one once stop_if_asked() lets
 * the run go on. Positioned writes and appends share one loop, told apart by the offset kAtEnd.
 * The object owns its descriptor, with -1 for none. The free functions word the reasons for
 * refused files and failed calls.
 */
#include "platform/file.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/failure.h"
#include "platform/process.h"

namespace marvol::platform {

File::~File() {
  if (fd_ >= 0) close_quietly(fd_);
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-assignment would close the descriptor it goes on to keep.
  if (this != &other) {
    if (fd_ >= 0) close_quietly(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::size_t File::read_at(std::uint64_t offset, void* buffer, std::size_t size) const {
  stop_if_asked();
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::optional<std::size_t> got = read_some(offset + done, bytes + done, size - done);
    if (!got) {
      stop_if_asked();  // a signal that asks nothing: go on
      continue;
    }
    // The end of the file: 100 bytes asked at offset 60 of an 80-byte file give 20, then 0, so 20
    // is returned.
    if (*got == 0) break;
    done += *got;
  }
  return done;
}

void File::write_at(std::uint64_t offset, const void* buffer, std::size_t size) {
  write_all(offset, buffer, size);
}

void File::append(const void* buffer, std::size_t size) { write_all(kAtEnd, buffer, size); }

void File::write_all(std::uint64_t offset, const void* buffer, std::size_t size) {
  stop_if_asked();
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // kAtEnd is the largest 64-bit value and must not be advanced: after 10 bytes the sum would
    // wrap to offset 9.
    const std::uint64_t at = offset == kAtEnd ? kAtEnd : offset + done;
    const std::optional<std::size_t> put = write_some(at, bytes + done, size - done);
    if (!put) {
      stop_if_asked();
      continue;
    }
    // Going on after a write of nothing could loop forever.
    if (*put == 0) throw Failure(path_ + ": cannot write: nothing was written");
    done += *put;
  }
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
  // Looked at only after the types, since a missing file may set error too and is no failure here.
  if (error) return system_error_reason(path, "cannot examine", error.value());
  return path + ": is not a regular file";
}

std::string system_error_reason(const std::string& path, const std::string& what, int error) {
  return path + ": " + what + ": " + std::strerror(error);
}

}  // namespace marvol::platform
