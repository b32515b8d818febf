#include "tally/survey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <vector>

#include "hosts/user_source.h"
#include "places/region_table.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/large_buffer.h"
#include "platform/processor_hints.h"
#include "platform/step_times.h"
#include "platform/thread.h"
#include "platform/word_wait.h"
#include "tally/tally_file.h"

namespace marvol::survey {
namespace {

std::string_view region_of(const RegionTable& regions, float area_code) {
  // An area code that matches no row gets the empty region, never an earlier user's.
  return regions.find(area_code).value_or("");
}

// The users file is read in chunks of records, and the tally divided into parts by the hash of
// the places, as many as there are threads; each thread has one part. A thread that is free
// reads the next chunk in record order that no thread has taken, with positional reads into
// memory of its own, takes its records apart and hands each counted user to the part of his
// place, in the chunk's place in a ring. Each part tallies its users of every chunk in chunk
// order, so the users of a place are added in record order, on one thread, from an index and
// counts that no other thread touches; the records of the tally file are then merged in the
// order of their first users (see TallyFile). A thread tallies its part of the chunks read so
// far before it reads another, and a chunk's place in the ring is read into again once every
// part has tallied it.
//
// Reading a chunk stops at a read that fails, or at a line or record of another host that
// cannot be read; every part tallies the users handed on before it, and then the failure is
// raised. No native record's contents stop the run: what cannot be taken as it stands is noted,
// for a warning, and the warnings are put in record order at the end. A stop asked from outside
// reaches the threads at their next read. A thread that runs out of memory stops them all, and
// the survey starts again on the calling thread alone, with the memory of the others given back.
constexpr std::size_t kChunkUsers = 2048;
constexpr std::size_t kReadUsers = 64;  // 64 KiB a read
// At most this many threads, each with its part: a chunk keeps where each part's users start in
// a table of this size. More cores than this are left to the rest of the system.
constexpr std::size_t kMostThreads = 64;
// A thread's stack: reading, taking apart and tallying users, or a failure thrown, take a few
// KiB (a sanitizer's frames some times that); the system's default would be 8 MiB of address
// space for each thread.
constexpr std::size_t kThreadStackBytes = 256 * 1024;
// How many users ahead a part asks for a user's bytes in the chunk (read on another thread),
// the index slot and then the bytes of his place, and his place's counts.
constexpr std::size_t kUserAhead = 32;
constexpr std::size_t kSlotAhead = 16;
constexpr std::size_t kPlaceAhead = 8;
constexpr std::size_t kCountsAhead = 8;
// A part tallies its users of a chunk in batches of this many: their keys, then their places,
// then their counts.
constexpr std::size_t kTallyBatch = 128;

// A counted user as his part tallies him, in his chunk: this, then his town's and region's
// bytes, the whole padded to whole units of 8 bytes. Most towns are short: a user takes 40 bytes
// or so instead of the 72 of a whole key.
struct PlacedUser {
  std::uint32_t hash;    // of his place's key
  std::uint16_t offset;  // in his chunk
  std::uint8_t town_bytes;
  std::uint8_t region_bytes;
  std::int32_t calls;
  std::int32_t downloads;
  std::int32_t uploads;
  std::int32_t messages;
};
constexpr std::size_t kUnit = 8;
static_assert(sizeof(PlacedUser) % kUnit == 0 && alignof(PlacedUser) <= kUnit);
constexpr std::size_t units_of(std::size_t bytes) { return (bytes + kUnit - 1) / kUnit; }
constexpr std::size_t kMostUserUnits = units_of(sizeof(PlacedUser) + kLongestTown + kLongestRegion);
// Where a chunk's users are, in units: a chunk of the longest towns still fits 16 bits.
static_assert(kChunkUsers * kMostUserUnits <= 65536);

// Where a warning stands among those of its record: the reader's warnings about his fields
// first, in the order the reader gave them, then the one for a user left out of the tally.
using WarningKind = std::uint8_t;
constexpr WarningKind kLeftOut = SourceUser::kMostWarnings;
// A field of a counted user that could not be taken as it stands, for a warning.
struct FieldNote {
  std::uint32_t offset;  // of the user in his chunk
  WarningKind kind;      // the warning's place among the reader's
  FieldWarning warning;
};

// A field of the PlacedUser at user, read on its own: copying the whole of one aside and reading
// its fields there waits for the copy.
template <typename Field>
Field field_at(const char* user, std::size_t offset) {
  Field value;
  std::memcpy(&value, user + offset, sizeof value);
  return value;
}

// Eight bytes of text at at, those from the kept-th on made zero (bytes in memory order).
std::uint64_t text_word(const char* at, std::size_t kept) {
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  if (kept >= 8) return word;
  return word & ((std::uint64_t{1} << (8 * kept)) - 1);
}

// The key of the PlacedUser at user, its texts NUL-padded, built eight bytes at a time: the texts
// are read in whole words, past their ends (within the chunk: see place_read()), and what lies
// past them made zero.
void key_of(const char* user, PlaceKey& key) {
  PlacedUser head;
  std::memcpy(&head, user, sizeof head);
  const char* const town = user + sizeof(PlacedUser);
  const char* const region = town + head.town_bytes;
  char* const bytes = key.bytes.data();
  static_assert(kLongestTown < 32 && PlaceKey::kTownBytes <= 32 && kLongestRegion == 16 &&
                sizeof(PlaceKey::Bytes) == PlaceKey::kTownBytes + 17);
  for (std::size_t at = 0; at < 32; at += 8) {
    const std::uint64_t word =
        text_word(town + at, head.town_bytes > at ? head.town_bytes - at : 0);
    std::memcpy(bytes + at, &word, 8);
  }
  for (std::size_t at = 0; at < 16; at += 8) {
    const std::uint64_t word =
        text_word(region + at, head.region_bytes > at ? head.region_bytes - at : 0);
    std::memcpy(bytes + PlaceKey::kTownBytes + at, &word, 8);
  }
  bytes[PlaceKey::kTownBytes + 16] = '\0';
  key.hash = head.hash;
}

// Room in a chunk for the users of the longest towns, of which usual towns fill about half.
constexpr std::size_t kChunkBytes = kChunkUsers * kMostUserUnits * kUnit;

// A place in the ring. A thread waiting for anything to change waits on the survey's progress
// word; chunk numbers are kept modulo 2^32.
struct Chunk {
  // Apart from the others, so that threads reading into chunks side by side for the first time
  // do not wait on each other's page faults.
  platform::LargeBuffer buffer{kChunkBytes, platform::LargeBuffer::Placement::kApart};
  char* const users = buffer.data();  // PlacedUsers and their texts
  // The users in part order: part p's are at users + order[i] * kUnit for i from
  // part_starts[p] up to part_starts[p + 1], in record order.
  std::array<std::uint16_t, kChunkUsers> order{};
  std::array<std::uint32_t, kMostThreads + 1> part_starts{};
  std::uint64_t first = 0;       // the record number of the chunk's first user
  std::uint64_t not_recent = 0;  // users whose last call is too old for --since
  bool last = false;             // no chunk follows
  std::exception_ptr error;      // raised after the users of the chunk are tallied
  // The first notes of the chunk: only they can be among the warnings shown, a later one has as
  // many before it.
  std::vector<FieldNote> notes;
  std::uint64_t note_count = 0;
  std::atomic<std::uint32_t> filled{0};      // n + 1 once it holds chunk n
  std::atomic<std::uint32_t> parts_done{0};  // parts that have tallied it
  std::atomic<std::uint32_t> turn{0};        // n: chunk n may be read into it
};

// A thread's own memory: the bytes and users of one read, the parts of the counted users of a
// chunk as they are read, and the places a part finds for its users of a chunk.
// Its buffers, and the ring's, are taken from the system directly, so that they go back to it
// when a survey short of memory starts again on one thread.
struct Workspace {
  explicit Workspace(const UserSource& source)
      : space(std::max<std::size_t>(source.space_for(kReadUsers), 1)) {}
  platform::LargeBuffer space;
  std::array<SourceUser, kReadUsers> users;
  // The counted users of one read: their keys, hashed once all are made, and where they are.
  std::array<PlaceKey, kReadUsers> read_keys{};
  std::array<std::uint8_t, kReadUsers> read_users{};
  std::array<std::uint8_t, kReadUsers> read_region_bytes{};
  std::array<std::uint16_t, kChunkUsers> part_of_read{};
  std::array<std::uint16_t, kChunkUsers> unit_of_read{};
  // A batch of a part's users of a chunk: their keys and places.
  std::array<PlaceKey, kTallyBatch> keys{};
  std::array<std::uint32_t, kTallyBatch> places{};
};

// A warning of the survey with where it belongs in record order.
struct PlacedWarning {
  std::uint64_t record;
  WarningKind kind;
  std::string text;
};

// The first warnings of one kind of source (as many as are shown), in record order, and how
// many there were.
struct WarningsInOrder {
  std::size_t limit = RecordWarnings::kShown;
  std::vector<PlacedWarning> first;
  std::uint64_t total = 0;
  template <class MakeText>
  void add(std::uint64_t record, WarningKind kind, MakeText&& make_text) {
    if (first.size() < limit) first.push_back({record, kind, make_text()});
    ++total;
  }
};

// What a part's tally gave, besides the tally itself.
struct PartOutcome {
  std::uint64_t counted = 0;
  std::uint64_t left_out = 0;
  WarningsInOrder left_out_warnings;
};

// What the tally of the users gave, besides the tally itself.
struct TallyOutcome {
  std::uint64_t counted = 0;
  std::uint64_t left_out = 0;
  std::uint64_t not_recent = 0;
  RecordWarnings warnings;
};

class SharedSurvey {
 public:
  SharedSurvey(const UserSource& users, TallyFile& tally, const ReadingRules& rules,
               const RegionTable& regions, std::size_t most_threads, std::size_t warnings_shown)
      : users_(users),
        count_(users.user_count()),
        rules_(rules),
        regions_(regions),
        tally_(tally),
        warnings_shown_(warnings_shown) {
    note_warnings_.limit = warnings_shown;
    // No more threads than chunks: a small file is not worth a thread per core.
    const auto chunks = (count_ + kChunkUsers - 1) / kChunkUsers;
    const std::size_t wanted = static_cast<std::size_t>(
        std::max<std::uint64_t>(std::min<std::uint64_t>({most_threads, chunks, kMostThreads}), 1));
    take_memory(wanted);
  }
  ~SharedSurvey() { stop_all(); }
  SharedSurvey(const SharedSurvey&) = delete;
  SharedSurvey& operator=(const SharedSurvey&) = delete;

