#include "bulletin/ordering.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "bulletin/list_line.h"
#include "platform/failure.h"
#include "platform/record_file.h"
#include "platform/text_writer.h"

namespace marvol::bulletin {
namespace {

constexpr std::uint64_t kLinesPerRead = 1024;

// Every line of the first list file, one after the other, read in large steps.
std::vector<char> read_lines(const platform::RecordFile& first) {
  const std::uint64_t count = first.record_count();
  std::vector<char> lines(static_cast<std::size_t>(count) * kListLineBytes);
  for (std::uint64_t next = 1; next <= count;) {
    const std::uint64_t wanted = std::min(kLinesPerRead, count - next + 1);
    const std::span<char> into(lines.data() + (next - 1) * kListLineBytes,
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
  const std::vector<char> lines = read_lines(first);
  first.close();

  const std::size_t count = lines.size() / kListLineBytes;
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  const auto ordering_text = [&lines](std::uint32_t index) {
    return lines.data() + std::size_t{index} * kListLineBytes + kOrderingTextOffset;
  };
  // Larger ordering text first, compared as unsigned bytes; equal texts keep their order.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(ordering_text(a), ordering_text(b), kOrderingTextLength) > 0;
  });

  platform::TextWriter second(second_list_path);
  for (const std::uint32_t index : order) {
    second.write(
        std::string_view(lines.data() + std::size_t{index} * kListLineBytes, kListLineBytes));
  }
  second.close();
}

}  // namespace marvol::bulletin
