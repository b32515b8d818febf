#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

namespace marvol::platform {

// Writes a text file from its start: created if missing, emptied if present. Lines end with CR LF;
// nothing is added after the last one. Closing, or destruction during a failure, keeps everything
// written so far.
class TextWriter {
 public:
  explicit TextWriter(const std::string& path);
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void write(std::string_view bytes);
  void write_line(std::string_view text);
  void close();

  const std::string& path() const { return file_.path(); }

 protected:
  void flush();
  File& file() { return file_; }

 private:
  File file_;
  std::string buffer_;
  std::uint64_t offset_ = 0;
};

// Writes a file that replaces another only when complete: the text goes to a temporary file in
// the same directory, which commit() renames over the target, giving it the permission bits of
// the file it replaces. Destroyed without a commit, it removes the temporary file and the target
// stays as it was. A target that may not be written (read-only) is refused at once; a target
// that is a symbolic link has the file it points to replaced, and a link to nothing is refused.
class ReplacingTextWriter {
 public:
  explicit ReplacingTextWriter(const std::string& target);
  ~ReplacingTextWriter();
  ReplacingTextWriter(const ReplacingTextWriter&) = delete;
  ReplacingTextWriter& operator=(const ReplacingTextWriter&) = delete;

  void write(std::string_view bytes) { writer_.write(bytes); }
  void write_line(std::string_view text) { writer_.write_line(text); }
  void commit();

  const std::string& temporary_path() const { return temporary_path_; }

 private:
  static std::string resolve_target(const std::string& target);
  static std::string make_temporary(const std::string& target);

  std::string target_;
  std::string temporary_path_;
  TextWriter writer_;
  bool committed_ = false;
};

}  // namespace marvol::platform
