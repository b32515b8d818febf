#pragma once

#include <string>

namespace marvol::bulletin {

// Writes the bulletin (base_name + ".BBS") from "CITY2.DAT" in the current directory; an
// earlier bulletin is replaced only once the new one is complete.
void write_bulletin(const std::string& base_name);

// The same with the paths given: the bulletin file itself and the second list file. The number
// of rows is the list file's length divided by 63; its lines are read one at a time.
void write_bulletin_file(const std::string& bulletin_path, const std::string& second_list_path);

}  // namespace marvol::bulletin
