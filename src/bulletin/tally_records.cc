/*
 * Reads a tally file from start to end and hands each record, decoded, to a callback. The overload
 * that takes a path opens the file and passes it to the one that takes an open file, which decodes
 * on top of the raw byte walk.
 */
#include "bulletin/tally_records.h"

namespace marvol::bulletin {

platform::RecordFile open_tally_file(const std::string& tally_path) {
  return platform::RecordFile(tally_path, survey::kTallyRecordLength, platform::OpenMode::kRead,
                              platform::Links::kRefuse);
}

void for_each_tally_record(const platform::RecordFile& tally,
                           const std::function<void(const survey::TallyRecord&)>& take) {
  for_each_tally_record_bytes(
      tally, [&tally, &take](std::span<const char, survey::kTallyRecordLength> bytes,
                             std::uint64_t record_number) {
        // The path and record number go along so that a decoding failure can name the record.
        take(survey::decode_tally_record(bytes, tally.path(), record_number));
      });
}

void for_each_tally_record(const std::string& tally_path,
                           const std::function<void(const survey::TallyRecord&)>& take) {
  // The temporary file object lives until the end of this full expression, so the file stays open
  // for the whole walk.
  for_each_tally_record(open_tally_file(tally_path), take);
}

}  // namespace marvol::bulletin
