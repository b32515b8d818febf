#include "tally/place_tallies.h"

#include <limits>

#include "platform/failure.h"
#include "platform/processor_hints.h"

namespace marvol::survey {
namespace {

// "calls count 32760 + 8 leaves LIMITS", the stored count and the figure exact.
std::string count_reason(const char* count, std::int64_t stored, std::int64_t figure,
                         std::string_view limits) {
  const std::uint64_t magnitude = figure < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(figure)
                                             : static_cast<std::uint64_t>(figure);
  return std::string(count) + " count " + std::to_string(stored) + (figure < 0 ? " - " : " + ") +
         std::to_string(magnitude) + " leaves " + std::string(limits);
}

// a + b into sum, unless it leaves the 64-bit range.
bool add_within_64_bits(std::int64_t a, std::int64_t b, std::int64_t& sum) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  if (b > 0 ? a > kMost - b : a < kLeast - b) return false;
  sum = a + b;
  return true;
}

constexpr const char* kWideLimits = "the 64 bits of a wide count, for the town or all towns";

constexpr const char* kCountNames[5] = {"users", "calls", "downloads", "uploads", "messages"};

// The place's texts as the bulletin shows them: "Oakdale, NC", or the town alone.
std::string place_text(const PlaceKey::Bytes& bytes) {
  const auto text = [&](std::size_t at) { return std::string(bytes.data() + at); };
  const std::string region = text(PlaceKey::kTownBytes);
  return region.empty() ? text(0) : text(0) + ", " + region;
}

}  // namespace

static_assert(kCountRange.lowest >= std::numeric_limits<std::int16_t>::min() &&
                  kCountRange.highest <= std::numeric_limits<std::int16_t>::max(),
              "a count in range fits the 16 bits a place's tally keeps it in");

PlaceTallies::PlaceTallies(CountWidth width, FirstUsers first_users)
    : wide_(width == CountWidth::kWide), keeps_first_users_(first_users == FirstUsers::kKept) {
  // The first blocks now, one after the other: the memory of one part's places then lies
  // together, apart from the other parts', whose threads would otherwise wait on each other's
  // page faults in the same page tables.
  if (wide_) {
    wide_tallies_.grow_to_hold(0);
  } else {
    tallies_.grow_to_hold(0);
  }
  record_places_.grow_to_hold(0);
  if (keeps_first_users_) first_users_.grow_to_hold(0);
}

void PlaceTallies::prefetch(std::uint32_t place) const {
  if (wide_) {
    if (place < wide_tallies_.size()) platform::prefetch_for_write(&wide_tallies_[place]);
  } else if (place < tallies_.size()) {
    platform::prefetch_for_write(&tallies_[place]);
  }
}

void PlaceTallies::prefetch_record(std::uint32_t place) const {
  const char* const bytes = places_.bytes(place).data();
  platform::prefetch_for_read(bytes);
  platform::prefetch_for_read(bytes + sizeof(PlaceKey::Bytes) - 1);
  if (wide_) {
    platform::prefetch_for_read(&wide_tallies_[place]);
  } else {
    platform::prefetch_for_read(&tallies_[place]);
  }
}

void PlaceTallies::note_record(std::uint32_t place, std::uint64_t record) {
  const auto i = static_cast<std::uint32_t>(record_count_);  // add() made room for it
  record_places_[i] = place;
  if (keeps_first_users_) first_users_[i] = static_cast<std::uint32_t>(record);
  ++record_count_;
}

bool PlaceTallies::add_wide(std::uint32_t place, const std::int64_t (&figures)[5]) {
  WidePlaceTally& tally = wide_tallies_[place];
  std::int64_t sums[5];
  std::int64_t totals[5];
  for (int i = 0; i < 5; ++i) {
    // Every town's sums and those of all towns together stay exact in 64 bits, so that the
    // exports' totals are exact too.
    if (!add_within_64_bits(tally.counts[i], figures[i], sums[i]) ||
        !add_within_64_bits(wide_totals_[i], figures[i], totals[i])) {
      return false;
    }
  }
  for (int i = 0; i < 5; ++i) {
    tally.counts[i] = sums[i];
    wide_totals_[i] = totals[i];
  }
  return true;
}