  // The whole survey, into the tally, which it divides into parts. A failure of a chunk is
  // raised after the users before it are tallied; running out of memory anywhere throws
  // std::bad_alloc, with the tally unfinished.
  TallyOutcome run() {
    for (std::size_t t = 1; t < workspaces_.size(); ++t) {
      platform::Thread thread = platform::Thread::start(kThreadStackBytes, [this, t] {
        for (std::uint32_t now = go_.load(); now == 0; now = go_.load()) {
          platform::wait_while(go_, now);
        }
        if (t < parts_) work(t);
      });
      if (!thread.running()) break;  // the survey goes on with the threads started
      threads_.push_back(std::move(thread));
    }
    parts_ = threads_.size() + 1;
    tally_.divide(parts_);
    outcomes_.resize(parts_);
    for (PartOutcome& part : outcomes_) part.left_out_warnings.limit = warnings_shown_;
    platform::step_done("survey's threads started, memory taken");
    go_.store(1);
    platform::wake_all(go_);
    work(0);
    threads_.clear();  // each ends after its part of the last chunk, or on a failure
    if (failure_) std::rethrow_exception(failure_);
    if (chunk_error_) std::rethrow_exception(chunk_error_);
    return outcome();
  }

 private:
  // Memory for up to sets threads: each a workspace and a place in the ring, and a few places
  // more, so that a thread that is ahead can read on while the parts tally the chunks before.
  // A thread that cannot have its memory is left out; the first set, which the calling thread
  // needs, must be had.
  void take_memory(std::size_t sets) {
    const std::size_t spare = sets;
    workspaces_.reserve(sets);
    ring_.reserve(sets + spare);
    threads_.reserve(sets);
    for (std::size_t t = 0; t < sets; ++t) {
      try {
        auto workspace = std::make_unique<Workspace>(users_);
        auto chunk = std::make_unique<Chunk>();
        workspaces_.push_back(std::move(workspace));  // reserved: nothing here throws
        ring_.push_back(std::move(chunk));
      } catch (const std::bad_alloc&) {
        if (t == 0) throw;
        break;
      }
    }
    try {
      for (std::size_t c = 0; c < spare; ++c) ring_.push_back(std::make_unique<Chunk>());
    } catch (const std::bad_alloc&) {
      // As many as there are threads will do, only slower.
    }
    for (std::size_t i = 0; i < ring_.size(); ++i) {
      ring_[i]->turn.store(static_cast<std::uint32_t>(i));
    }
  }

