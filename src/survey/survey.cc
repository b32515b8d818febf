#include "survey/survey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/word_wait.h"
#include "survey/region_table.h"
#include "survey/tally_file.h"
#include "survey/user_record.h"
#include "survey/users_file.h"

namespace marvol::survey {
namespace {

std::string_view region_of(const RegionTable& regions, float area_code) {
  // An area code that matches no row gets the empty region, never an earlier user's.
  return regions.find(area_code).value_or("");
}

// The users file is read and its records taken apart on reading threads, ahead of the tally,
// which works the users one by one in record order on the calling thread; they meet in a ring
// of chunks. A reader takes the next chunk in record order that no reader has taken, reads its
// records with positional reads into a buffer of its own, takes them apart and finds each
// counted user's place in the tally's shared index, into the chunk's place in the ring. Reading
// a chunk stops at a read that fails, and its failure is raised when the tally reaches it, after
// every user handed on before it is tallied. No record's contents stop the run: what cannot be
// taken as it stands is noted, for a warning in record order from the tally. The tally itself
// is touched only on the calling thread. Between two chunks is where the tally may stop; a
// stop asked from outside reaches the readers at their next read.
constexpr std::size_t kChunkUsers = 2048;
constexpr std::size_t kReadUsers = 64;  // 64 KiB a read
constexpr std::size_t kRingChunksPerReader = 2;
// How many users ahead the tally asks for a user's place tally, and a reader for the index slot
// and then the bytes of a user's place.
constexpr std::size_t kPrefetchAhead = 8;
constexpr std::size_t kSlotAhead = 16;
constexpr std::size_t kPlaceAhead = 8;

// A reader's own memory: the records of one read, the keys of the counted users among them and
// where those users stand.
struct Workspace {
  std::vector<char> records = std::vector<char>(kReadUsers * kUserRecordLength);
  std::array<PlaceKey, kReadUsers> keys;
  std::array<std::uint16_t, kReadUsers> counted;
};

// What the tally needs of a user, its place found by the reader.
struct ReadUser {
  std::uint32_t place;
  std::int16_t calls;
  bool counted;
  std::uint8_t notes;  // kTelephoneNote, kCityNote
  std::int32_t downloads;
  std::int32_t uploads;
  std::int32_t messages;
};
constexpr std::uint8_t kTelephoneNote = 1;
constexpr std::uint8_t kCityNote = 2;

// A place in the ring. Each hand-over wakes at most the one thread waiting for it: the tally
// waits on filled, the reader of the chunk that comes next in this place on turn. Chunk numbers
// are kept there modulo 2^32 (32-bit words are what the system waits on directly, through
// platform::wait_while()).
struct Chunk {
  std::unique_ptr<ReadUser[]> users = std::make_unique<ReadUser[]>(kChunkUsers);
  std::uint64_t first = 0;   // the record number of users[0]
  std::size_t size = 0;      // users read
  bool last = false;         // no chunk follows
  std::exception_ptr error;  // raised after the users of the chunk are tallied
  // The leading-number reasons of the first telephone fields of the chunk that could not be
  // taken. Only they can be among the warnings shown: a later one has as many before it.
  std::array<const char*, RecordWarnings::kShown> telephone_failures{};
  std::atomic<std::uint32_t> filled{0};  // n + 1 once it holds chunk n
  std::atomic<std::uint32_t> turn{0};    // n: chunk n may be read into it
};

class UserReader {
 public:
  UserReader(const UsersFile& users, TallyFile& tally, double excluded, const RegionTable& regions,
             std::size_t most_readers)
      : users_(users),
        tally_(tally),
        count_(users.user_count()),
        excluded_(excluded),
        regions_(regions),
        readers_(readers_for(most_readers, count_)),
        ring_size_(std::max<std::size_t>(readers_, 1) * kRingChunksPerReader),
        ring_(std::make_unique<Chunk[]>(ring_size_)) {
    for (std::size_t i = 0; i < ring_size_; ++i) ring_[i].turn.store(static_cast<std::uint32_t>(i));
    workspaces_.reserve(readers_);
    for (std::size_t r = 0; r < readers_; ++r) workspaces_.push_back(std::make_unique<Workspace>());
    threads_.reserve(readers_);
    for (std::size_t r = 0; r < readers_; ++r) {
      try {
        threads_.emplace_back([this, r] { read_all(*workspaces_[r]); });
      } catch (const std::system_error&) {
        break;  // the survey goes on with the readers already started, or on this thread
      }
    }
    if (threads_.empty() && workspaces_.empty())
      workspaces_.push_back(std::make_unique<Workspace>());
  }
  ~UserReader() { stop(); }
  UserReader(const UserReader&) = delete;
  UserReader& operator=(const UserReader&) = delete;

