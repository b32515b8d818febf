#pragma once

#include <functional>
#include <string>

#include "survey/tally_record.h"

namespace marvol::bulletin {

// Calls take(record) for every record of the tally file, decoded, in record order; the file is
// read in large steps. A record without its text ends is a failure naming it.
void for_each_tally_record(const std::string& tally_path,
                           const std::function<void(const survey::TallyRecord&)>& take);

}  // namespace marvol::bulletin
