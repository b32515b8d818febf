#include "survey/survey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/large_buffer.h"
#include "platform/thread.h"
#include "platform/word_wait.h"
#include "survey/region_table.h"
#include "survey/tally_file.h"
#include "survey/user_record.h"
#include "survey/user_source.h"

namespace marvol::survey {
namespace {

std::string_view region_of(const RegionTable& regions, float area_code) {
  // An area code that matches no row gets the empty region, never an earlier user's.
  return regions.find(area_code).value_or("");
}

// The users file is read and its users taken apart on reading threads, ahead of the tally,
// which works the users one by one in record order on the calling thread; they meet in a ring
// of chunks. A reader takes the next chunk in record order that no reader has taken, reads its
// records with positional reads into a buffer of its own, takes them apart and finds each
// counted user's place in the tally's shared index, into the chunk's place in the ring. Reading
// a chunk stops at a read that fails, or at a line or record of another host that cannot be
// read, and its failure is raised when the tally reaches it, after every user handed on before
// it is tallied. No native record's contents stop the run: what cannot be taken as it stands is
// noted, for a warning in record order from the tally. The tally itself
// is touched only on the calling thread. Between two chunks is where the tally may stop; a
// stop asked from outside reaches the readers at their next read.
constexpr std::size_t kChunkUsers = 2048;
constexpr std::size_t kReadUsers = 64;  // 64 KiB a read
constexpr std::size_t kRingChunksPerReader = 2;
// A reader's stack: reading, taking apart and placing users, or a failure thrown, take a few KiB
// (a sanitizer's frames some times that); the system's default would be 8 MiB of address space
// for each reader.
constexpr std::size_t kReaderStackBytes = 256 * 1024;
// How many users ahead the tally asks for a user's place tally, and a reader for the index slot
// and then the bytes of a user's place.
constexpr std::size_t kPrefetchAhead = 8;
constexpr std::size_t kSlotAhead = 16;
constexpr std::size_t kPlaceAhead = 8;

// A reader's own memory: the bytes and users of one read, the keys of the counted users among
// them and where those users stand.
// Its buffers, and the ring's, are taken from the system directly, so that they go back to it
// when a survey short of memory stops its readers.
struct Workspace {
  explicit Workspace(const UserSource& source)
      : space(std::max<std::size_t>(source.space_for(kReadUsers), 1)) {}
  platform::LargeBuffer space;
  std::array<SourceUser, kReadUsers> users;
  std::array<PlaceKey, kReadUsers> keys;
  std::array<std::uint16_t, kReadUsers> counted;
};

// What the tally needs of a user, its place found by the reader.
struct ReadUser {
  std::uint32_t place;
  std::int32_t calls;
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
  platform::LargeBuffer buffer{kChunkUsers * sizeof(ReadUser)};
  ReadUser* const users = new (buffer.data()) ReadUser[kChunkUsers];
  std::uint64_t first = 0;       // the record number of users[0]
  std::size_t size = 0;          // users read
  std::uint64_t not_recent = 0;  // of them, those whose last call is too old for --since
  bool last = false;             // no chunk follows
  std::exception_ptr error;      // raised after the users of the chunk are tallied
  // The leading-number reasons of the first telephone fields of the chunk that could not be
  // taken. Only they can be among the warnings shown: a later one has as many before it.
  std::array<const char*, RecordWarnings::kShown> telephone_failures{};
  std::atomic<std::uint32_t> filled{0};  // n + 1 once it holds chunk n
  std::atomic<std::uint32_t> turn{0};    // n: chunk n may be read into it
};

class UserReader {
 public:
  UserReader(const UserSource& users, TallyFile& tally, const ReadingRules& rules,
             const RegionTable& regions, std::size_t most_readers)
      : users_(users), tally_(tally), count_(users.user_count()), rules_(rules), regions_(regions) {
    const std::size_t wanted = readers_for(most_readers, count_);
    const std::size_t ready =
        wanted == 0 ? take_memory(1, 1) : take_memory(wanted, kRingChunksPerReader);
    for (std::size_t i = 0; i < ring_.size(); ++i) {
      ring_[i]->turn.store(static_cast<std::uint32_t>(i));
    }
    if (wanted == 0) return;
    for (std::size_t r = 0; r < ready; ++r) {
      platform::Thread thread =
          platform::Thread::start(kReaderStackBytes, [this, r] { read_all(*workspaces_[r]); });
      if (!thread.running()) break;  // the survey goes on with those started, or on this thread
      threads_.push_back(std::move(thread));
    }
  }
  ~UserReader() { stop(); }
  UserReader(const UserReader&) = delete;
  UserReader& operator=(const UserReader&) = delete;

