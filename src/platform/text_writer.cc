#include "platform/text_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/failure.h"

namespace marvol::platform {
namespace {

// Room kept beyond the flush point, so that ordinary lines never make the buffer grow.
constexpr std::size_t kLineRoom = 4 * 1024;

}  // namespace

TextWriter::TextWriter(const std::string& path) : file_(path, OpenMode::kWriteEmpty) {}

TextWriter::~TextWriter() {
  try {
    flush();
  } catch (const Failure&) {
    // Already failing: the caller's failure is the one reported.
  }
}

char* TextWriter::room_for(std::size_t size) {
  if (buffer_.size() - used_ < size) buffer_.resize(std::max(used_ + size, kFlushAt + kLineRoom));
  return buffer_.data() + used_;
}

void TextWriter::write(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(room_for(bytes.size()), bytes.data(), bytes.size());
  used_ += bytes.size();
  if (used_ >= kFlushAt) flush();
}

void TextWriter::write_line(std::string_view text) {
  char* at = room_for(text.size() + 2);
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\r';
  at[text.size() + 1] = '\n';
  used_ += text.size() + 2;
  if (used_ >= kFlushAt) flush();
}

void TextWriter::flush() {
  if (used_ == 0) return;
  // The pending text counts as gone even if the write fails, so that closing after a failed
  // write does not try it again.
  const std::size_t size = std::exchange(used_, 0);
  file_.write_at(offset_, buffer_.data(), size);
  offset_ += size;
}

void TextWriter::close() {
  flush();
  file_.close();
}

std::string ReplacingTextWriter::resolve_target(const std::string& target) {
  struct stat link {};
  if (::lstat(target.c_str(), &link) != 0) return target;
  std::string resolved = target;
  if (S_ISLNK(link.st_mode)) {
    // The sysop's link stays a link: the file it points to is the one replaced.
    char* real = ::realpath(target.c_str(), nullptr);
    if (real == nullptr) {
      throw Failure(target + ": cannot open for writing: it is a symbolic link to nothing");
    }
    resolved = real;
    std::free(real);
  }
  struct stat status {};
  if (::stat(resolved.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) throw Failure(target + ": is not a regular file");
    // A bulletin the sysop made read-only is not replaced behind their back.
    if (::access(resolved.c_str(), W_OK) != 0) {
      throw Failure(system_error_reason(target, "cannot open for writing", errno));
    }
  }
  return resolved;
}

std::string ReplacingTextWriter::make_temporary(const std::string& target) {
  std::string pattern = target + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw Failure(system_error_reason(target, "cannot create", errno));
  ::close(fd);
  return pattern;
}

ReplacingTextWriter::ReplacingTextWriter(const std::string& target)
    : target_(resolve_target(target)),
      temporary_path_(make_temporary(target_)),
      writer_(temporary_path_) {}

ReplacingTextWriter::~ReplacingTextWriter() {
  if (!committed_) ::unlink(temporary_path_.c_str());
}

void ReplacingTextWriter::commit() {
  writer_.close();
  struct stat old {};
  mode_t mode = 0;
  if (::stat(target_.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) throw Failure(target_ + ": is not a regular file");
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::chmod(temporary_path_.c_str(), mode) != 0) {
    throw Failure(system_error_reason(temporary_path_, "cannot set permissions", errno));
  }
  {
    File written(temporary_path_, OpenMode::kRead);
    written.sync();
  }
  if (::rename(temporary_path_.c_str(), target_.c_str()) != 0) {
    throw Failure(system_error_reason(target_, "cannot replace", errno));
  }
  committed_ = true;
}

}  // namespace marvol::platform
