#include "survey/survey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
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
  UserReading user;  // its town is left pointing into the users file, and not used
  std::array<char, kCityLength> town;
  TallyFile::Key key{{}, {}};  // its town points into town above
};

// One batch as read_batch() reads it.
struct BatchReading {
  const char* records;
  std::size_t size;  // records in the piece
  double excluded;
  const TallyFile* tally;
  Pending* pending;
  std::size_t read;  // readings made, a failed one included; nothing after a failure is looked at
};

// The only code that touches the users file, which the host may cut short meanwhile: it runs
// under the users file's guard and may be left at any record it touches, so what it has read of
// each record is stored before the next one is touched, and the town is copied out for the tally.
void read_batch(void* context) {
  BatchReading& batch = *static_cast<BatchReading*>(context);
  const char* const records = batch.records;
  const std::size_t size = batch.size;
  const double excluded = batch.excluded;
  const TallyFile& tally = *batch.tally;
  Pending* const pending = batch.pending;
  for (std::size_t i = 0; i < size; ++i) {
    const char* const record = records + i * kUserRecordLength;
    Pending& one = pending[i];
    one.user = parse_user_record(record, excluded);
    const bool failed = one.user.failure != UserFailure::kNone;
    if (!failed && one.user.counted) {
      one.key = TallyFile::Key(one.user.town, region_of(one.user.area_code));
      tally.prefetch_slot(one.key);
      std::memcpy(one.town.data(), record + kCityOffset, kCityLength);
      one.key.town = std::string_view(one.town.data(), one.key.town.size());
    }
    batch.read = i + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (failed) break;
  }
}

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
      BatchReading reading{
          records.data(), records.size() / kUserRecordLength, excluded, &tally, batch.data(), 0};
      const std::uint64_t lost = users.read_guarded(records, read_batch, &reading);
      // Users from a lost record on are not tallied: their bytes were gone, or zeros.
      const std::size_t size =
          lost == 0 ? reading.read : std::min(reading.read, static_cast<std::size_t>(lost - first));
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
      if (lost != 0) throw Failure(users.cut_short_reason(lost));
      first += size;
    }
  }
  tally.close();
  users.close();
}

}  // namespace marvol::survey