  // Chunk n takes the place of chunk n - ring_.size(), once every part has tallied that.
  Chunk& place_of(std::uint64_t n) const { return *ring_[n % ring_.size()]; }

  // Something another thread may be waiting for has happened.
  void progressed() {
    progress_.fetch_add(1);
    if (sleepers_.load() > 0) platform::wake_all(progress_);
  }

  void stop_all() {
    stopping_.store(true);
    go_.store(1);
    platform::wake_all(go_);
    progressed();
    threads_.clear();  // joins them
  }

  // One thread's work: its part of each chunk in turn, and reading chunks while the next one
  // for its part is not there yet.
  void work(std::size_t part) {
    Workspace& workspace = *workspaces_[part];
    std::uint64_t next = 0;  // the next chunk this part tallies
    try {
      for (;;) {
        if (stopping_.load()) return;
        const std::uint32_t seen = progress_.load();
        Chunk& chunk = place_of(next);
        if (chunk.filled.load(std::memory_order_acquire) == static_cast<std::uint32_t>(next + 1)) {
          tally_part(chunk, part, workspace);
          const bool last = chunk.last;
          release(chunk, next);
          ++next;
          if (last) return;
          continue;
        }
        if (read_one(workspace)) continue;
        sleepers_.fetch_add(1);
        if (progress_.load() == seen && !stopping_.load()) platform::wait_while(progress_, seen);
        sleepers_.fetch_sub(1);
      }
    } catch (...) {
      // The tally of a part that cannot go on: every thread stops, and the failure is raised.
      std::call_once(failure_once_, [this] { failure_ = std::current_exception(); });
      stopping_.store(true);
      progressed();
    }
  }

