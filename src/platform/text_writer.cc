#include "platform/text_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/failure.h"

namespace marvol::platform {
namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

}  // namespace

TextWriter::TextWriter(const std::string& path) : file_(path, OpenMode::kWriteEmpty) {}

TextWriter::~TextWriter() {
  try {
    flush();
  } catch (const Failure&) {
    // Already failing: the caller's failure is the one reported.
  }
}

void TextWriter::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushAt) flush();
}

void TextWriter::write_line(std::string_view text) {
  buffer_.append(text);
  buffer_.append("\r\n");
  if (buffer_.size() >= kFlushAt) flush();
}

void TextWriter::flush() {
  if (buffer_.empty()) return;
  std::string pending;
  pending.swap(buffer_);
  file_.write_at(offset_, pending.data(), pending.size());
  offset_ += pending.size();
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
