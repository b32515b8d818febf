#include "survey/survey.h"

#include "platform/failure.h"
#include "survey/leading_number.h"
#include "survey/region_table.h"
#include "survey/tally_file.h"
#include "survey/users_file.h"

namespace marvol::survey {
namespace {

// Configuration line 4, read only when there is a first record to screen.
double excluded_value(const std::string& text) {
  const LeadingNumber number = read_leading_number(text);
  if (number.failure != nullptr) {
    throw Failure(std::string("MARVOL.CFG line 4 (excluded value): ") + number.failure);
  }
  return number.value;
}

}  // namespace

void run_survey(const std::string& users_directory, const std::string& excluded_value_text) {
  UsersFile users(users_directory);
  TallyFile tally(kTallyFileName);
  const std::uint64_t count = users.user_count();
  if (count > 0) {
    const double excluded = excluded_value(excluded_value_text);
    for (std::uint64_t n = 1; n <= count; ++n) {
      const UserReading user = users.read_user(n, excluded);
      if (!user.counted) continue;
      // An area code that matches no row gets the empty region, never an earlier user's.
      const std::string_view region = find_region(user.area_code).value_or("");
      tally.add(user.town, region, user.calls, user.downloads, user.uploads, user.messages);
    }
  }
  tally.close();
  users.close();
}

}  // namespace marvol::survey