  // Reads the next chunk, if there is one and its place in the ring is free.
  bool read_one(Workspace& workspace) {
    for (std::uint64_t n = claimed_.load(); n * kChunkUsers < count_;) {
      Chunk& chunk = place_of(n);
      if (chunk.turn.load(std::memory_order_acquire) != static_cast<std::uint32_t>(n)) {
        return false;
      }
      if (claimed_.compare_exchange_weak(n, n + 1)) {
        fill(chunk, n, workspace);
        chunk.filled.store(static_cast<std::uint32_t>(n + 1), std::memory_order_release);
        progressed();
        return true;
      }
    }
    return false;
  }

  void release(Chunk& chunk, std::uint64_t n) {
    if (chunk.parts_done.fetch_add(1, std::memory_order_acq_rel) + 1 == parts_) {
      chunk.parts_done.store(0, std::memory_order_relaxed);
      chunk.turn.store(static_cast<std::uint32_t>(n + ring_.size()), std::memory_order_release);
      progressed();
    }
  }

  void note(Chunk& chunk, std::uint32_t offset, WarningKind kind,
            const FieldWarning& warning) const {
    // Only the chunk's first notes can be among those shown: a later one has as many before it.
    if (chunk.note_count < warnings_shown_) chunk.notes.push_back({offset, kind, warning});
    ++chunk.note_count;
  }

