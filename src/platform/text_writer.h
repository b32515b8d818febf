#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  // Lets fill(char* at) put up to max_size bytes straight into the pending text and return how
  // many it put there: a line is built in place instead of being copied. Returns that count.
  template <typename Fill>
  std::size_t write_in_place(std::size_t max_size, Fill&& fill) {
    char* at = room_for(max_size);
    const std::size_t size = fill(at);
    used_ += size;
    if (used_ >= kFlushAt) flush();
    return size;
  }
  void close();

  const std::string& path() const { return file_.path(); }

 protected:
  void flush();
  File& file() { return file_; }

 private:
  // Pending text goes to the file once this much has gathered.
  static constexpr std::size_t kFlushAt = 64 * 1024;

  // The end of the pending text, with room for size more bytes.
  char* room_for(std::size_t size);

  File file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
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
  template <typename Fill>
  std::size_t write_in_place(std::size_t max_size, Fill&& fill) {
    return writer_.write_in_place(max_size, static_cast<Fill&&>(fill));
  }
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
