#include "survey/survey.h"

#include <algorithm>
#include <array>
#include <span>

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

// Users are worked in batches: each batch is read in full first, then the index slots of its
// pairs and then their records are asked for from memory, all together, and only then are its
// users tallied one by one in order. A reading that failed is raised at its own turn, after the
// users before it are tallied and before any after it.
constexpr std::size_t kBatch = 64;

struct Pending {
  UserReading user;
  TallyFile::Key key{{}, {}};
};

}  // namespace

void run_survey(const std::string& users_directory, const std::string& excluded_value_text) {
  UsersFile users(users_directory);
  TallyFile tally(kTallyFileName);
  const std::uint64_t count = users.user_count();
  if (count > 0) {
    const double excluded = excluded_value(excluded_value_text);
    std::array<Pending, kBatch> batch;
    for (std::uint64_t first = 1; first <= count;) {
      const std::span<const char> records = users.records(
          first, static_cast<std::size_t>(std::min<std::uint64_t>(count - first + 1, kBatch)));
      std::size_t size = records.size() / kUserRecordLength;
      for (std::size_t i = 0; i < size; ++i) {
        Pending& pending = batch[i];
        pending.user = parse_user_record(records.data() + i * kUserRecordLength, excluded);
        if (pending.user.failure != UserFailure::kNone) {
          size = i + 1;  // nothing after a failure is looked at
          break;
        }
        if (!pending.user.counted) continue;
        pending.key = TallyFile::Key(pending.user.town, region_of(pending.user.area_code));
        tally.prefetch_slot(pending.key);
      }
      for (std::size_t i = 0; i < size; ++i) {
        if (batch[i].user.counted) tally.prefetch_record(batch[i].key);
      }
      for (std::size_t i = 0; i < size; ++i) {
        const UserReading& user = batch[i].user;
        if (user.failure != UserFailure::kNone) {
          throw Failure(user_failure_reason(user, users.path(), first + i));
        }
        if (!user.counted) continue;
        tally.add(batch[i].key, user.calls, user.downloads, user.uploads, user.messages);
      }
      first += size;
    }
  }
  tally.close();
  users.close();
}

}  // namespace marvol::survey
