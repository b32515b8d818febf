#include "bulletin/ordering.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "bulletin/list_line.h"
#include "bulletin/ranking.h"
#include "platform/failure.h"
#include "platform/record_file.h"
#include "platform/text_writer.h"

namespace marvol::bulletin {
namespace {

constexpr std::uint64_t kLinesPerRead = 16 * 1024;
constexpr std::size_t kLookAhead = 16;

// Every line of the first list file, one after the other, read in large steps.
struct Lines {
  std::unique_ptr<char[]> bytes;
  std::size_t count = 0;
};

Lines read_lines(const platform::RecordFile& first) {
  const std::uint64_t count = first.record_count();
  Lines lines{
      std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(count) * kListLineBytes),
      static_cast<std::size_t>(count)};
  for (std::uint64_t next = 1; next <= count;) {
    const std::uint64_t wanted = std::min(kLinesPerRead, count - next + 1);
    const std::span<char> into(lines.bytes.get() + (next - 1) * kListLineBytes,
                               static_cast<std::size_t>(wanted) * kListLineBytes);
    const std::uint64_t got = first.read_many(next, wanted, into);
    if (got == 0) {
      throw Failure(first.path() + " line " + std::to_string(next) +
                    ": cut short at the end of the file");
    }
    next += got;
  }
  return lines;
}

}  // namespace

void write_ordered_list(const std::string& first_list_path, const std::string& second_list_path) {
  platform::RecordFile first(first_list_path, kListLineBytes, platform::OpenMode::kRead);
  if (first.record_count() > std::numeric_limits<std::uint32_t>::max()) {
    throw Failure(first.path() + ": more lines than can be ordered");
  }
  const Lines lines = read_lines(first);
  first.close();

  const std::size_t count = lines.count;
  // Larger ordering text first, compared as unsigned bytes; equal texts keep their order.
  const std::vector<std::uint32_t> order = largest_first_order(
      lines.bytes.get() + kOrderingTextOffset, count, kListLineBytes, kOrderingTextLength);

  platform::TextWriter second(second_list_path);
  const auto line_at = [&lines](std::uint32_t index) {
    return lines.bytes.get() + std::size_t{index} * kListLineBytes;
  };
  for (std::size_t n = 0; n < count; ++n) {
    // The lines are taken from all over the list: asking for one a little ahead of its turn
    // hides most of the wait for memory.
    if (n + kLookAhead < count) {
      const char* ahead = line_at(order[n + kLookAhead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + kListLineBytes - 1);
    }
    second.write(std::string_view(line_at(order[n]), kListLineBytes));
  }
  second.close();
}

}  // namespace marvol::bulletin