  // The next chunk in record order; valid until done().
  const Chunk& next() {
    if (threads_.empty()) {
      // The calling thread reads, into the one chunk.
      fill(*ring_.front(), taken_, *workspaces_.front());
      return *ring_.front();
    }
    Chunk& chunk = place_of(taken_);
    const auto expected = static_cast<std::uint32_t>(taken_ + 1);
    for (std::uint32_t now = chunk.filled.load(); now != expected; now = chunk.filled.load()) {
      platform::wait_while(chunk.filled, now);
    }
    return chunk;
  }
  void done() {
    if (threads_.empty()) {
      ++taken_;
      return;
    }
    Chunk& chunk = place_of(taken_);
    chunk.turn.store(static_cast<std::uint32_t>(taken_ + ring_.size()));
    platform::wake_all(chunk.turn);
    ++taken_;
  }

  // Stops the readers and gives their memory back, so that the calling thread reads the rest
  // from the chunk the tally is at, as a survey on one core does; that chunk stays where it is.
  // False when no reader runs: then nothing more can be given back.
  bool read_alone() {
    if (threads_.empty()) return false;
    stop();
    std::unique_ptr<Chunk> current = std::move(ring_[taken_ % ring_.size()]);
    ring_.clear();
    ring_.push_back(std::move(current));  // into the capacity it had
    workspaces_.resize(1);
    return true;
  }

 private:
  // No more readers than chunks: a small file is not worth a thread per core.
  static std::size_t readers_for(std::size_t most, std::uint64_t users) {
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(most, (users + kChunkUsers - 1) / kChunkUsers));
  }

  // Memory for up to sets readers: each a workspace and chunks places in the ring. A reader that
  // cannot have it is left out; returns how many can be. The first set, which the calling thread
  // needs when no reader starts, must be had.
  std::size_t take_memory(std::size_t sets, std::size_t chunks) {
    workspaces_.reserve(sets);
    ring_.reserve(sets * chunks);
    threads_.reserve(sets);
    for (std::size_t r = 0; r < sets; ++r) {
      try {
        auto workspace = std::make_unique<Workspace>(users_);
        std::array<std::unique_ptr<Chunk>, kRingChunksPerReader> made;
        for (std::size_t c = 0; c < chunks; ++c) made[c] = std::make_unique<Chunk>();
        workspaces_.push_back(std::move(workspace));  // reserved: nothing here throws
        for (std::size_t c = 0; c < chunks; ++c) ring_.push_back(std::move(made[c]));
      } catch (const std::bad_alloc&) {
        if (r == 0) throw;
        return r;
      }
    }
    return sets;
  }

  // Chunk n takes the place of chunk n - ring_.size(), once the tally is done with that.
  Chunk& place_of(std::uint64_t n) const { return *ring_[n % ring_.size()]; }

  void stop() {
    stopping_.store(true);
    for (const std::unique_ptr<Chunk>& chunk : ring_) {
      chunk->turn.fetch_add(1);  // wakes a reader waiting for its turn, to see the stop
      platform::wake_all(chunk->turn);
    }
    threads_.clear();  // joins them
  }

