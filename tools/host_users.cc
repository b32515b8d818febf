/*
 * Makes the users of another board's file and hands them one at a time to a sink, counting what
 * marvol will make of each. Towns and their sizes are planned first, then each user gets a town, a
 * status, a level, a place, a telephone and figures within the limits of the file. One Random
 * seeded from the options serves all of it, so the order of the draws is part of the result:
 * adding, dropping or moving one changes what is made after it.
 */
#include "host_users.h"

#include <algorithm>
#include <string>
#include <vector>

#include "distributions.h"
#include "host_files.h"
#include "hosts/host.h"
#include "location_spellings.h"
#include "towns.h"

namespace marvol::tools {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// generate_host_users() appends the user's number. No handle ends in a digit, so aliases stay
// distinct even when a handle repeats.
constexpr std::string_view kHandles[] = {
    "Phreak", "Zephyr", "Acid",   "Blitz",  "Cypher",  "Dragon",  "Echo",  "Falcon",
    "Ghost",  "Havoc",  "Ice",    "Jester", "Karma",   "Lazarus", "Mojo",  "Nomad",
    "Oracle", "Pixel",  "Quasar", "Raven",  "Spectre", "Tank",    "Ultra", "Viper",
    "Wizard", "Xenon",  "Yeti",   "Zero",   "Modem",   "Baud",    "Sysop", "Turbo"};

// The most a figure field of the host's file holds.
std::uint32_t figure_limit(const Options& options) {
  // Asks for the file actually written, since a host's older user.dat may have a limit of its own.
  return static_cast<std::uint32_t>(written_file(options).largest_figure);
}

// The excluded value for a few percent, usual levels for the rest (never the excluded value).
std::int64_t host_level(Random& random, const Options& options) {
  const std::uint64_t roll = random.below(1000);
  if (roll < 30) return options.excluded;
  // Of 1000 rolls, 30 are excluded, 450 give level 10, 300 give 20, 150 give 30, 60 give 50 and 10
  // give 60.
  std::int64_t level = roll < 480 ? 10 : roll < 780 ? 20 : roll < 930 ? 30 : roll < 990 ? 50 : 60;
  // The levels are all multiples of ten, so five more cannot land on the excluded value again:
  // with 20 excluded, 20 becomes 25.
  if (level == options.excluded) level += 5;
  return level;
}

// Every host gets deleted and inactive users, 3 percent each; the other kinds need the host to
// list them. The tests have no lower bound, so a roll passes on to the next kind the host keeps: a
// roll of 65 is a network account, else disabled, else locked, else active. A host that keeps only
// locked users therefore gets 3 percent of them, not 1.
HostUser::Status host_status(Random& random, const survey::HostCallers& callers) {
  const auto keeps = [&callers](HostUser::Status status) {
    return std::find(callers.more_statuses.begin(), callers.more_statuses.end(), status) !=
           callers.more_statuses.end();
  };
  const std::uint64_t roll = random.below(1000);
  if (roll < 30) return HostUser::Status::kDeleted;
  if (roll < 60) return HostUser::Status::kInactive;
  if (roll < 70 && keeps(HostUser::Status::kNetwork)) return HostUser::Status::kNetwork;
  if (roll < 80 && keeps(HostUser::Status::kDisabled)) return HostUser::Status::kDisabled;
  if (roll < 90 && keeps(HostUser::Status::kLocked)) return HostUser::Status::kLocked;
  return HostUser::Status::kActive;
}

// Most callers call now and then; one in fifty all the time, into six figures where the host's
// fields hold them.
void host_figures(Random& random, std::uint32_t limit, HostUser& user) {
  const bool heavy = random.chance(20);
  // limit must be at least 1: with 0, the subtraction below would wrap around to the largest
  // 32-bit number.
  const std::uint32_t most_calls = std::min<std::uint32_t>(limit, heavy ? 250'000 : 3'000);
  const std::uint32_t calls = 1 + log_uniform(random, most_calls - 1);
  // Limits the value while it is still 64 bits wide, before the narrowing: 20,000 calls allow
  // 60,000 downloads, which a limit of 32,767 cuts to 32,767.
  const auto cap = [limit](std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, limit));
  };
  user.calls = calls;
  user.messages = log_uniform(random, cap(calls));
  user.uploads = log_uniform(random, cap(calls / 4));
  user.downloads = log_uniform(random, cap(std::uint64_t{calls} * 3));
}

