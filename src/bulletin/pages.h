#pragma once

#include <string>

namespace marvol::bulletin {

// Writes the bulletin (base_name + ".BBS") from "CITY2.DAT"; an earlier bulletin is replaced only
// once the new one is complete.
void write_bulletin(const std::string& base_name);

}  // namespace marvol::bulletin
