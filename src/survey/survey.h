#pragma once

#include <string>

namespace marvol::survey {

// The caller survey: opens the users file (users_directory + "USERS.DAT") and the tally file
// "CITY.DAT" in the current directory, tallies every counted user, and closes both.
void run_survey(const std::string& users_directory, const std::string& excluded_value_text);

}  // namespace marvol::survey
