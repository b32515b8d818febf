#include "hosts/user_rules.h"

#include <algorithm>
#include <limits>

#include "places/location_text.h"
#include "places/place_names.h"
#include "places/place_text.h"
#include "places/region_fields.h"
#include "places/telephone.h"

namespace marvol::survey {
namespace {

// The text without the blanks (and control bytes) around it, as a location text that names no
// region is its town.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank_byte(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank_byte(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool excluded_user(std::string_view name, const ReadingRules& rules) {
  if (rules.excluded_users.empty()) return false;
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  name = name.substr(0, name.find_first_of(std::string_view("\0\x03\t", 3)));
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty()) return false;  // a reader that takes no name
  for (const std::string& excluded : rules.excluded_users) {
    if (excluded.size() == name.size() &&
        std::equal(name.begin(), name.end(), excluded.begin(),
                   [&lower](char a, char b) { return lower(a) == lower(b); })) {
      return true;
    }
  }
  return false;
}

void take_host_user(const HostRecord& record, const ReadingRules& rules,
                    const PostalRegions& regions, const TextWidths& widths, SourceUser& user) {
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
  if ((record.has_level && (static_cast<double>(record.level) == rules.excluded_value ||
                            excluded_level(record.level, rules))) ||
      excluded_user(record.name, rules)) {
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
  // or fields that name none, from a caller not known to be abroad, leave the telephone to say.
  // A telephone number with another country code than North America's is a caller from abroad
  // whatever the text says ("Perth, WA" and +61), his text then whole as the town.
  const bool abroad = !record.telephone.empty() && telephone_abroad(record.telephone);
  bool region_named = abroad;
  std::string_view town;
  std::string_view region;
  if (!record.location.empty() ||
      (record.city.empty() && record.state.empty() && record.country.empty())) {
    if (abroad) {
      town = trim_blanks(record.location);
    } else {
      const LocationReading location = read_location(record.location, widths.location);
      town = location.town;
      region = regions.region_text(location.region);
      region_named = !location.region.empty() || location.outside_north_america;
    }
  } else {
    // The state field even when the city is empty: the caller named his region there.
    town = record.city;
    if (!abroad && north_american_country_field(record.country)) {
      const std::string_view code = region_of_state_field(record.state);
      region = regions.region_text(code);
      region_named = !code.empty();
    } else {
      region_named = true;  // a country of its own: no region of the table
    }
  }
  if (region_named && region.empty()) region = kNamedNoRegion;
  // A tally record keeps a town up to its first NUL and its length.
  town = town.substr(0, std::min(town.find('\0'), kLongestTown));
  const bool region_known = region_named || record.telephone.empty();
  // A telephone field that cannot be read gives no area code, so no region.
  const float area_code =
      region_known
          ? 0.f
          : static_cast<float>(read_telephone(record.telephone, widths.telephone).area_code);
  user = SourceUser{.status = Status::kCounted,
                    .region_known = region_known,
                    .area_code = area_code,
                    .town = town,
                    .region = region,
                    .calls = static_cast<std::int32_t>(record.calls),
                    .messages = static_cast<std::int32_t>(record.messages),
                    .uploads = static_cast<std::int32_t>(record.uploads),
                    .downloads = static_cast<std::int32_t>(record.downloads)};
}

}  // namespace marvol::survey
