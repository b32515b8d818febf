#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/host.h"
#include "places/region_table.h"

namespace marvol::survey {

// A field of a counted user that could not be taken as it stands, for a warning: text, with
// detail in place of its "%s" where it has one, follows "FILE record N: ". Both live as long as
// the program.
struct FieldWarning {
  const char* text = nullptr;  // nullptr: no warning
  const char* detail = nullptr;

  std::string shown() const;
};

// One user as a users file hands him to the survey, whichever host wrote it.
struct SourceUser {
  // Warning k, with its detail.
  FieldWarning warning(std::size_t k) const { return {warnings[k], warning_detail}; }

  static constexpr std::size_t kMostWarnings = 2;
  enum class Status : std::uint8_t {
    kCounted,
    kScreened,   // his screening field or level equals the excluded value of line 4
    kNoCaller,   // deleted, inactive, or another board's network account
    kNotRecent,  // his last call is older than --since allows, or he never called
    kFailed,     // the line or record cannot be read: failure says why
  };
  Status status = Status::kScreened;
  // For a counted user: either his region text (region_known) or the area code whose row of
  // the active table gives it; and his town. The texts stay valid until the next read into the
  // same space. (The small fields first, so that the whole fits 88 bytes.)
  bool region_known = false;
  float area_code = 0.f;
  const char* failure = nullptr;
  // A counted user's fields that could not be taken as they stand, each a warning: texts in the
  // order of the fields (the first ones, the rest nullptr), the "%s" of any standing for
  // warning_detail. Three pointers rather than a FieldWarning each, and spelled out as nullptr
  // rather than "{}": GCC clears a SourceUser past 88 bytes, or one whose array is given as
  // "{}", with string instructions at every way out of take_host_user(), which took a WWIV
  // record from 16 to 26 ns (BM_WwivRecordTaken).
  const char* warnings[kMostWarnings] = {nullptr, nullptr};
  const char* warning_detail = nullptr;
  std::string_view town = {};
  std::string_view region = {};
  // One user's figures; their sums in the tally are wider.
  std::int32_t calls = 0;
  std::int32_t messages = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
};
static_assert(sizeof(SourceUser) <= 88, "a larger SourceUser is cleared with string instructions");

// What decides whether a user counts and where he lives, the same for every read of a run.
struct ReadingRules {
  double excluded_value = 0.0;  // compared with a host's security level
  // More levels (or native screening values) whose users are screened (--exclude-level).
  std::span<const std::int64_t> more_excluded_levels = {};
  // Users whose name (alias, handle) is one of these, letters A to Z in either case, are
  // screened (--exclude-user).
  std::span<const std::string> excluded_users = {};
  std::optional<std::int64_t> oldest_call;  // --since: calls before this Unix time do not count
  AreaCodeTable area_codes = AreaCodeTable::kCurrent;
};

// A users file as the survey reads it: users numbered from 1, read in batches, each batch
// taken apart into SourceUsers. read() may be called on several threads at once.
class UserSource {
 public:
  virtual ~UserSource() = default;

  // The file read, under the name it was found by.
  const std::string& path() const { return path_; }
  std::uint64_t user_count() const { return user_count_; }
  // What the file itself gives a warning about (bytes at its end that are no whole record),
  // or "".
  const std::string& file_warning() const { return file_warning_; }
  // False for a host without security levels: configuration line 4 then screens no one.
  virtual bool has_levels() const { return true; }

  // The bytes of working space read() needs for count users.
  virtual std::size_t space_for(std::size_t count) const = 0;
  // Reads users first to first + count - 1 (within 1..user_count) into users, using space;
  // returns how many of them were read: fewer than count only when the file no longer holds
  // them all (it was cut short under the run).
  virtual std::size_t read(std::uint64_t first, std::size_t count, const ReadingRules& rules,
                           char* space, SourceUser* users) const = 0;

  // "FILE record N: " (or "line N", "user id N"), the start of a reason about user n.
  virtual std::string reason_for(std::uint64_t n) const = 0;
  // The reason for user n, gone because the file was cut short while it was read.
  std::string cut_short_reason(std::uint64_t n) const {
    return reason_for(n) + "cut short (the file shrank while being read)";
  }

 protected:
  std::string path_;
  std::string file_warning_;
  std::uint64_t user_count_ = 0;
};

// The users file of host in the users directory (configuration line 2, put directly in front
// of the file's name): the native host's USERS.DAT (see find_users_file()), or the first of the
// host's files that is there. One that is not there is a failure whose reason ends with what
// more_hints say.
std::string find_host_users_file(const Host& host, const std::string& users_directory,
                                 const std::vector<MissingUsersFileHint>& more_hints = {});

// That file, opened for the survey, with the values given for the host's options.
std::unique_ptr<UserSource> open_user_source(const Host& host, const std::string& users_directory,
                                             const HostOptionValues& options = {});

// For the rows of hosts whose files are listed there: the first of host.files in the users
// directory (see find_host_users_file()), and that file opened as lines or records of its
// layout.
std::string find_listed_file(const Host& host, const std::string& users_directory,
                             const std::vector<MissingUsersFileHint>& more_hints);
std::unique_ptr<UserSource> open_record_file(const Host& host, const std::string& users_directory,
                                             const HostOptionValues& options);

// For a users directory without the users file of running: which other --host its files look
// like ("it holds user.tab, as a Synchronet board does: run with --host synchronet"; "it holds
// USERS.DAT, the native host's users file: run without --host"), or "" when none.
std::string other_host_hint(const std::string& users_directory, const Host& running);

}  // namespace marvol::survey