  // The next chunk in record order; valid until done().
  const Chunk& next() {
    Chunk& chunk = ring_[taken_ % ring_size_];
    if (threads_.empty()) {
      fill(chunk, taken_, *workspaces_[0]);
      return chunk;
    }
    const auto expected = static_cast<std::uint32_t>(taken_ + 1);
    for (std::uint32_t now = chunk.filled.load(); now != expected; now = chunk.filled.load()) {
      platform::wait_while(chunk.filled, now);
    }
    return chunk;
  }
  void done() {
    Chunk& chunk = ring_[taken_ % ring_size_];
    chunk.turn.store(static_cast<std::uint32_t>(taken_ + ring_size_));
    platform::wake_all(chunk.turn);
    ++taken_;
  }

 private:
  // No more readers than chunks: a small file is not worth a thread per core.
  static std::size_t readers_for(std::size_t most, std::uint64_t users) {
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(most, (users + kChunkUsers - 1) / kChunkUsers));
  }

  void stop() {
    stopping_.store(true);
    for (std::size_t i = 0; i < ring_size_; ++i) {
      ring_[i].turn.fetch_add(1);  // wakes a reader waiting for its turn, to see the stop
      platform::wake_all(ring_[i].turn);
    }
    threads_.clear();  // joins them
  }

  void read_all(Workspace& workspace) {
    for (;;) {
      const std::uint64_t n = claimed_.fetch_add(1);
      if (n * kChunkUsers >= count_) return;  // past the last record
      // Chunk n takes the place of chunk n - ring_size_, once the tally is done with that.
      Chunk& chunk = ring_[n % ring_size_];
      const auto turn = static_cast<std::uint32_t>(n);
      for (std::uint32_t now = chunk.turn.load(); now != turn; now = chunk.turn.load()) {
        if (stopping_.load()) return;
        platform::wait_while(chunk.turn, now);
      }
      if (stopping_.load()) return;
      fill(chunk, n, workspace);
      chunk.filled.store(static_cast<std::uint32_t>(n + 1));
      platform::wake_all(chunk.filled);
    }
  }

  void fill(Chunk& chunk, std::uint64_t n, Workspace& workspace) const {
    chunk.first = n * kChunkUsers + 1;
    chunk.size = 0;
    chunk.last = false;
    chunk.error = nullptr;
    std::size_t telephone_failures = 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkUsers, count_ - chunk.first + 1));
    if (chunk.first + wanted > count_) chunk.last = true;
    try {
      for (std::size_t done = 0; done < wanted; done += kReadUsers) {
        const std::size_t asked = std::min(kReadUsers, wanted - done);
        const std::size_t got = users_.read(chunk.first + done, asked, workspace.records.data());
        ReadUser* const users = chunk.users.get() + done;
        // The records taken apart, the keys of the counted users kept.
        std::size_t counted = 0;
        for (std::size_t i = 0; i < got; ++i) {
          const UserReading user =
              read_user_record(workspace.records.data() + i * kUserRecordLength, excluded_);
          users[i].counted = user.counted;
          if (!user.counted) continue;
          std::uint8_t notes = 0;
          if (user.has_notes()) [[unlikely]] {
            if (user.telephone_failure != nullptr) {
              notes |= kTelephoneNote;
              if (telephone_failures < chunk.telephone_failures.size()) {
                chunk.telephone_failures[telephone_failures++] = user.telephone_failure;
              }
            }
            if (user.city_without_end) notes |= kCityNote;
          }
          workspace.keys[counted] = PlaceKey(user.town, region_of(regions_, user.area_code));
          users[i] =
              ReadUser{0, user.calls, true, notes, user.downloads, user.uploads, user.messages};
          workspace.counted[counted++] = static_cast<std::uint16_t>(i);
        }
        // Then their places, asking memory early for those of users ahead: each is a wait.
        PlaceIndex& places = tally_.places();
        for (std::size_t k = 0; k < counted; ++k) {
          if (k + kSlotAhead < counted) places.prefetch_slot(workspace.keys[k + kSlotAhead]);
          if (k + kPlaceAhead < counted) places.prefetch_place(workspace.keys[k + kPlaceAhead]);
          users[workspace.counted[k]].place = places.id_of(workspace.keys[k]);
        }
        // Only users whose places are all found are handed on.
        chunk.size = done + got;
        // The file was cut short under the run: the users from the first record gone are not
        // tallied.
        if (got < asked) throw Failure(users_.cut_short_reason(chunk.first + done + got));
      }
    } catch (...) {
      chunk.error = std::current_exception();
      chunk.last = true;
    }
  }

  const UsersFile& users_;
  TallyFile& tally_;  // only its places() are used here
  const std::uint64_t count_;
  const double excluded_;
  const RegionTable& regions_;
  const std::size_t readers_;
  const std::size_t ring_size_;
  std::unique_ptr<Chunk[]> ring_;
  std::vector<std::unique_ptr<Workspace>> workspaces_;  // one for each reader
  std::atomic<std::uint64_t> claimed_{0};               // chunks taken by the readers so far
  std::atomic<bool> stopping_{false};
  std::uint64_t taken_ = 0;            // the tally's side only: chunks done with
  std::vector<std::jthread> threads_;  // last: started when the rest is ready, joined first
};

