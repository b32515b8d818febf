#pragma once

#include <optional>
#include <string>

namespace marvol::bulletin {

// Writes the lines of the first list file to the second, ranked by their ordering text (columns
// 33 to 61), largest first by byte value; lines with the same ordering text keep their order.
// Holds the lines in memory while it orders them: about 80 bytes a line. Given the tally file
// the lines were written from, lines of wide records are ranked by their exact counts instead
// (see exact_count_order()), and a tally file with another number of records is a failure.
void write_ordered_list(const std::string& first_list_path, const std::string& second_list_path,
                        const std::optional<std::string>& tally_path = std::nullopt);

}  // namespace marvol::bulletin
