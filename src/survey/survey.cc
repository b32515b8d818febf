#include "survey/survey.h"

#include <array>
#include <cstring>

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

std::string_view region_of(float area_code) {
  // An area code that matches no row gets the empty region, never an earlier user's.
  return find_region(area_code).value_or("");
}

// The tally key of a record that is still to come, for prefetching only: nothing of it is
// tallied, and a record the user reading will fail gives no key.
std::optional<std::uint32_t> key_hash_ahead(const char* record) {
  if (record == nullptr) return std::nullopt;
  const LeadingNumber telephone =
      read_leading_number(std::string_view(record + kTelephoneOffset, kTelephoneLength));
  const void* end = std::memchr(record + kCityOffset, 0, kCityLength);
  if (telephone.failure != nullptr || end == nullptr) return std::nullopt;
  const std::string_view town(
      record + kCityOffset,
      static_cast<std::size_t>(static_cast<const char*>(end) - (record + kCityOffset)));
  return TallyFile::key_hash(town, region_of(round_to_single(telephone.value)));
}

// A tally looks up a random record of the tally file, a trip to memory for each user; the
// index slot of a user some steps ahead and then its record are asked for early.
constexpr std::uint64_t kRecordAhead = 8;
constexpr std::uint64_t kSlotAhead = 16;

}  // namespace

void run_survey(const std::string& users_directory, const std::string& excluded_value_text) {
  UsersFile users(users_directory);
  TallyFile tally(kTallyFileName);
  const std::uint64_t count = users.user_count();
  if (count > 0) {
    const double excluded = excluded_value(excluded_value_text);
    std::array<std::optional<std::uint32_t>, kSlotAhead> ahead{};
    for (std::uint64_t n = 1; n <= count; ++n) {
      const UserReading user = users.read_user(n, excluded);
      auto& slot_hash = ahead[(n + kSlotAhead) % kSlotAhead];
      slot_hash = key_hash_ahead(users.peek(n + kSlotAhead));
      if (slot_hash) tally.prefetch_slot(*slot_hash);
      if (const auto& record_hash = ahead[(n + kRecordAhead) % kSlotAhead]) {
        tally.prefetch_record(*record_hash);
      }
      if (!user.counted) continue;
      tally.add(user.town, region_of(user.area_code), user.calls, user.downloads, user.uploads,
                user.messages);
    }
  }
  tally.close();
  users.close();
}

}  // namespace marvol::survey
