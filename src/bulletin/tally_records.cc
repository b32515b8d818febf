#include "bulletin/tally_records.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/failure.h"
#include "platform/record_file.h"

namespace marvol::bulletin {

void for_each_tally_record(const std::string& tally_path,
                           const std::function<void(const survey::TallyRecord&)>& take) {
  constexpr std::uint64_t kRecordsPerRead = 512;
  const platform::RecordFile tally(tally_path, survey::kTallyRecordLength,
                                   platform::OpenMode::kRead);
  const std::uint64_t count = tally.record_count();
  std::vector<char> buffer(kRecordsPerRead * survey::kTallyRecordLength);
  for (std::uint64_t next = 1; next <= count;) {
    const std::uint64_t got =
        tally.read_many(next, std::min(kRecordsPerRead, count - next + 1), buffer);
    if (got == 0) throw Failure(tally.cut_short_reason(next));
    for (std::uint64_t i = 0; i < got; ++i) {
      take(survey::decode_tally_record(
          std::span<const char, survey::kTallyRecordLength>(
              buffer.data() + i * survey::kTallyRecordLength, survey::kTallyRecordLength),
          tally.path(), next + i));
    }
    next += got;
  }
}

}  // namespace marvol::bulletin