  void fill(Chunk& chunk, std::uint64_t n, Workspace& workspace) const {
    chunk.first = n * kChunkUsers + 1;
    chunk.last = false;
    chunk.error = nullptr;
    chunk.not_recent = 0;
    chunk.note_count = 0;
    chunk.notes.clear();
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkUsers, count_ - chunk.first + 1));
    if (chunk.first + wanted > count_) chunk.last = true;
    std::size_t placed = 0;
    std::size_t units = 0;
    try {
      for (std::size_t done = 0; done < wanted; done += kReadUsers) {
        const std::size_t asked = std::min(kReadUsers, wanted - done);
        const std::size_t got = users_.read(chunk.first + done, asked, rules_,
                                            workspace.space.data(), workspace.users.data());
        std::size_t counted = 0;
        for (std::size_t i = 0; i < got; ++i) {
          const SourceUser& user = workspace.users[i];
          const auto offset = static_cast<std::uint32_t>(done + i);
          if (user.status == SourceUser::Status::kFailed) [[unlikely]] {
            // The users before it go to the tally.
            place_read(chunk, workspace, counted, done, placed, units);
            throw Failure(users_.reason_for(chunk.first + offset) + user.failure);
          }
          if (user.status != SourceUser::Status::kCounted) {
            if (user.status == SourceUser::Status::kNotRecent) ++chunk.not_recent;
            continue;
          }
          if (user.warnings[0] != nullptr) [[unlikely]] {
            for (WarningKind k = 0; k < SourceUser::kMostWarnings; ++k) {
              if (user.warnings[k] != nullptr) note(chunk, offset, k, user.warning(k));
            }
          }
          const std::string_view region =
              user.region_known ? user.region : region_of(regions_, user.area_code);
          workspace.read_keys[counted] = PlaceKey(user.town, region, PlaceKey::TextsOnly{});
          workspace.read_users[counted] = static_cast<std::uint8_t>(i);
          workspace.read_region_bytes[counted] = static_cast<std::uint8_t>(region.size());
          ++counted;
        }
        place_read(chunk, workspace, counted, done, placed, units);
        // The file was cut short under the run: the users from the first record gone are not
        // tallied.
        if (got < asked) throw Failure(users_.cut_short_reason(chunk.first + done + got));
      }
    } catch (...) {
      chunk.error = std::current_exception();
      chunk.last = true;
    }
    // The users read, each part's together, in record order.
    std::array<std::uint32_t, kMostThreads + 1>& starts = chunk.part_starts;
    std::fill(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(parts_ + 1), 0);
    for (std::size_t i = 0; i < placed; ++i) ++starts[workspace.part_of_read[i] + 1];
    for (std::size_t p = 0; p < parts_; ++p) starts[p + 1] += starts[p];
    std::array<std::uint32_t, kMostThreads> at{};
    std::copy(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(parts_), at.begin());
    for (std::size_t i = 0; i < placed; ++i) {
      chunk.order[at[workspace.part_of_read[i]]++] = workspace.unit_of_read[i];
    }
  }

  // Puts the counted users of a read, their keys' texts made, into the chunk: each user's hash,
  // figures and texts, and which part tallies him.
  void place_read(Chunk& chunk, Workspace& workspace, std::size_t counted, std::size_t done,
                  std::size_t& placed, std::size_t& units) const {
    for (std::size_t k = 0; k < counted; ++k) {
      PlaceKey& key = workspace.read_keys[k];
      key.hash_texts();
      const SourceUser& user = workspace.users[workspace.read_users[k]];
      const std::size_t town_bytes = user.town.size();
      const std::size_t region_bytes = workspace.read_region_bytes[k];
      char* const at = chunk.users + units * kUnit;
      // Made where it goes: one made aside and copied would be read back while its fields are
      // still being written, which waits for them.
      new (at) PlacedUser{key.hash,
                          static_cast<std::uint16_t>(done + workspace.read_users[k]),
                          static_cast<std::uint8_t>(town_bytes),
                          static_cast<std::uint8_t>(region_bytes),
                          user.calls,
                          user.downloads,
                          user.uploads,
                          user.messages};
      // The whole fields, NUL padding and all, in copies of fixed size: what lies past the texts
      // is written over by the next user, and even the longest texts leave it within the room
      // of a user of the longest.
      static_assert(sizeof(PlacedUser) + kLongestTown + (kLongestRegion + 1) <=
                    kMostUserUnits * kUnit);
      std::memcpy(at + sizeof(PlacedUser), key.bytes.data(), PlaceKey::kTownBytes);
      std::memcpy(at + sizeof(PlacedUser) + town_bytes, key.bytes.data() + PlaceKey::kTownBytes,
                  kLongestRegion + 1);
      workspace.part_of_read[placed] =
          static_cast<std::uint16_t>(TallyFile::part_of(key.hash, parts_));
      workspace.unit_of_read[placed] = static_cast<std::uint16_t>(units);
      units += units_of(sizeof(PlacedUser) + town_bytes + region_bytes);
      ++placed;
    }
  }

