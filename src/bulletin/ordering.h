#pragma once

#include <string>

namespace marvol::bulletin {

// Writes the lines of the first list file to the second, ranked by their ordering text (columns
// 33 to 61), largest first by byte value; lines with the same ordering text keep their order.
// Holds the lines in memory while it orders them: about 80 bytes a line.
void write_ordered_list(const std::string& first_list_path, const std::string& second_list_path);

}  // namespace marvol::bulletin