  void read_all(Workspace& workspace) {
    for (;;) {
      const std::uint64_t n = claimed_.fetch_add(1);
      if (n * kChunkUsers >= count_) return;  // past the last record
      Chunk& chunk = place_of(n);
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
    chunk.not_recent = 0;
    std::size_t telephone_failures = 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkUsers, count_ - chunk.first + 1));
    if (chunk.first + wanted > count_) chunk.last = true;
    try {
      for (std::size_t done = 0; done < wanted; done += kReadUsers) {
        const std::size_t asked = std::min(kReadUsers, wanted - done);
        const std::size_t got = users_.read(chunk.first + done, asked, rules_,
                                            workspace.space.data(), workspace.users.data());
        ReadUser* const users = chunk.users + done;
        // The users taken apart, the keys of the counted ones kept, up to one that cannot be read.
        std::size_t counted = 0;
        std::size_t handed_on = got;
        for (std::size_t i = 0; i < got; ++i) {
          const SourceUser& user = workspace.users[i];
          if (user.status == SourceUser::Status::kFailed) [[unlikely]] {
            handed_on = i;
            break;
          }
          users[i].counted = user.status == SourceUser::Status::kCounted;
          if (!users[i].counted) {
            if (user.status == SourceUser::Status::kNotRecent) ++chunk.not_recent;
            continue;
          }
          std::uint8_t notes = 0;
          if (user.telephone_failure != nullptr || user.city_without_end) [[unlikely]] {
            if (user.telephone_failure != nullptr) {
              notes |= kTelephoneNote;
              if (telephone_failures < chunk.telephone_failures.size()) {
                chunk.telephone_failures[telephone_failures++] = user.telephone_failure;
              }
            }
            if (user.city_without_end) notes |= kCityNote;
          }
          workspace.keys[counted] = PlaceKey(
              user.town, user.region_known ? user.region : region_of(regions_, user.area_code));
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
        chunk.size = done + handed_on;
        if (handed_on < got) {
          throw Failure(users_.reason_for(chunk.first + chunk.size) +
                        workspace.users[handed_on].failure);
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

  const UserSource& users_;
  TallyFile& tally_;  // only its places() are used here
  const std::uint64_t count_;
  const ReadingRules rules_;
  const RegionTable& regions_;
  std::vector<std::unique_ptr<Chunk>> ring_;
  std::vector<std::unique_ptr<Workspace>> workspaces_;  // one for each reader
  std::atomic<std::uint64_t> claimed_{0};               // chunks taken by the readers so far
  std::atomic<bool> stopping_{false};
  std::uint64_t taken_ = 0;                // the tally's side only: chunks done with
  std::vector<platform::Thread> threads_;  // last: started when the rest is ready, joined first
};

bool is_out_of_memory(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

// What the tally of the users gave, besides the tally itself.
struct TallyOutcome {
  std::uint64_t counted = 0;
  std::uint64_t left_out = 0;
  std::uint64_t not_recent = 0;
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

TallyOutcome tally_users(const UserSource& users, TallyFile& tally, const ReadingRules& rules,
                         const RegionTable& regions, std::size_t readers) {
  TallyOutcome outcome;
  UserReader reader(users, tally, rules, regions, readers);
  for (;;) {
    const Chunk& chunk = reader.next();
    // Memory ran short in a reader: the readers give theirs back, and this thread reads the
    // chunk again, as on one core.
    if (chunk.error && is_out_of_memory(chunk.error) && reader.read_alone()) continue;
    const ReadUser* const read = chunk.users;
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
      const auto add = [&] {
        return tally.add_to_place(user.place, user.calls, user.downloads, user.uploads,
                                  user.messages);
      };
      bool added = false;
      try {
        added = add();
      } catch (const std::bad_alloc&) {
        // Nothing was added: again with the readers' memory given back.
        if (!reader.read_alone()) throw;
        added = add();
      }
      if (added) [[likely]] {
        ++outcome.counted;
        continue;
      }
      ++outcome.left_out;
      outcome.warnings.add([&] {
        return users.reason_for(chunk.first + i) + "left out of the tally: " +
               tally.left_out_reason(user.place, user.calls, user.downloads, user.uploads,
                                     user.messages);
      });
    }
    outcome.not_recent += chunk.not_recent;
    if (chunk.error) std::rethrow_exception(chunk.error);
    if (chunk.last) return outcome;
    reader.done();
  }
}

}  // namespace

SurveySummary run_survey(const SurveyInputs& inputs) {
  const std::unique_ptr<UserSource> source = open_user_source(inputs.host, inputs.users_directory);
  const UserSource& users = *source;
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
  SurveySummary summary;
  summary.users_path = users.path();
  summary.users_file_found = users.found();
  summary.users_read = users.user_count();
  try {
    TallyFile tally(kTallyFileName, users.user_count(), inputs.count_width);
    if (users.user_count() > 0) {
      if (users.has_levels() && !inputs.excluded_value_failure.empty()) {
        throw Failure(inputs.excluded_value_failure);
      }
      const ReadingRules rules{.excluded_value = inputs.excluded_value,
                               .oldest_call = inputs.oldest_call,
                               .area_codes = inputs.area_codes};
      TallyOutcome outcome =
          tally_users(users, tally, rules, region_table(inputs.area_codes), inputs.readers);
      summary.users_counted = outcome.counted;
      summary.users_left_out = outcome.left_out;
      summary.users_not_recent = outcome.not_recent;
      summary.record_warnings = std::move(outcome.warnings);
    }
    summary.towns = tally.record_count();
    tally.close();
  } catch (const std::bad_alloc&) {
    // Readers that could not have memory were left out; this is what even one reader lacks.
    throw Failure("out of memory while tallying the users of " + users.path());
  }
  return summary;
}

}  // namespace marvol::survey
