#include "platform/line_reader.h"

#include <algorithm>

#include "platform/byte_words.h"

namespace marvol::platform {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kEndOfFileMark = 26;

bool is_special(char byte) {
  return byte == '\r' || byte == '\n' || byte == 0 || byte == kEndOfFileMark;
}

// The first CR, LF, NUL or byte 26 from begin on, or end. Eight bytes are looked at a step: a
// word with no byte below 32 holds none of them, and most text has none.
const char* first_special(const char* begin, const char* end) {
  const char* at = begin;
  while (end - at >= 8) {
    const std::uint64_t word = word_at(at);
    // A quick look for any byte below 32 first, then for the four themselves.
    if (some_byte_below_32(word) != 0 &&
        (bytes_equal_to(word, 0) | bytes_equal_to(word, '\r') | bytes_equal_to(word, '\n') |
         bytes_equal_to(word, kEndOfFileMark)) != 0) {
      break;
    }
    at += 8;
  }
  while (at != end && !is_special(*at)) ++at;
  return at;
}

}  // namespace

LineReader::LineReader(const std::string& path, Links links, std::uint64_t most_bytes)
    : file_(path, OpenMode::kRead, links), most_bytes_(most_bytes) {}

int LineReader::peek_byte() {
  if (ended_) return -1;
  if (position_ == buffered_) {
    if (buffer_.empty()) buffer_.resize(kBufferSize);
    const std::uint64_t allowed = most_bytes_ - file_offset_;
    if (allowed == 0) {
      char next = 0;
      cut_at_limit_ = file_.read_at(file_offset_, &next, 1) == 1;
      ended_ = true;
      return -1;
    }
    buffered_ =
        file_.read_at(file_offset_, buffer_.data(),
                      static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), allowed)));
    file_offset_ += buffered_;
    position_ = 0;
    if (buffered_ == 0) {
      ended_ = true;
      return -1;
    }
  }
  const int byte = static_cast<unsigned char>(buffer_[position_]);
  if (byte == kEndOfFileMark) {
    ended_ = true;
    return -1;
  }
  return byte;
}

std::optional<std::string> LineReader::next_line() {
  std::string line;
  if (!next_line(line)) return std::nullopt;
  return line;
}

std::optional<std::string_view> LineReader::next_plain_line(std::size_t length) {
  if (ended_ || buffered_ - position_ < length + 2) return std::nullopt;
  const char* const line = buffer_.data() + position_;
  if (line[length] != '\r' || line[length + 1] != '\n' ||
      first_special(line, line + length) != line + length) {
    return std::nullopt;
  }
  position_ += length + 2;
  return std::string_view(line, length);
}

bool LineReader::next_line(std::string& line) {
  line.clear();
  if (peek_byte() < 0) return false;
  bool after_text_line_feed = false;
  for (;;) {
    // Ordinary bytes are taken a run at a time; only CR, LF, NUL and byte 26 need a look.
    const char* begin = buffer_.data() + position_;
    const char* end = buffer_.data() + buffered_;
    const char* special = first_special(begin, end);
    if (special != begin) {
      line.append(begin, special);
      position_ += static_cast<std::size_t>(special - begin);
      after_text_line_feed = false;
    }
    const int byte = peek_byte();
    if (byte < 0) return true;
    ++position_;
    if (byte == 0) continue;
    if (byte == '\r' && !after_text_line_feed) {
      if (peek_byte() == '\n') ++position_;
      return true;
    }
    after_text_line_feed = byte == '\n';
    line.push_back(static_cast<char>(byte));
  }
}

}  // namespace marvol::platform
