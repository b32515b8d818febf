#include "hosts/user_rules.h"

#include <algorithm>
#include <limits>

#include "hosts/native_record.h"
#include "places/leading_number.h"
#include "places/location_text.h"

namespace marvol::survey {
namespace {

bool north_american_country(std::string_view country) {
  return country.empty() || country == "USA" || country == "CAN";
}

}  // namespace

void take_host_user(const HostRecord& record, const ReadingRules& rules,
                    const PostalRegions& regions, std::size_t location_width, SourceUser& user) {
  // Each way out sets the whole of user with one assignment: clearing it first, then setting
  // what is known, cleared a copy of it and moved that in (figures: docs/performance.md).
  using Status = SourceUser::Status;
  if (record.failure != nullptr) {
    user = SourceUser{.status = Status::kFailed, .failure = record.failure};
    return;
  }
  if (!record.caller) {
    user = SourceUser{.status = Status::kNoCaller};
    return;
  }
  if (record.has_level && static_cast<double>(record.level) == rules.excluded_value) {
    user = SourceUser{.status = Status::kScreened};
    return;
  }
  if (rules.oldest_call &&
      (record.last_call == kNeverCalled || record.last_call < *rules.oldest_call)) {
    user = SourceUser{.status = Status::kNotRecent};
    return;
  }
  // A figure no host keeps for one user (past 32 bits) is a broken record, not a sum to trust.
  const struct {
    std::int64_t value;
    const char* failure;
  } figures[] = {
      {record.calls, "logons past 2147483647"},
      {record.messages, "posts past 2147483647"},
      {record.uploads, "uploaded files past 2147483647"},
      {record.downloads, "downloaded files past 2147483647"},
  };
  for (const auto& figure : figures) {
    if (figure.value > std::numeric_limits<std::int32_t>::max() ||
        figure.value < std::numeric_limits<std::int32_t>::min()) {
      user = SourceUser{.status = Status::kFailed, .failure = figure.failure};
      return;
    }
  }

  // A region named but without a row of the active table gives the empty region; only a text
  // that names none, from a caller not known to be abroad, leaves the telephone to say.
  bool region_named = false;
  std::string_view town;
  std::string_view region;
  if (!record.location.empty() || record.city.empty()) {
    const LocationReading location = read_location(record.location, location_width);
    town = location.town;
    region = regions.region_text(location.region);
    region_named = !location.region.empty() || location.outside_north_america;
  } else {
    town = record.city;
    if (north_american_country(record.country)) {
      region = regions.region_text(record.state);
      region_named = !record.state.empty();
    } else {
      region_named = true;  // a country of its own: no region of the table
    }
  }
  if (region_named && region.empty()) region = kNamedNoRegion;
  // A tally record keeps a town up to its first NUL and its length.
  town = town.substr(0, std::min(town.find('\0'), kLongestTown));
  const bool region_known = region_named || record.telephone.empty();
  float area_code = 0.f;
  if (!region_known) {
    // A telephone field that cannot be read gives no area code, so no region.
    const LeadingNumber telephone = read_leading_number(record.telephone);
    area_code = telephone.failure == nullptr ? round_to_single(telephone.value) : 0.f;
  }
  user = SourceUser{.status = Status::kCounted,
                    .region_known = region_known,
                    .town = town,
                    .region = region,
                    .area_code = area_code,
                    .calls = static_cast<std::int32_t>(record.calls),
                    .messages = static_cast<std::int32_t>(record.messages),
                    .uploads = static_cast<std::int32_t>(record.uploads),
                    .downloads = static_cast<std::int32_t>(record.downloads)};
}

}  // namespace marvol::survey
