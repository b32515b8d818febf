#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace marvol::platform {

// Reads a text file line by line, the way the host's own tools read their files:
// - a carriage return ends a line, and a line feed right after it is consumed with it;
// - a line feed that does not follow a line-ending carriage return is text, and so is a
//   carriage return that directly follows such a line feed (or a run of them);
// - NUL bytes are dropped; they do not separate a line feed from a following carriage return;
// - byte 26 (Ctrl-Z) ends the file, and nothing after it is read;
// - the last line needs no line end; lines have no length limit.
// Only the byte directly after a line-ending carriage return is looked at for its line feed.
class LineReader {
 public:
  // Reads no byte at or past offset most_bytes: the file then ends there for the reader, and
  // cut_at_limit() tells so.
  explicit LineReader(const std::string& path, Links links = Links::kFollow,
                      std::uint64_t most_bytes = kNoLimit);

  static constexpr std::uint64_t kNoLimit = UINT64_MAX;

  // The next line, or nothing when no byte is left to read.
  std::optional<std::string> next_line();
  // The same into line, whose storage is reused; false when no byte is left to read.
  bool next_line(std::string& line);
  // The next line when it is length bytes, none of them CR, LF, NUL or byte 26, then CR LF, all
  // in what has been read already: a view of it, valid until the next call. Otherwise nothing,
  // and nothing is taken; next_line() then reads the line. For the fixed-length lines of a list
  // file (figures: docs/performance.md, "Fast paths and their figures").
  std::optional<std::string_view> next_plain_line(std::size_t length);

  const std::string& path() const { return file_.path(); }
  // The file as opened, for a look at it before anything is read.
  const File& file() const { return file_; }
  std::uint64_t length() const { return file_.length(); }
  // Whether a line was cut because the file goes on past the limit of bytes read.
  bool cut_at_limit() const { return cut_at_limit_; }
  void close() { file_.close(); }

 private:
  // The byte at the position, or -1 at the end of the file or at byte 26.
  int peek_byte();

  File file_;
  std::vector<char> buffer_;
  std::size_t buffered_ = 0;
  std::size_t position_ = 0;
  std::uint64_t file_offset_ = 0;
  std::uint64_t most_bytes_;
  bool ended_ = false;
  bool cut_at_limit_ = false;
};

}  // namespace marvol::platform
