#include "bulletin/ordering.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "bulletin/exact_order.h"
#include "bulletin/list_line.h"
#include "bulletin/ranked_list.h"
#include "bulletin/ranking.h"
#include "platform/failure.h"
#include "platform/processor_hints.h"
#include "platform/record_file.h"
#include "platform/text_writer.h"

namespace marvol::bulletin {
namespace {

constexpr std::size_t kLookAhead = 16;

}  // namespace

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
