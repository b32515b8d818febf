#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/file.h"

namespace marvol::platform {

// A file of fixed-length records, numbered from 1: record n starts at byte (n - 1) x length.
// The record count is the file length divided by the record length, rounded down; offsets are
// 64-bit, so files over 4 GiB work.
class RecordFile {
 public:
  RecordFile(const std::string& path, std::size_t record_length, OpenMode mode,
             Links links = Links::kFollow);

  std::uint64_t record_count() const { return file_.length() / record_length_; }

  // Reads record n into record (record_length bytes); a record cut short by the end of the file
  // is a failure naming the record.
  void read(std::uint64_t n, std::span<char> record) const;
  // The reason for record n, which the file does not hold whole.
  std::string cut_short_reason(std::uint64_t n) const;
  // Reads up to count whole records from record first into buffer; returns how many were read.
  std::uint64_t read_many(std::uint64_t first, std::uint64_t count, std::span<char> buffer) const;
  void write(std::uint64_t n, std::span<const char> record);

  const std::string& path() const { return file_.path(); }
  File& file() { return file_; }
  void close() { file_.close(); }

 private:
  File file_;
  std::size_t record_length_;
};

}  // namespace marvol::platform
