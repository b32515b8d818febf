#pragma once

#include <optional>
#include <string>

#include "platform/record_file.h"

namespace marvol::bulletin {

struct ListLines;

// Writes the lines of the first list file to the second, ranked by their ordering text (columns
// 33 to 61), largest first by byte value; lines with the same ordering text keep their order.
// Holds the lines in memory while it orders them: about 80 bytes a line. Given the tally file
// the lines were written from, lines of wide records are ranked by their exact counts instead
// (see exact_count_order()), and a tally file with another number of records is a failure.
void write_ordered_list(const std::string& first_list_path, const std::string& second_list_path,
                        const std::optional<std::string>& tally_path = std::nullopt);

// The same for the lines of the first list file as they were written, kept in memory, which are
// not read back; its name is only for reasons.
void write_ordered_lines(const ListLines& lines, const std::string& first_list_path,
                         const std::string& second_list_path, const platform::RecordFile* tally);

}  // namespace marvol::bulletin
