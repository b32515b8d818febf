#pragma once

#include <string>

#include "platform/record_file.h"

namespace marvol::bulletin {

struct ListLines;

// Writes the lines of the first list file, as they were written and kept in memory (its name is
// only for reasons), to the second, ranked by their ordering text (columns 33 to 61), largest
// first by byte value; lines with the same ordering text keep their order. Given the tally file
// the lines were written from, lines of wide records are ranked by their exact counts instead
// (see exact_count_order()), and a tally file with another number of records is a failure.
void write_ordered_lines(const ListLines& lines, const std::string& first_list_path,
                         const std::string& second_list_path, const platform::RecordFile* tally);

}  // namespace marvol::bulletin
