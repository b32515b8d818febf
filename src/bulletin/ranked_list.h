#pragma once

#include <cstddef>
#include <string>

#include "bulletin/list_line.h"
#include "platform/large_buffer.h"
#include "platform/record_file.h"
#include "tally/tally_record.h"

namespace marvol::bulletin {

inline constexpr const char* kFirstListFileName = "CITY1.DAT";
inline constexpr const char* kSecondListFileName = "CITY2.DAT";

// The files of the ranked list. The run uses "CITY.DAT", "CITY1.DAT" and "CITY2.DAT" in the
// current directory.
struct ListFiles {
  std::string tally;
  std::string first_list;
  std::string second_list;
};

// The three files in directory ("" is the current directory, otherwise it ends in "/").
ListFiles list_files_in(const std::string& directory);

// Writes one list line per tally record to the first list file, in record order, then the same
// lines ranked, largest ordering text first, to the second list file. A record that does not fit
// a list line fails before its line is written, and the second list file is then not written.
// at_signs says whether a town's "@" becomes "?" (list_line.h); text how the tally file's towns
// are written (a list line shows them in code page 437).
void build_ranked_list(const ListFiles& files, AtSigns at_signs = AtSigns::kShownAsQuestionMarks,
                       survey::TallyText text = survey::TallyText::kCp437);
void build_ranked_list(AtSigns at_signs = AtSigns::kShownAsQuestionMarks,
                       survey::TallyText text = survey::TallyText::kCp437);

// The list lines of a first list file as it was written, each with its CR LF: line n is the 63
// bytes from (n - 1) x 63.
struct ListLines {
  platform::LargeBuffer bytes;
  std::size_t count = 0;
};

// The first half of it: the list lines of the tally records, in record order, written to the
// first list file and kept, so that the ordering need not read them back
// (figures: docs/performance.md, "Fast paths and their figures").
ListLines write_list_lines(const platform::RecordFile& tally, const std::string& first_list_path,
                           AtSigns at_signs = AtSigns::kShownAsQuestionMarks,
                           survey::TallyText text = survey::TallyText::kCp437);
void write_list_lines(const std::string& tally_path, const std::string& first_list_path);

}  // namespace marvol::bulletin