// The city, state and country asked for apart: some type the city in lower case, a few leave
// the state out (the telephone's area code gives the region then), the state upper-cased.
void place_apart(Random& random, const Town& town, HostUser& user) {
  const RegionSpellings* region = region_spellings(town.region);
  // One roll decides all three fields, so the gaps overlap. A roll of 50 gives a lower-case city
  // with neither state nor country, 100 the city as spelled but alone, 150 city and state, and 500
  // all three. Below 30 the user lives elsewhere. A town whose region has no spellings keeps only
  // its name.
  const std::uint64_t roll = random.below(1000);
  if (region == nullptr || roll < 30) {
    const ElsewhereLocation& elsewhere = elsewhere_location(random);
    user.city = region == nullptr ? town.name : std::string(elsewhere.town);
    user.country = region == nullptr ? "" : std::string(elsewhere.country);
    return;
  }
  user.city = roll < 80 ? lower_case(town.name) : town.name;
  if (roll >= 120) user.state = std::string(region->code);
  user.country = roll < 200 ? "" : region->canadian ? "CAN" : "USA";
}

// The location as the sysop's name format shapes it, where the board keeps it so.
std::string name_formatted(Random& random, const std::string& location,
                           const survey::HostCallers& callers) {
  // Of 100 users, 55 keep what they typed, 25 get the proper form, 15 upper case and 5 lower case.
  // callers.name_format must be set; the caller checks it.
  const std::uint64_t format = random.below(100);
  using survey::NameFormat;
  return callers.name_format(location, format < 55   ? NameFormat::kAsTyped
                                       : format < 80 ? NameFormat::kProper
                                       : format < 95 ? NameFormat::kUpper
                                                     : NameFormat::kLower);
}

// The telephone, where the host asks for one and the caller gives it, as the board keeps it.
void telephone(Random& random, const Town& town, const survey::HostCallers& callers,
               HostUser& user) {
  using Telephone = survey::HostCallers::Telephone;
  if (callers.telephone == Telephone::kNone) return;
  // The same odds pick those who give a number under kFew and those who withhold it under kMost.
  // Other settings make no draw here and go on to write one.
  if (callers.telephone == Telephone::kFew && !random.chance(250)) return;
  if (callers.telephone == Telephone::kMost && random.chance(250)) return;
  const std::string typed = telephone_text(random, town.area_code);
  // A few sysops turn the usual form off.
  user.telephone = callers.telephone_kept == nullptr
                       ? typed
                       : callers.telephone_kept(typed, !random.chance(200));
}

// What marvol will make of user: a caller it counts, one line 4 screens, or one it never counts.
void count_kind(const HostUser& user, const Options& options, GeneratedSummary::Kinds& kinds) {
  using Status = HostUser::Status;
  // A locked user counts twice, in locked and in callers or excluded, so locked must stay out of a
  // total. The other kinds counted here add up to the number of users.
  switch (user.status) {
    case Status::kActive:
    case Status::kLocked:
      if (user.status == Status::kLocked) ++kinds.locked;
      // A host without levels has nobody excluded, even though host_level() still draws a level
      // for its users.
      if (survey::host_of(options.host).has_levels && user.level == options.excluded) {
        ++kinds.excluded;
      } else {
        ++kinds.callers;
      }
      return;
    case Status::kDeleted:
      ++kinds.deleted;
      return;
    case Status::kInactive:
      ++kinds.inactive;
      return;
    case Status::kNetwork:
      ++kinds.network;
      return;
    case Status::kDisabled:
      ++kinds.disabled;
      return;
  }
}

}  // namespace

