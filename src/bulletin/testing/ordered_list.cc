/*
 * Reads a whole list file into one block of memory and passes it to write_ordered_lines(), which
 * does the ordering and writing. A tally file is opened only when a path for it is given.
 */
#include "bulletin/testing/ordered_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "bulletin/list_line.h"
#include "bulletin/ordering.h"
#include "bulletin/ranked_list.h"
#include "bulletin/tally_records.h"
#include "platform/failure.h"
#include "platform/large_buffer.h"
#include "platform/record_file.h"

namespace marvol::bulletin::testing {
namespace {

constexpr std::uint64_t kLinesPerRead = 16 * 1024;

// Reads every line of the first list file into lines, one after the other, in large steps.
void read_lines(const platform::RecordFile& first, char* lines, std::uint64_t count) {
  // Lines are numbered from 1, so line next belongs at (next - 1) * kListLineBytes. With full
  // reads, 40000 lines come as 16384, 16384 and 7232.
  for (std::uint64_t next = 1; next <= count;) {
    const std::uint64_t wanted = std::min(kLinesPerRead, count - next + 1);
    const std::span<char> into(lines + (next - 1) * kListLineBytes,
                               static_cast<std::size_t>(wanted) * kListLineBytes);
    const std::uint64_t got = first.read_many(next, wanted, into);
    // A read may bring fewer lines than wanted, and the loop goes on from there; none at all would
    // repeat for ever, so it is a failure.
    if (got == 0) throw Failure(cut_short_line_reason(first.path(), next));
    next += got;
  }
}

}  // namespace

void write_ordered_list(const std::string& first_list_path, const std::string& second_list_path,
                        const std::optional<std::string>& tally_path) {
  platform::RecordFile first(first_list_path, kListLineBytes, platform::OpenMode::kRead,
                             platform::Links::kRefuse);
  // Checked before the buffer is allocated, so an oversized list fails without taking the memory.
  if (first.record_count() > std::numeric_limits<std::uint32_t>::max()) {
    throw Failure(first.path() + ": more lines than can be ordered");
  }
  const std::size_t count = static_cast<std::size_t>(first.record_count());
  // The whole list is held, so that the lines can be written in any order.
  const ListLines lines{platform::LargeBuffer(count * kListLineBytes), count};
  read_lines(first, lines.bytes.data(), count);
  first.close();
  if (!tally_path) return write_ordered_lines(lines, first_list_path, second_list_path, nullptr);
  // Passed on by address, so it has to stay open until the ordering returns.
  const platform::RecordFile tally = open_tally_file(*tally_path);
  write_ordered_lines(lines, first_list_path, second_list_path, &tally);
}

}  // namespace marvol::bulletin::testing
