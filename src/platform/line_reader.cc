#include "platform/line_reader.h"

namespace marvol::platform {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kEndOfFileMark = 26;

}  // namespace

LineReader::LineReader(const std::string& path) : file_(path, OpenMode::kRead) {}

int LineReader::peek_byte() {
  if (ended_) return -1;
  if (position_ == buffered_) {
    if (buffer_.empty()) buffer_.resize(kBufferSize);
    buffered_ = file_.read_at(file_offset_, buffer_.data(), buffer_.size());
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
  if (peek_byte() < 0) return std::nullopt;
  std::string line;
  bool after_text_line_feed = false;
  for (;;) {
    // Ordinary bytes are taken a run at a time; only CR, LF, NUL and byte 26 need a look.
    const char* begin = buffer_.data() + position_;
    const char* end = buffer_.data() + buffered_;
    const char* special = begin;
    while (special != end && *special != '\r' && *special != '\n' && *special != 0 &&
           *special != kEndOfFileMark) {
      ++special;
    }
    if (special != begin) {
      line.append(begin, special);
      position_ += static_cast<std::size_t>(special - begin);
      after_text_line_feed = false;
    }
    const int byte = peek_byte();
    if (byte < 0) return line;
    ++position_;
    if (byte == 0) continue;
    if (byte == '\r' && !after_text_line_feed) {
      if (peek_byte() == '\n') ++position_;
      return line;
    }
    after_text_line_feed = byte == '\n';
    line.push_back(static_cast<char>(byte));
  }
}

}  // namespace marvol::platform