GeneratedSummary generate_host_users(const Options& options, const HostUserSink& sink) {
  Random random(options.seed);
  // Draws from the same random before the first user, so the number of towns and the area code
  // table influence the users too.
  const auto [towns, sizes] =
      plan_towns(options.users, options.towns, random, survey::region_table(options.area_codes));
  const std::uint32_t limit = figure_limit(options);
  const survey::HostCallers& callers = survey::host_of(options.host).callers;

  TownPicker picker(sizes);
  GeneratedSummary::Kinds kinds;
  HostUser user;
  for (std::uint64_t n = 1; n <= options.users; ++n) {
    const Town& town = towns[picker.next(random)];
    // Starts afresh, because fields such as the telephone, state and last call are set only for
    // some users and would otherwise carry over from the one before.
    user = HostUser{};
    user.number = n;
    user.alias = std::string(kHandles[random.below(std::size(kHandles))]) + std::to_string(n);
    // User 1 is the sysop: active, at the host's sysop level, and with no draw for either.
    user.status = n == 1 ? HostUser::Status::kActive : host_status(random, callers);
    user.level = n == 1 ? callers.sysop_level : host_level(random, options);
    if (callers.place_apart) {
      place_apart(random, town, user);
    } else {
      user.location = location_text(random, town.name, town.region);
      if (callers.name_format != nullptr) {
        user.location = name_formatted(random, user.location, callers);
      }
    }
    telephone(random, town, callers, user);
    host_figures(random, limit, user);
    // Users passed over here keep an unset last_call: they have never called.
    if (!random.chance(60)) {
      const std::int64_t days_ago = log_uniform(random, 3 * 365);
      // The last 1 keeps the call before now even with no days and no seconds drawn. Two days and
      // 3,600 seconds give now - 176,401.
      user.last_call = options.now - days_ago * kSecondsPerDay -
                       static_cast<std::int64_t>(random.below(kSecondsPerDay)) - 1;
      // An options.now close to zero could give a negative time; it is held at zero.
      user.last_call = std::max<std::int64_t>(*user.last_call, 0);
    }
    // user is reused on the next turn, so a sink must write or copy what it needs before it
    // returns.
    sink(user);
    count_kind(user, options, kinds);
  }

  // This counts deleted users too; write_enigma_file() takes them off afterwards, as it writes no
  // rows for them.
  GeneratedSummary summary = summary_of(options.users, sizes);
  summary.kinds = kinds;
  return summary;
}

// Only the callers are named even when zero. With 2700 callers, 30 locked and 90 deleted the text
// is "2700 callers marvol counts (30 locked out among them), 90 deleted".
std::string kinds_text(const GeneratedSummary::Kinds& kinds, const Options& options) {
  std::string text = std::to_string(kinds.callers) + " callers marvol counts";
  if (kinds.locked > 0) text += " (" + std::to_string(kinds.locked) + " locked out among them)";
  const auto add = [&text](std::uint64_t count, const std::string& what) {
    if (count > 0) text += ", " + std::to_string(count) + " " + what;
  };
  add(kinds.excluded, "at the excluded level " + std::to_string(options.excluded));
  add(kinds.deleted, "deleted");
  add(kinds.inactive, "inactive");
  add(kinds.network, "network accounts");
  add(kinds.disabled, "disabled");
  // Set apart by a semicolon because these users are not in the file; write_enigma_file() moves
  // its deleted count here, so they are not listed twice.
  if (kinds.not_written > 0) {
    text += "; " + std::to_string(kinds.not_written) +
            " deleted users not written, as the board deletes their rows";
  }
  return text;
}

}  // namespace marvol::tools
