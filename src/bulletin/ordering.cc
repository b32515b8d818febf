#include "bulletin/ordering.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bulletin/list_line.h"
#include "platform/failure.h"
#include "platform/record_file.h"
#include "platform/text_writer.h"

namespace marvol::bulletin {
namespace {

constexpr std::uint64_t kLinesPerRead = 1024;

struct RankedLine {
  std::array<char, kOrderingTextLength> ordering_text;
  std::uint64_t line_number;
};

// Larger ordering text first, compared as unsigned bytes; equal texts by line number, which
// makes the order the same as a stable sort's.
bool ranks_before(const RankedLine& a, const RankedLine& b) {
  const int order =
      std::memcmp(a.ordering_text.data(), b.ordering_text.data(), kOrderingTextLength);
  if (order != 0) return order > 0;
  return a.line_number < b.line_number;
}

std::vector<RankedLine> read_ordering_texts(const platform::RecordFile& first) {
  std::vector<RankedLine> lines;
  lines.reserve(static_cast<std::size_t>(first.record_count()));
  std::vector<char> buffer(kLinesPerRead * kListLineBytes);
  for (std::uint64_t next = 1; next <= first.record_count();) {
    const std::uint64_t wanted = std::min(kLinesPerRead, first.record_count() - next + 1);
    const std::uint64_t got = first.read_many(next, wanted, buffer);
    if (got == 0) {
      throw Failure(first.path() + " line " + std::to_string(next) +
                    ": cut short at the end of the file");
    }
    for (std::uint64_t i = 0; i < got; ++i) {
      RankedLine line{};
      std::memcpy(line.ordering_text.data(),
                  buffer.data() + i * kListLineBytes + kOrderingTextOffset, kOrderingTextLength);
      line.line_number = next + i;
      lines.push_back(line);
    }
    next += got;
  }
  return lines;
}

}  // namespace

void write_ordered_list(const std::string& first_list_path, const std::string& second_list_path) {
  const platform::RecordFile first(first_list_path, kListLineBytes, platform::OpenMode::kRead);
  std::vector<RankedLine> lines = read_ordering_texts(first);
  std::sort(lines.begin(), lines.end(), ranks_before);

  platform::TextWriter second(second_list_path);
  std::array<char, kListLineBytes> bytes{};
  for (const RankedLine& line : lines) {
    first.read(line.line_number, bytes);
    second.write(std::string_view(bytes.data(), bytes.size()));
  }
  second.close();
}

}  // namespace marvol::bulletin