void PlaceTallies::start_tallies_to(std::uint32_t place) {
  // Written before they are read: reading a page of fresh memory first maps the system's page of
  // zeros, and writing it then makes the system take that away from every core the survey runs
  // on, each a wait. Places are numbered in turn, so only the new ones are written.
  if (place < started_) return;
  if (wide_) {
    wide_tallies_.grow_to_hold(place);
    for (; started_ <= place; ++started_) wide_tallies_[started_] = WidePlaceTally{};
  } else {
    tallies_.grow_to_hold(place);
    for (; started_ <= place; ++started_) tallies_[started_] = PlaceTally{};
  }
}

bool PlaceTallies::add(std::uint32_t place, const UserFigures& user, std::uint64_t record) {
  const std::int64_t figures[5] = {1, user.calls, user.downloads, user.uploads, user.messages};
  if (keeps_first_users_ && record > std::numeric_limits<std::uint32_t>::max()) [[unlikely]] {
    throw Failure("a tally in parts numbers at most 4294967295 users");
  }
  // Room for the place's counts and for a new record first, so that a failure to have memory
  // changes nothing.
  start_tallies_to(place);
  const bool first_user = (wide_ ? wide_tallies_[place].counts[0] : tallies_[place].counts[0]) == 0;
  if (first_user) {
    record_places_.grow_to_hold(static_cast<std::uint32_t>(record_count_));
    if (keeps_first_users_) first_users_.grow_to_hold(static_cast<std::uint32_t>(record_count_));
  }
  if (wide_) {
    if (!add_wide(place, figures)) return false;
  } else {
    PlaceTally& tally = tallies_[place];
    std::int64_t sums[5];
    bool all_fit = true;
    for (int i = 0; i < 5; ++i) {
      sums[i] = tally.counts[i] + figures[i];
      all_fit &= kCountRange.holds(sums[i]);
    }
    if (!all_fit) return false;
    for (int i = 0; i < 5; ++i) tally.counts[i] = static_cast<std::int16_t>(sums[i]);
  }
  if (first_user) note_record(place, record);
  return true;
}

std::string PlaceTallies::left_out_reason(std::uint32_t place, const UserFigures& user) const {
  const std::int64_t figures[5] = {1, user.calls, user.downloads, user.uploads, user.messages};
  const std::string range =
      std::to_string(kCountRange.lowest) + ".." + std::to_string(kCountRange.highest);
  for (int i = 0; i < 5; ++i) {
    std::int64_t stored = 0;
    bool fits = false;
    if (wide_) {
      if (place < wide_tallies_.size()) stored = wide_tallies_[place].counts[i];
      std::int64_t sum = 0;
      fits = add_within_64_bits(stored, figures[i], sum) &&
             add_within_64_bits(wide_totals_[i], figures[i], sum);
    } else {
      if (place < tallies_.size()) stored = tallies_[place].counts[i];
      fits = kCountRange.holds(stored + figures[i]);
    }
    if (fits) continue;
    return count_reason(kCountNames[i], stored, figures[i], wide_ ? kWideLimits : range) + " for " +
           place_text(places_.bytes(place));
  }
  return "all counts fit";
}

void PlaceTallies::write_counts(std::uint32_t place, char* record) const {
  if (wide_) {
    write_wide_counts(record, wide_tallies_[place].counts);
    return;
  }
  constexpr std::size_t kCountOffsets[5] = {kUsersOffset, kCallsOffset, kDownloadsOffset,
                                            kUploadsOffset, kMessagesOffset};
  for (std::size_t c = 0; c < 5; ++c) {
    write_int16_le(record + kCountOffsets[c], tallies_[place].counts[c]);
  }
}

}  // namespace marvol::survey
