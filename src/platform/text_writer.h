#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/replacing_file.h"

namespace marvol::platform {

// Writes a text file from its start: created if missing, emptied if present. Lines end with CR LF;
// nothing is added after the last one. Closing, or destruction during a failure, keeps everything
// written so far.
class TextWriter {
 public:
  explicit TextWriter(const std::string& path, Links links = Links::kFollow);
  // Writes into a file opened elsewhere, from its start; closing it is left to its owner.
  explicit TextWriter(File& file);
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
    if (used_ >= flush_at_) flush();
    return size;
  }
  // Writes what is pending, then closes the file if the writer opened it.
  void close();

  const std::string& path() const { return file_->path(); }

  // For a file that will be made safe on disk when complete: each mebibyte written is sent on
  // its way to the disk at once, so that the sync at the end waits for little.
  void start_writeback_as_written() { writeback_step_ = kWritebackStep; }

 protected:
  void flush();

 private:
  // Pending text goes to the file once flush_at_ bytes have gathered: 64 KiB at first, twice as
  // much after each write up to 1 MiB, so that a small file holds little memory and a large one
  // goes in few large writes (figures: docs/performance.md, "Fast paths and their figures").
  static constexpr std::size_t kFirstFlushAt = 64 * 1024;
  static constexpr std::size_t kLargestFlushAt = 1024 * 1024;
  static constexpr std::uint64_t kWritebackStep = 1024 * 1024;

  // The end of the pending text, with room for size more bytes.
  char* room_for(std::size_t size);

  File owned_;
  File* file_;
  // Taken at its largest size at once and not filled: only the pages that text reaches are
  // ever touched, so a small file costs no more memory, and a growing step neither a copy nor
  // new pages (figures: docs/performance.md, "Fast paths and their figures").
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::size_t flush_at_ = kFirstFlushAt;
  std::uint64_t offset_ = 0;
  std::uint64_t writeback_step_ = 0;  // 0: none started
  std::uint64_t written_back_ = 0;    // bytes sent to the disk so far
};

// A text file that replaces another only when complete, the way ReplacingFile says; destroyed
// without a commit, it leaves the target as it was and no temporary file.
class ReplacingTextWriter {
 public:
  explicit ReplacingTextWriter(const std::string& target)
      : replacing_(target), writer_(replacing_.file()) {
    writer_.start_writeback_as_written();
  }
  ReplacingTextWriter(const ReplacingTextWriter&) = delete;
  ReplacingTextWriter& operator=(const ReplacingTextWriter&) = delete;

  void write(std::string_view bytes) { writer_.write(bytes); }
  void write_line(std::string_view text) { writer_.write_line(text); }
  template <typename Fill>
  std::size_t write_in_place(std::size_t max_size, Fill&& fill) {
    return writer_.write_in_place(max_size, static_cast<Fill&&>(fill));
  }
  void commit() {
    writer_.close();
    replacing_.commit();
  }

  const std::string& temporary_path() const { return replacing_.temporary_path(); }

 private:
  ReplacingFile replacing_;
  TextWriter writer_;  // destroyed first: what is pending goes to the temporary file, not lost
};

}  // namespace marvol::platform
