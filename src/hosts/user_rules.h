#pragma once

#include <cstddef>

#include "hosts/host_record.h"
#include "hosts/user_source.h"
#include "places/postal_regions.h"

namespace marvol::survey {

// Whether level is one of the levels --exclude-level adds to line 4's.
inline bool excluded_level(std::int64_t level, const ReadingRules& rules) {
  for (const std::int64_t excluded : rules.more_excluded_levels) {
    if (level == excluded) return true;
  }
  return false;
}

// Whether name (up to a NUL, byte 3 or a tab in it) is one of --exclude-user's, the letters A to Z
// taken in either case and the blanks around it left aside.
bool excluded_user(std::string_view name, const ReadingRules& rules);

// The one rule that turns a record of any host but the native one into a user for the survey:
// - a record that cannot be read is a failure, a user who is no caller never counts;
// - a host's security level equal to the excluded value, or to a level of --exclude-level,
//   screens the user, as the native screening field does (a host without levels screens no
//   one), and so does a name of --exclude-user;
// - a figure past 32 bits, which no host keeps for one user, is a failure;
// - with --since, a user whose last call is older than the oldest call allowed, or who never
//   called, does not count;
// - the town and region: a free location text by read_location() (its field widths.location
//   bytes wide), or a city field and a state field (places/region_fields.h: any case, the old
//   codes) with a country of North America in any spelling or none, the state read even when
//   the city is empty; when that gives no region and the caller is not from outside North
//   America, the telephone's area code by the telephone rule (places/telephone.h, its field
//   widths.telephone wide) gives the region through the active table. A telephone number with
//   another country code makes the caller one from abroad whatever his text says, the text then
//   whole as his town. A place named that gives no region of the table (abroad, or a region
//   without a row) gives kNamedNoRegion. A town longer than a tally record holds is cut there.
// user.town points into the record's texts.
void take_host_user(const HostRecord& record, const ReadingRules& rules,
                    const PostalRegions& regions, const TextWidths& widths, SourceUser& user);

}  // namespace marvol::survey
