#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/record_file.h"
#include "tally/tally_record.h"

namespace marvol::bulletin {

// Opens the tally file to read it; a link or anything but a regular file in its place is
// refused, never followed.
platform::RecordFile open_tally_file(const std::string& tally_path);

// Calls take(bytes, record_number) for every record of the tally file, in record order, with
// the record's bytes as they stand; the file is read in large steps.
template <typename Take>
void for_each_tally_record_bytes(const platform::RecordFile& tally, Take&& take) {
  constexpr std::uint64_t kRecordsPerRead = 512;
  tally.for_each_record(
      tally.record_count(), kRecordsPerRead,
      [&take](std::span<const char> bytes, std::uint64_t record_number) {
        take(bytes.first<survey::kTallyRecordLength>(), record_number);
      },
      [&tally](std::uint64_t record_number) { return tally.cut_short_reason(record_number); });
}

// Calls take(record) for every record of the tally file, decoded, in record order. A record
// without its text ends is a failure naming it.
void for_each_tally_record(const platform::RecordFile& tally,
                           const std::function<void(const survey::TallyRecord&)>& take);
void for_each_tally_record(const std::string& tally_path,
                           const std::function<void(const survey::TallyRecord&)>& take);

}  // namespace marvol::bulletin