  // Tallies the users of part in chunk; the first part also takes the chunk's notes, users not
  // recent enough and failure.
  void tally_part(const Chunk& chunk, std::size_t part, Workspace& workspace) {
    PlaceTallies& tallies = tally_.part(part);
    PlaceIndex& index = tallies.places();
    PartOutcome& outcome = outcomes_[part];
    const std::uint16_t* const order = chunk.order.data() + chunk.part_starts[part];
    const std::size_t count = chunk.part_starts[part + 1] - chunk.part_starts[part];
    const auto user_at = [&](std::size_t i) { return chunk.users + order[i] * kUnit; };
    for (std::size_t first = 0; first < count; first += kTallyBatch) {
      const std::size_t batch = std::min(kTallyBatch, count - first);
      // Their keys, their places, then their counts, each step asking memory early for users
      // ahead: the users were read on other threads.
      for (std::size_t i = 0; i < batch; ++i) {
        if (first + i + kUserAhead < count) {
          platform::prefetch_for_read(user_at(first + i + kUserAhead));
          platform::prefetch_for_read(user_at(first + i + kUserAhead) + kMostUserUnits * kUnit - 1);
        }
        key_of(user_at(first + i), workspace.keys[i]);
      }
      for (std::size_t i = 0; i < batch; ++i) {
        if (i + kSlotAhead < batch) index.prefetch_slot(workspace.keys[i + kSlotAhead]);
        if (i + kPlaceAhead < batch) index.prefetch_place(workspace.keys[i + kPlaceAhead]);
        workspace.places[i] = index.id_of(workspace.keys[i]);
      }
      for (std::size_t i = 0; i < batch; ++i) {
        if (i + kCountsAhead < batch) tallies.prefetch(workspace.places[i + kCountsAhead]);
        const char* const user = user_at(first + i);
        const UserFigures figures{field_at<std::int32_t>(user, offsetof(PlacedUser, calls)),
                                  field_at<std::int32_t>(user, offsetof(PlacedUser, downloads)),
                                  field_at<std::int32_t>(user, offsetof(PlacedUser, uploads)),
                                  field_at<std::int32_t>(user, offsetof(PlacedUser, messages))};
        const std::uint64_t record =
            chunk.first + field_at<std::uint16_t>(user, offsetof(PlacedUser, offset));
        if (tallies.add(workspace.places[i], figures, record)) [[likely]] {
          ++outcome.counted;
          continue;
        }
        ++outcome.left_out;
        outcome.left_out_warnings.add(record, kLeftOut, [&] {
          return users_.reason_for(record) +
                 "left out of the tally: " + tallies.left_out_reason(workspace.places[i], figures);
        });
      }
    }
    if (part != 0) return;
    not_recent_ += chunk.not_recent;
    const std::size_t kept =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.note_count, chunk.notes.size()));
    for (std::size_t k = 0; k < kept; ++k) {
      const FieldNote& field = chunk.notes[k];
      const std::uint64_t record = chunk.first + field.offset;
      note_warnings_.add(record, field.kind,
                         [&] { return users_.reason_for(record) + field.warning.shown(); });
    }
    note_warnings_.total += chunk.note_count - kept;
    if (chunk.error) chunk_error_ = chunk.error;
  }

  // The parts' outcomes together, the warnings in record order.
  TallyOutcome outcome() {
    TallyOutcome outcome{.warnings = RecordWarnings(warnings_shown_)};
    outcome.not_recent = not_recent_;
    std::vector<PlacedWarning*> first;
    std::uint64_t total = note_warnings_.total;
    for (PlacedWarning& warning : note_warnings_.first) first.push_back(&warning);
    for (PartOutcome& part : outcomes_) {
      outcome.counted += part.counted;
      outcome.left_out += part.left_out;
      total += part.left_out_warnings.total;
      for (PlacedWarning& warning : part.left_out_warnings.first) first.push_back(&warning);
    }
    std::sort(first.begin(), first.end(), [](const PlacedWarning* a, const PlacedWarning* b) {
      return std::tie(a->record, a->kind) < std::tie(b->record, b->kind);
    });
    for (PlacedWarning* warning : first) {
      if (outcome.warnings.shown().size() == warnings_shown_) break;
      outcome.warnings.add([&] { return std::move(warning->text); });
    }
    outcome.warnings.add_unshown(total - outcome.warnings.total());
    return outcome;
  }

  const UserSource& users_;
  const std::uint64_t count_;
  const ReadingRules rules_;
  const RegionTable& regions_;
  TallyFile& tally_;
  std::vector<std::unique_ptr<Chunk>> ring_;
  std::vector<std::unique_ptr<Workspace>> workspaces_;  // one for each thread
  std::size_t parts_ = 1;
  std::atomic<std::uint64_t> claimed_{0};  // chunks taken for reading so far
  std::atomic<std::uint32_t> go_{0};       // 1 once the parts are known
  std::atomic<std::uint32_t> progress_{0};
  std::atomic<std::uint32_t> sleepers_{0};  // threads waiting on progress_
  std::atomic<bool> stopping_{false};
  std::once_flag failure_once_;
  std::exception_ptr failure_;      // of a part's tally
  std::exception_ptr chunk_error_;  // the first part's side from here on
  std::uint64_t not_recent_ = 0;
  const std::size_t warnings_shown_;
  WarningsInOrder note_warnings_;
  std::vector<PartOutcome> outcomes_;      // by part
  std::vector<platform::Thread> threads_;  // last: joined first
};

