#include "survey/host_user.h"

#include <algorithm>
#include <limits>

#include "survey/leading_number.h"
#include "survey/location_text.h"
#include "survey/place_index.h"
#include "survey/user_record.h"

namespace marvol::survey {
namespace {

bool north_american_country(std::string_view country) {
  return country.empty() || country == "USA" || country == "CAN";
}

}  // namespace

void take_host_user(const HostRecord& record, const ReadingRules& rules,
                    const PostalRegions& regions, std::size_t location_width, SourceUser& user) {
  user = SourceUser{};
  if (record.failure != nullptr) {
    user.status = SourceUser::Status::kFailed;
    user.failure = record.failure;
    return;
  }
  if (!record.caller) {
    user.status = SourceUser::Status::kNoCaller;
    return;
  }
  if (record.has_level && static_cast<double>(record.level) == rules.excluded_value) {
    user.status = SourceUser::Status::kScreened;
    return;
  }
  if (rules.oldest_call &&
      (record.last_call == kNeverCalled || record.last_call < *rules.oldest_call)) {
    user.status = SourceUser::Status::kNotRecent;
    return;
  }
  // A figure no host keeps for one user (past 32 bits) is a broken record, not a sum to trust.
  const struct {
    std::int64_t value;
    std::int32_t& figure;
    const char* failure;
  } figures[] = {
      {record.calls, user.calls, "logons past 2147483647"},
      {record.messages, user.messages, "posts past 2147483647"},
      {record.uploads, user.uploads, "uploaded files past 2147483647"},
      {record.downloads, user.downloads, "downloaded files past 2147483647"},
  };
  for (const auto& figure : figures) {
    if (figure.value > std::numeric_limits<std::int32_t>::max() ||
        figure.value < std::numeric_limits<std::int32_t>::min()) {
      user = SourceUser{};
      user.status = SourceUser::Status::kFailed;
      user.failure = figure.failure;
      return;
    }
    figure.figure = static_cast<std::int32_t>(figure.value);
  }
  user.status = SourceUser::Status::kCounted;

  // A region named but without a row of the active table gives the empty region; only a text
  // that names none, from a caller not known to be abroad, leaves the telephone to say.
  bool region_named = false;
  if (!record.location.empty() || record.city.empty()) {
    const LocationReading location = read_location(record.location, location_width);
    user.town = location.town;
    user.region = regions.region_text(location.region);
    region_named = !location.region.empty() || location.outside_north_america;
  } else {
    user.town = record.city;
    if (north_american_country(record.country)) {
      user.region = regions.region_text(record.state);
      region_named = !record.state.empty();
    } else {
      region_named = true;  // a country of its own: no region of the table
    }
  }
  // A tally record keeps a town up to its first NUL and its length.
  user.town = user.town.substr(0, std::min(user.town.find('\0'), kLongestTown));
  user.region_known = region_named || record.telephone.empty();
  if (!user.region_known) {
    // A telephone field that cannot be read gives no area code, so no region.
    const LeadingNumber telephone = read_leading_number(record.telephone);
    user.area_code = telephone.failure == nullptr ? round_to_single(telephone.value) : 0.f;
  }
}

}  // namespace marvol::survey
