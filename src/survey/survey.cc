#include "survey/survey.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/processor_hints.h"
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
// records with one positional read into a buffer of its own, and takes them apart into the
// chunk's place in the ring. Reading a chunk stops at a record that cannot be read, and its
// failure is raised when the tally reaches it, after every user before it is tallied and
// before any after it. Nothing of the tally is touched on a reading thread.
constexpr std::size_t kChunkUsers = 512;
constexpr std::size_t kReadUsers = 64;  // 64 KiB a read
constexpr std::size_t kRingChunksPerReader = 2;
// How long the tally looks for the next chunk before it sleeps until it comes: a chunk is
// usually there within microseconds, and waking a sleeping thread costs more.
constexpr int kSpinsBeforeSleep = 1000;
// How many users ahead the tally asks for a user's place tally.
constexpr std::size_t kPrefetchAhead = 8;

// What the tally needs of a user, its place found by the reader.
struct ReadUser {
  std::uint32_t place;
  std::int16_t calls;
  bool counted;
  std::int32_t downloads;
  std::int32_t uploads;
  std::int32_t messages;
};

// A place in the ring. Each hand-over wakes at most the one thread waiting for it: the tally
// waits on filled, the reader of the chunk that comes next in this place on turn. Chunk numbers
// are kept there modulo 2^32 (32-bit words are what the system waits on directly).
struct Chunk {
  std::unique_ptr<ReadUser[]> users = std::make_unique<ReadUser[]>(kChunkUsers);
  std::uint64_t first = 0;   // the record number of users[0]
  std::size_t size = 0;      // users read, a failed one included
  bool last = false;         // no chunk follows
  std::exception_ptr error;  // raised after the users of the chunk are tallied
  // The last user read, when it cannot be tallied: its reading failed, or its town and region
  // are texts no tally record can hold.
  bool ends_in_fault = false;
  UserReading fault;  // its town is left pointing into a reader's buffer, and not used
  PlaceKey fault_key;
  std::atomic<std::uint32_t> filled{0};  // n + 1 once it holds chunk n
  std::atomic<std::uint32_t> turn{0};    // n: chunk n may be read into it
};

class UserReader {
 public:
  UserReader(const UsersFile& users, TallyFile& tally, double excluded, const RegionTable& regions,
             std::size_t readers)
      : users_(users),
        tally_(tally),
        count_(users.user_count()),
        excluded_(excluded),
        regions_(regions),
        ring_size_(std::max<std::size_t>(readers, 1) * kRingChunksPerReader),
        ring_(std::make_unique<Chunk[]>(ring_size_)) {
    for (std::size_t i = 0; i < ring_size_; ++i) ring_[i].turn.store(static_cast<std::uint32_t>(i));
    buffers_.reserve(readers);
    for (std::size_t r = 0; r < readers; ++r) buffers_.emplace_back(kReadUsers * kUserRecordLength);
    threads_.reserve(readers);
    for (std::size_t r = 0; r < readers; ++r) {
      try {
        threads_.emplace_back([this, r] { read_all(buffers_[r]); });
      } catch (const std::system_error&) {
        break;  // the survey goes on with the readers already started, or on this thread
      }
    }
    if (threads_.empty()) buffers_.resize(1, std::vector<char>(kReadUsers * kUserRecordLength));
  }
  ~UserReader() { stop(); }
  UserReader(const UserReader&) = delete;
  UserReader& operator=(const UserReader&) = delete;