TallyOutcome tally_users(const UserSource& users, TallyFile& tally, const ReadingRules& rules,
                         const RegionTable& regions, std::size_t threads,
                         std::size_t warnings_shown) {
  try {
    SharedSurvey survey(users, tally, rules, regions, threads, warnings_shown);
    return survey.run();
  } catch (const std::bad_alloc&) {
    if (threads <= 1) throw;
  }
  // Memory ran short with several threads: theirs is given back, and the calling thread
  // tallies every user again from the first, alone, as on one core.
  tally.divide(1);
  SharedSurvey alone(users, tally, rules, regions, 1, warnings_shown);
  return alone.run();
}

}  // namespace

SurveySummary run_survey(const SurveyInputs& inputs) {
  const std::unique_ptr<UserSource> source =
      open_user_source(*inputs.host, inputs.users_directory, inputs.host_options);
  const UserSource& users = *source;
  // The host's file is only ever read: one that is a work file, reached through a link, would be
  // emptied.
  std::vector<std::string> work_files{inputs.tally_path};
  work_files.insert(work_files.end(), inputs.other_work_files.begin(),
                    inputs.other_work_files.end());
  for (const std::string& work_file : work_files) {
    if (platform::same_file(users.path(), work_file)) {
      throw Failure(users.path() + ": is the work file " + work_file +
                    " (through a link); the users file is only read, and the run would empty it");
    }
  }
  SurveySummary summary;
  summary.users_path = users.path();
  summary.file_warning = users.file_warning();
  summary.users_read = users.user_count();
  try {
    TallyFile tally(inputs.tally_path, inputs.count_width);
    if (users.user_count() > 0) {
      if (users.has_levels() && !inputs.excluded_value_failure.empty()) {
        throw Failure(inputs.excluded_value_failure);
      }
      const ReadingRules rules{.excluded_value = inputs.excluded_value,
                               .more_excluded_levels = inputs.more_excluded_levels,
                               .excluded_users = inputs.excluded_users,
                               .oldest_call = inputs.oldest_call,
                               .area_codes = inputs.area_codes};
      // With 2^32 users or more the limits of wide counts of all towns together could bind,
      // which only one part in record order can tell.
      const std::size_t threads =
          users.user_count() >= (std::uint64_t{1} << 32) ? 1 : inputs.threads;
      TallyOutcome outcome = tally_users(users, tally, rules, region_table(inputs.area_codes),
                                         threads, inputs.warnings_shown);
      summary.users_counted = outcome.counted;
      summary.users_left_out = outcome.left_out;
      summary.users_not_recent = outcome.not_recent;
      summary.record_warnings = std::move(outcome.warnings);
    }
    platform::step_done("users tallied");
    summary.towns = tally.record_count();
    tally.close();
    platform::step_done("CITY.DAT written");
  } catch (const std::bad_alloc&) {
    // Threads that could not have memory were left out; this is what even one thread lacks.
    throw Failure("out of memory while tallying the users of " + users.path());
  }
  return summary;
}

}  // namespace marvol::survey
