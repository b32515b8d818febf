#include "bulletin/ranked_list.h"

#include <cstdint>
#include <span>

#include "bulletin/list_line.h"
#include "bulletin/ordering.h"
#include "bulletin/tally_records.h"
#include "platform/text_writer.h"
#include "survey/tally_file.h"
#include "survey/tally_record.h"

namespace marvol::bulletin {
ListFiles list_files_in(const std::string& directory) {
  return ListFiles{directory + survey::kTallyFileName, directory + kFirstListFileName,
                   directory + kSecondListFileName};
}

void write_list_lines(const std::string& tally_path, const std::string& first_list_path) {
  platform::TextWriter first(first_list_path, platform::Links::kRefuse);
  // The tally file is only read here.
  const platform::RecordFile tally = open_tally_file(tally_path);
  for_each_tally_record_bytes(
      tally, [&first, &tally](std::span<const char, survey::kTallyRecordLength> bytes,
                              std::uint64_t record_number) {
        const std::size_t written = first.write_in_place(kListLineRoom, [&bytes](char* at) {
          return write_usual_list_line(bytes, at) ? kListLineBytes : 0;
        });
        if (written == 0) {
          // Any other record: its line or its failure comes from decoding it whole.
          const survey::TallyRecord record =
              survey::decode_tally_record(bytes, tally.path(), record_number);
          first.write_line(list_line(record, tally.path(), record_number));
        }
      });
  first.close();
}

void build_ranked_list(const ListFiles& files) {
  write_list_lines(files.tally, files.first_list);
  write_ordered_list(files.first_list, files.second_list, files.tally);
}

void build_ranked_list() { build_ranked_list(list_files_in("")); }

}  // namespace marvol::bulletin