  // The next chunk in record order; valid until done().
  const Chunk& next() {
    Chunk& chunk = ring_[taken_ % ring_size_];
    if (threads_.empty()) {
      fill(chunk, taken_, buffers_[0]);
      return chunk;
    }
    const auto expected = static_cast<std::uint32_t>(taken_ + 1);
    for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
      if (chunk.filled.load(std::memory_order_acquire) == expected) return chunk;
      platform::spin_pause();
    }
    for (std::uint32_t now = chunk.filled.load(); now != expected; now = chunk.filled.load()) {
      chunk.filled.wait(now);
    }
    return chunk;
  }
  void done() {
    Chunk& chunk = ring_[taken_ % ring_size_];
    chunk.turn.store(static_cast<std::uint32_t>(taken_ + ring_size_));
    chunk.turn.notify_all();
    ++taken_;
  }

 private:
  void stop() {
    stopping_.store(true);
    for (std::size_t i = 0; i < ring_size_; ++i) {
      ring_[i].turn.fetch_add(1);  // wakes a reader waiting for its turn, to see the stop
      ring_[i].turn.notify_all();
    }
    threads_.clear();  // joins them
  }

  void read_all(std::vector<char>& buffer) {
    for (;;) {
      const std::uint64_t n = claimed_.fetch_add(1);
      if (n * kChunkUsers >= count_) return;  // past the last record
      // Chunk n takes the place of chunk n - ring_size_, once the tally is done with that.
      Chunk& chunk = ring_[n % ring_size_];
      const auto turn = static_cast<std::uint32_t>(n);
      for (std::uint32_t now = chunk.turn.load(); now != turn; now = chunk.turn.load()) {
        if (stopping_.load()) return;
        chunk.turn.wait(now);
      }
      if (stopping_.load()) return;
      fill(chunk, n, buffer);
      chunk.filled.store(static_cast<std::uint32_t>(n + 1));
      chunk.filled.notify_all();
    }
  }

  void fill(Chunk& chunk, std::uint64_t n, std::vector<char>& buffer) const {
    chunk.first = n * kChunkUsers + 1;
    chunk.size = 0;
    chunk.last = false;
    chunk.error = nullptr;
    chunk.ends_in_fault = false;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkUsers, count_ - chunk.first + 1));
    if (chunk.first + wanted > count_) chunk.last = true;
    try {
      for (std::size_t done = 0; done < wanted; done += kReadUsers) {
        const std::size_t asked = std::min(kReadUsers, wanted - done);
        const std::size_t got = users_.read(chunk.first + done, asked, buffer.data());
        for (std::size_t i = 0; i < got; ++i) {
          const UserReading user =
              read_user_record(buffer.data() + i * kUserRecordLength, excluded_);
          chunk.size = done + i + 1;
          ReadUser& one = chunk.users[done + i];
          one.counted = user.counted;
          if (user.failure == UserFailure::kNone && !user.counted) continue;
          const PlaceKey key = user.failure == UserFailure::kNone
                                   ? PlaceKey(user.town, region_of(regions_, user.area_code))
                                   : PlaceKey();
          if (user.failure != UserFailure::kNone || key.fault != PlaceKey::Fault::kNone) {
            chunk.ends_in_fault = true;
            chunk.fault = user;
            chunk.fault_key = key;
            chunk.last = true;
            return;
          }
          one = ReadUser{tally_.place_of(key), user.calls,   true,
                         user.downloads,       user.uploads, user.messages};
        }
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
  TallyFile& tally_;  // only its place_of() is used here
  const std::uint64_t count_;
  const double excluded_;
  const RegionTable& regions_;
  const std::size_t ring_size_;
  std::unique_ptr<Chunk[]> ring_;
  std::vector<std::vector<char>> buffers_;  // one for each reader
  std::atomic<std::uint64_t> claimed_{0};   // chunks taken by the readers so far
  std::atomic<bool> stopping_{false};
  std::uint64_t taken_ = 0;            // the tally's side only: chunks done with
  std::vector<std::jthread> threads_;  // last: started when the rest is ready, joined first
};

// Returns the number of users counted.
std::uint64_t tally_users(const UsersFile& users, TallyFile& tally, double excluded,
                          const RegionTable& regions, std::size_t readers) {
  std::uint64_t counted = 0;
  UserReader reader(users, tally, excluded, regions, readers);
  for (;;) {
    const Chunk& chunk = reader.next();
    const ReadUser* const read = chunk.users.get();
    const std::size_t tallied = chunk.ends_in_fault ? chunk.size - 1 : chunk.size;
    for (std::size_t i = 0; i < tallied; ++i) {
      if (i + kPrefetchAhead < tallied && read[i + kPrefetchAhead].counted) {
        tally.prefetch(read[i + kPrefetchAhead].place);
      }
      const ReadUser& user = read[i];
      if (!user.counted) continue;
      ++counted;
      tally.add_to_place(user.place, user.calls, user.downloads, user.uploads, user.messages);
    }
    if (chunk.ends_in_fault) {
      const UserReading& user = chunk.fault;
      if (user.failure != UserFailure::kNone) {
        throw Failure(user_failure_reason(user, users.path(), chunk.first + chunk.size - 1));
      }
      // Fails with the reason for the texts.
      tally.add(chunk.fault_key, user.calls, user.downloads, user.uploads, user.messages);
    }
    if (chunk.error) std::rethrow_exception(chunk.error);
    if (chunk.last) return counted;
    reader.done();
  }
}

}  // namespace

SurveySummary run_survey(const SurveyInputs& inputs) {
  const UsersFile users(inputs.users_directory);
  TallyFile tally(kTallyFileName);
  SurveySummary summary;
  summary.users_path = users.path();
  summary.users_file_found = users.found();
  summary.users_read = users.user_count();
  if (users.user_count() > 0) {
    if (!inputs.excluded_value_failure.empty()) throw Failure(inputs.excluded_value_failure);
    summary.users_counted = tally_users(users, tally, inputs.excluded_value,
                                        region_table(inputs.area_codes), inputs.readers);
  }
  summary.towns = tally.record_count();
  tally.close();
  return summary;
}

}  // namespace marvol::survey
