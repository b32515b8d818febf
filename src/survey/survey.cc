#include "survey/survey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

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

std::string_view region_of(const RegionTable& regions, float area_code) {
  // An area code that matches no row gets the empty region, never an earlier user's.
  return regions.find(area_code).value_or("");
}

// The users file is read and its records taken apart on a thread of their own, ahead of the
// tally, which works the users one by one in record order on the calling thread; they meet in a
// ring of chunks. Reading stops at a record that cannot be read, and its failure is raised when
// the tally reaches it, after every user before it is tallied and before any after it. Nothing
// of the tally is touched on the reading thread.
constexpr std::size_t kChunkUsers = 512;
constexpr std::size_t kRingChunks = 8;
// How many users ahead the tally asks for a user's index slot and then its record.
constexpr std::size_t kSlotAhead = 16;
constexpr std::size_t kRecordAhead = 8;

struct ReadUser {
  UserReading user;  // its town is left pointing into the users file, and not used
  std::array<char, kCityLength> town;
  TallyFile::Key key{{}, {}};  // its town points into town above
};

struct Chunk {
  std::array<ReadUser, kChunkUsers> users;
  std::uint64_t first = 0;              // the record number of users[0]
  std::size_t size = 0;                 // users read, a failed one included
  bool last = false;                    // no chunk follows
  std::exception_ptr error;             // raised after the users of the chunk are tallied
  std::atomic<std::uint64_t> ready{0};  // n + 1 once it holds chunk n
};

// One piece of a chunk as read_piece() reads it.
struct PieceReading {
  const char* records;
  std::size_t size;  // records in the piece
  double excluded;
  const RegionTable* regions;
  ReadUser* users;
  std::size_t read;  // readings made, a failed one included; nothing after a failure is looked at
};

// The only code that touches the users file, which the host may cut short meanwhile: it runs
// under the users file's guard and may be left at any record it touches, so what it has read of
// each record is stored before the next one is touched, and the town is copied out for the tally.
void read_piece(void* context) {
  PieceReading& piece = *static_cast<PieceReading*>(context);
  const char* const records = piece.records;
  const std::size_t size = piece.size;
  const double excluded = piece.excluded;
  const RegionTable& regions = *piece.regions;
  ReadUser* const users = piece.users;
  for (std::size_t i = 0; i < size; ++i) {
    const char* const record = records + i * kUserRecordLength;
    ReadUser& one = users[i];
    one.user = parse_user_record(record, excluded);
    const bool failed = one.user.failure != UserFailure::kNone;
    if (!failed && one.user.counted) {
      one.key = TallyFile::Key(one.user.town, region_of(regions, one.user.area_code));
      std::memcpy(one.town.data(), record + kCityOffset, kCityLength);
      one.key.town = std::string_view(one.town.data(), one.key.town.size());
    }
    piece.read = i + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (failed) break;
  }
}

// Chunk n holds records n * kChunkUsers + 1 on and is read by reader n % readers, each reader
// through its own opening of the users file, so that each has its own window.
class UserReader {
 public:
  UserReader(const std::string& users_directory, std::uint64_t count, double excluded,
             const RegionTable& regions)
      : count_(count), excluded_(excluded), regions_(regions) {
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t readers = cores >= 3 ? 2 : 1;
    for (std::size_t r = 0; r < readers; ++r) files_.emplace_back(users_directory);
    try {
      for (std::size_t r = 0; r < readers; ++r) {
        threads_.emplace_back([this, r, readers] { read_all(files_[r], r, readers); });
      }
    } catch (const std::system_error& error) {
      // A reader already started would wait for room in the ring for ever.
      stop();
      throw Failure(std::string("cannot start a thread to read the users file: ") + error.what());
    }
  }
  ~UserReader() { stop(); }
  UserReader(const UserReader&) = delete;
  UserReader& operator=(const UserReader&) = delete;

  // The next chunk in order; valid until done().
  const Chunk& next() {
    Chunk& chunk = ring_[taken_ % kRingChunks];
    for (std::uint64_t now = chunk.ready.load(); now != taken_ + 1; now = chunk.ready.load()) {
      chunk.ready.wait(now);
    }
    return chunk;
  }
  void done() {
    ++taken_;
    given_back_.fetch_add(1);
    given_back_.notify_all();
  }

 private:
  void stop() {
    stopping_.store(true);
    given_back_.fetch_add(kRingChunks);
    given_back_.notify_all();
    threads_.clear();  // joins them
  }

