#include "bulletin/ranked_list.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "bulletin/list_line.h"
#include "bulletin/ordering.h"
#include "platform/failure.h"
#include "platform/record_file.h"
#include "platform/text_writer.h"
#include "survey/tally_file.h"
#include "survey/tally_record.h"

namespace marvol::bulletin {
namespace {

constexpr std::uint64_t kRecordsPerRead = 512;

}  // namespace

ListFiles list_files_in(const std::string& directory) {
  return ListFiles{directory + survey::kTallyFileName, directory + kFirstListFileName,
                   directory + kSecondListFileName};
}

void write_list_lines(const std::string& tally_path, const std::string& first_list_path) {
  platform::TextWriter first(first_list_path, platform::Links::kRefuse);
  // The tally file is only read here.
  const platform::RecordFile tally(tally_path, survey::kTallyRecordLength,
                                   platform::OpenMode::kRead, platform::Links::kRefuse);
  const std::uint64_t count = tally.record_count();
  std::vector<char> buffer(kRecordsPerRead * survey::kTallyRecordLength);
  for (std::uint64_t next = 1; next <= count;) {
    const std::uint64_t got =
        tally.read_many(next, std::min(kRecordsPerRead, count - next + 1), buffer);
    if (got == 0) throw Failure(tally.cut_short_reason(next));
    for (std::uint64_t i = 0; i < got; ++i) {
      const std::span<const char, survey::kTallyRecordLength> bytes(
          buffer.data() + i * survey::kTallyRecordLength, survey::kTallyRecordLength);
      const std::size_t written = first.write_in_place(kListLineRoom, [&bytes](char* at) {
        return write_usual_list_line(bytes, at) ? kListLineBytes : 0;
      });
      if (written == 0) {
        // Any other record: its line or its failure comes from decoding it whole.
        const survey::TallyRecord record =
            survey::decode_tally_record(bytes, tally.path(), next + i);
        first.write_line(list_line(record, tally.path(), next + i));
      }
    }
    next += got;
  }
  first.close();
}

void build_ranked_list(const ListFiles& files) {
  write_list_lines(files.tally, files.first_list);
  write_ordered_list(files.first_list, files.second_list);
}

void build_ranked_list() { build_ranked_list(list_files_in("")); }

}  // namespace marvol::bulletin
