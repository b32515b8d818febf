#include "platform/text_writer.h"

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

TextWriter::TextWriter(const std::string& path, Links links)
    : owned_(path, OpenMode::kWriteEmpty, links), file_(&owned_) {}

TextWriter::TextWriter(File& file) : file_(&file) {}

TextWriter::~TextWriter() {
  try {
    flush();
  } catch (const Failure&) {
    // Already failing: the caller's failure is the one reported.
  }
}

char* TextWriter::room_for(std::size_t size) {
  if (capacity_ - used_ < size) {
    const std::size_t capacity = std::max(used_ + size, kLargestFlushAt + kLineRoom);
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (used_ != 0) std::memcpy(larger.get(), buffer_.get(), used_);
    buffer_ = std::move(larger);
    capacity_ = capacity;
  }
  return buffer_.get() + used_;
}

void TextWriter::write(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(room_for(bytes.size()), bytes.data(), bytes.size());
  used_ += bytes.size();
  if (used_ >= flush_at_) flush();
}

void TextWriter::write_line(std::string_view text) {
  char* at = room_for(text.size() + 2);
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\r';
  at[text.size() + 1] = '\n';
  used_ += text.size() + 2;
  if (used_ >= flush_at_) flush();
}

void TextWriter::flush() {
  if (used_ == 0) return;
  // The pending text counts as gone even if the write fails, so that closing after a failed
  // write does not try it again.
  const std::size_t size = std::exchange(used_, 0);
  file_->write_at(offset_, buffer_.get(), size);
  offset_ += size;
  flush_at_ = std::min(2 * flush_at_, kLargestFlushAt);
  if (writeback_step_ != 0 && offset_ - written_back_ >= writeback_step_) {
    file_->start_writeback(written_back_, offset_ - written_back_);
    written_back_ = offset_;
  }
}

void TextWriter::close() {
  flush();
  if (file_ == &owned_) owned_.close();
}

}  // namespace marvol::platform
