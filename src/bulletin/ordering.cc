#include "bulletin/ordering.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "bulletin/exact_order.h"
#include "bulletin/list_line.h"
#include "bulletin/ranked_list.h"
#include "bulletin/ranking.h"
#include "bulletin/tally_records.h"
#include "platform/failure.h"
#include "platform/large_buffer.h"
#include "platform/processor_hints.h"
#include "platform/record_file.h"
#include "platform/text_writer.h"

namespace marvol::bulletin {
namespace {

constexpr std::uint64_t kLinesPerRead = 16 * 1024;
constexpr std::size_t kLookAhead = 16;

// Reads every line of the first list file into lines, one after the other, in large steps.
void read_lines(const platform::RecordFile& first, char* lines, std::uint64_t count) {
  for (std::uint64_t next = 1; next <= count;) {
    const std::uint64_t wanted = std::min(kLinesPerRead, count - next + 1);
    const std::span<char> into(lines + (next - 1) * kListLineBytes,
                               static_cast<std::size_t>(wanted) * kListLineBytes);
    const std::uint64_t got = first.read_many(next, wanted, into);
    if (got == 0) throw Failure(cut_short_line_reason(first.path(), next));
    next += got;
  }
}

}  // namespace

void write_ordered_list(const std::string& first_list_path, const std::string& second_list_path,
                        const std::optional<std::string>& tally_path) {
  platform::RecordFile first(first_list_path, kListLineBytes, platform::OpenMode::kRead,
                             platform::Links::kRefuse);
  if (first.record_count() > std::numeric_limits<std::uint32_t>::max()) {
    throw Failure(first.path() + ": more lines than can be ordered");
  }
  const std::size_t count = static_cast<std::size_t>(first.record_count());
  // The whole list is held, so that the lines can be written in any order.
  const ListLines lines{platform::LargeBuffer(count * kListLineBytes), count};
  read_lines(first, lines.bytes.data(), count);
  first.close();
  if (!tally_path) return write_ordered_lines(lines, first_list_path, second_list_path, nullptr);
  const platform::RecordFile tally = open_tally_file(*tally_path);
  write_ordered_lines(lines, first_list_path, second_list_path, &tally);
}

void write_ordered_lines(const ListLines& lines, const std::string& first_list_path,
                         const std::string& second_list_path, const platform::RecordFile* tally) {
  const std::size_t count = lines.count;
  if (count > std::numeric_limits<std::uint32_t>::max()) {
    throw Failure(first_list_path + ": more lines than can be ordered");
  }
  const char* const all = lines.bytes.data();
  // Larger ordering text first, compared as unsigned bytes; equal texts keep their order.
  // An empty list holds no memory, and no ordering text to point at.
  std::vector<std::uint32_t> order;
  if (tally != nullptr && holds_wide_records(*tally)) {
    require_line_per_record(first_list_path, count, *tally);
    order = exact_count_order(*tally);
  }
  if (order.empty() && count != 0) {
    order =
        largest_first_order(all + kOrderingTextOffset, count, kListLineBytes, kOrderingTextLength);
  }

  platform::TextWriter second(second_list_path, platform::Links::kRefuse);
  const auto line_at = [all](std::uint32_t index) {
    return all + std::size_t{index} * kListLineBytes;
  };
  for (std::size_t n = 0; n < count; ++n) {
    // The lines are taken from all over the list: asking for one a little ahead of its turn
    // hides most of the wait for memory.
    if (n + kLookAhead < count) {
      const char* ahead = line_at(order[n + kLookAhead]);
      platform::prefetch_for_read(ahead);
      platform::prefetch_for_read(ahead + kListLineBytes - 1);
    }
    second.write(std::string_view(line_at(order[n]), kListLineBytes));
  }
  second.close();
}

}  // namespace marvol::bulletin
