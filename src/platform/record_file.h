#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/failure.h"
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

  // Calls take(record, n) for records 1 to count in order, record a span of its bytes, reading
  // records_per_read records at a time. A file that ends before record count (it shrank since
  // the count was taken) is a failure with the reason cut_short(n), n the first record it no
  // longer holds; the records before it have been taken.
  template <typename Take, typename CutShort>
  void for_each_record(std::uint64_t count, std::uint64_t records_per_read, Take&& take,
                       CutShort&& cut_short) const {
    std::vector<char> buffer(static_cast<std::size_t>(records_per_read) * record_length_);
    for (std::uint64_t next = 1; next <= count;) {
      const std::uint64_t got =
          read_many(next, std::min(records_per_read, count - next + 1), buffer);
      if (got == 0) throw Failure(cut_short(next));
      for (std::uint64_t i = 0; i < got; ++i) {
        take(std::span<const char>(buffer.data() + i * record_length_, record_length_), next + i);
      }
      next += got;
    }
  }

  const std::string& path() const { return file_.path(); }
  File& file() { return file_; }
  void close() { file_.close(); }

 private:
  File file_;
  std::size_t record_length_;
};

}  // namespace marvol::platform