// What the tally of the users gave, besides the tally itself.
struct TallyOutcome {
  std::uint64_t counted = 0;
  std::uint64_t left_out = 0;
  RecordWarnings warnings;
};

// The warnings for the notes of the read user of record n; telephone_notes counts the telephone
// notes of its chunk so far, which find their reasons in the chunk.
void warn_of_notes(const ReadUser& user, const Chunk& chunk, std::size_t& telephone_notes,
                   const std::string& path, std::uint64_t n, RecordWarnings& warnings) {
  if (user.notes & kTelephoneNote) {
    const std::size_t k = telephone_notes++;
    warnings.add([&] { return telephone_warning(chunk.telephone_failures[k], path, n); });
  }
  if (user.notes & kCityNote) warnings.add([&] { return city_warning(path, n); });
}

TallyOutcome tally_users(const UsersFile& users, TallyFile& tally, double excluded,
                         const RegionTable& regions, std::size_t readers) {
  TallyOutcome outcome;
  UserReader reader(users, tally, excluded, regions, readers);
  for (;;) {
    const Chunk& chunk = reader.next();
    const ReadUser* const read = chunk.users.get();
    std::size_t telephone_notes = 0;
    for (std::size_t i = 0; i < chunk.size; ++i) {
      if (i + kPrefetchAhead < chunk.size && read[i + kPrefetchAhead].counted) {
        tally.prefetch(read[i + kPrefetchAhead].place);
      }
      const ReadUser& user = read[i];
      if (!user.counted) continue;
      if (user.notes != 0) [[unlikely]] {
        warn_of_notes(user, chunk, telephone_notes, users.path(), chunk.first + i,
                      outcome.warnings);
      }
      if (tally.add_to_place(user.place, user.calls, user.downloads, user.uploads, user.messages))
          [[likely]] {
        ++outcome.counted;
        continue;
      }
      ++outcome.left_out;
      outcome.warnings.add([&] {
        return record_reason(users.path(), chunk.first + i) + "left out of the tally: " +
               tally.left_out_reason(user.place, user.calls, user.downloads, user.uploads,
                                     user.messages);
      });
    }
    if (chunk.error) std::rethrow_exception(chunk.error);
    if (chunk.last) return outcome;
    reader.done();
  }
}

}  // namespace

SurveySummary run_survey(const SurveyInputs& inputs) {
  const UsersFile users(inputs.users_directory);
  // The host's file is only ever read: one that is a work file, reached through a link, would be
  // emptied.
  if (users.found()) {
    std::vector<std::string> work_files{kTallyFileName};
    work_files.insert(work_files.end(), inputs.other_work_files.begin(),
                      inputs.other_work_files.end());
    for (const std::string& work_file : work_files) {
      if (platform::same_file(users.path(), work_file)) {
        throw Failure(users.path() + ": is the work file " + work_file +
                      " (through a link); the users file is only read, and the run would empty it");
      }
    }
  }
  TallyFile tally(kTallyFileName, users.user_count(), inputs.count_width);
  SurveySummary summary;
  summary.users_path = users.path();
  summary.users_file_found = users.found();
  summary.users_read = users.user_count();
  if (users.user_count() > 0) {
    if (!inputs.excluded_value_failure.empty()) throw Failure(inputs.excluded_value_failure);
    TallyOutcome outcome = tally_users(users, tally, inputs.excluded_value,
                                       region_table(inputs.area_codes), inputs.readers);
    summary.users_counted = outcome.counted;
    summary.users_left_out = outcome.left_out;
    summary.record_warnings = std::move(outcome.warnings);
  }
  summary.towns = tally.record_count();
  tally.close();
  return summary;
}

}  // namespace marvol::survey
