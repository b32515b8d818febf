/*
 * Maps record numbers to byte offsets in one open file. The two ways of reading differ when the
 * file ends early: the single read throws, while the bulk read returns a smaller count and leaves
 * its caller to judge it.
 */
#include "platform/record_file.h"

#include "platform/failure.h"

namespace marvol::platform {

RecordFile::RecordFile(const std::string& path, std::size_t record_length, OpenMode mode,
                       Links links)
    : file_(path, mode, links), record_length_(record_length) {}

// n must be at least 1, since 0 would wrap in the unsigned subtraction.
void RecordFile::read(std::uint64_t n, std::span<char> record) const {
  const std::size_t got = file_.read_at((n - 1) * record_length_, record.data(), record_length_);
  if (got != record_length_) {
    throw Failure(cut_short_reason(n));
  }
}

std::string RecordFile::cut_short_reason(std::uint64_t n) const {
  return record_reason(path(), n) + "cut short at the end of the file";
}

std::uint64_t RecordFile::read_many(std::uint64_t first, std::uint64_t count,
                                    std::span<char> buffer) const {
  const std::size_t wanted = static_cast<std::size_t>(count) * record_length_;
  const std::size_t got = file_.read_at((first - 1) * record_length_, buffer.data(), wanted);
  // A partial last record is dropped: 250 bytes of 100-byte records count as 2.
  return got / record_length_;
}

void RecordFile::write(std::uint64_t n, std::span<const char> record) {
  file_.write_at((n - 1) * record_length_, record.data(), record_length_);
}

}  // namespace marvol::platform