  void read_all(UsersFile& users, std::size_t reader, std::size_t readers) {
    for (std::uint64_t n = reader;; n += readers) {
      // Chunk n reuses the place of chunk n - kRingChunks, once that one is given back.
      for (std::uint64_t now = given_back_.load(); now + kRingChunks <= n;
           now = given_back_.load()) {
        given_back_.wait(now);
      }
      if (stopping_.load()) return;
      Chunk& chunk = ring_[n % kRingChunks];
      chunk.first = n * kChunkUsers + 1;
      chunk.size = 0;
      chunk.last = false;
      chunk.error = nullptr;
      if (chunk.first > count_) {
        chunk.last = true;
      } else {
        try {
          fill(users, chunk);
        } catch (...) {
          chunk.error = std::current_exception();
          chunk.last = true;
        }
        if (chunk.first + chunk.size > count_) chunk.last = true;
      }
      chunk.ready.store(n + 1);
      chunk.ready.notify_all();
      if (chunk.last) return;
    }
  }

  void fill(UsersFile& users, Chunk& chunk) {
    while (chunk.size < kChunkUsers) {
      const std::uint64_t record = chunk.first + chunk.size;
      if (record > count_) return;
      const std::span<const char> records =
          users.records(record, static_cast<std::size_t>(std::min<std::uint64_t>(
                                    count_ - record + 1, kChunkUsers - chunk.size)));
      PieceReading piece{records.data(), records.size() / kUserRecordLength, excluded_,
                         &regions_,      chunk.users.data() + chunk.size,    0};
      const std::uint64_t lost = users.read_guarded(records, read_piece, &piece);
      // Users from a lost record on are not tallied: their bytes were gone, or zeros.
      chunk.size +=
          lost == 0 ? piece.read : std::min(piece.read, static_cast<std::size_t>(lost - record));
      if (lost != 0) throw Failure(users.cut_short_reason(lost));
      if (chunk.size > 0 && chunk.users[chunk.size - 1].user.failure != UserFailure::kNone) {
        chunk.last = true;
        return;
      }
    }
  }

  const std::uint64_t count_;
  const double excluded_;
  const RegionTable& regions_;
  std::deque<UsersFile> files_;
  std::array<Chunk, kRingChunks> ring_;
  std::atomic<std::uint64_t> given_back_{0};  // chunks given back so far
  std::atomic<bool> stopping_{false};
  std::uint64_t taken_ = 0;            // the tally's side only: chunks done with
  std::vector<std::jthread> threads_;  // last: started when the rest is ready, joined first
};

// Returns the number of users counted.
std::uint64_t tally_users(const std::string& users_directory, UsersFile& users, TallyFile& tally,
                          double excluded, const RegionTable& regions) {
  std::uint64_t counted = 0;
  // On the heap: its ring of chunks is half a megabyte, more than a small stack holds.
  const auto owned_reader =
      std::make_unique<UserReader>(users_directory, users.user_count(), excluded, regions);
  UserReader& reader = *owned_reader;
  for (;;) {
    const Chunk& chunk = reader.next();
    for (std::size_t i = 0; i < chunk.size; ++i) {
      if (i + kSlotAhead < chunk.size && chunk.users[i + kSlotAhead].user.counted) {
        tally.prefetch_slot(chunk.users[i + kSlotAhead].key);
      }
      if (i + kRecordAhead < chunk.size && chunk.users[i + kRecordAhead].user.counted) {
        tally.prefetch_record(chunk.users[i + kRecordAhead].key);
      }
      const UserReading& user = chunk.users[i].user;
      if (user.failure != UserFailure::kNone) {
        throw Failure(user_failure_reason(user, users.path(), chunk.first + i));
      }
      if (!user.counted) continue;
      ++counted;
      tally.add(chunk.users[i].key, user.calls, user.downloads, user.uploads, user.messages);
    }
    if (chunk.error) std::rethrow_exception(chunk.error);
    if (chunk.last) return counted;
    reader.done();
  }
}

}  // namespace

SurveySummary run_survey(const std::string& users_directory, const std::string& excluded_value_text,
                         const RegionTable& regions) {
  UsersFile users(users_directory);
  TallyFile tally(kTallyFileName);
  SurveySummary summary;
  summary.users_path = users.path();
  summary.users_file_found = users.found();
  summary.users_read = users.user_count();
  if (users.user_count() > 0) {
    summary.users_counted =
        tally_users(users_directory, users, tally, excluded_value(excluded_value_text), regions);
  }
  summary.towns = tally.record_count();
  tally.close();
  users.close();
  return summary;
}

}  // namespace marvol::survey
