/*
 * Translates between ENiGMA½ users and the forms this program works with, in both directions, and
 * gathers the host's files, options and functions in one constant entry. Towards the program, a
 * user of the database becomes a host record, with his location turned from UTF-8 into code page
 * 437. Towards the board, a host user becomes a row of text properties and groups, with his
 * location kept as UTF-8. The entry's open function finds the database file and makes the source
 * that reads it, and its board name comes from a separate Hjson file.
 */
#include "hosts/enigma.h"

#include <iterator>
#include <memory>
#include <utility>

#include "hosts/config_values.h"
#include "hosts/field_readers.h"
#include "hosts/field_writers.h"
#include "hosts/record_source.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::survey {

// There are three outcomes: a record left at its defaults for a user who is no caller, one with
// failure set, or one with caller true and its figures filled in.
HostRecord enigma_record(const EnigmaUser& user, std::string& cp437) {
  HostRecord record;
  // Disabled (0) and inactive (1) users are left out. A user with no status passes as a caller,
  // and so does a locked one (3).
  if (user.account_status && (*user.account_status == 0 || *user.account_status == 1)) {
    return record;
  }
  // Starting from kNeverCalled keeps two cases apart: an empty text means no call yet, while an
  // empty optional after the next line can only mean a time that could not be read.
  std::optional<std::int64_t> last_call = kNeverCalled;
  if (!user.last_login.empty()) last_call = iso_8601_time(user.last_login);
  if (!last_call) {
    record.failure = "last_login_timestamp is not an ISO 8601 time with an offset";
    return record;
  }
  cp437 = platform::utf8_to_cp437(user.location);
  record.caller = true;
  record.location = cp437;
  record.calls = user.logins;
  record.messages = user.posts;
  record.uploads = user.uploads;
  record.downloads = user.downloads;
  record.last_call = *last_call;
  return record;
}

std::string enigma_location(const std::string& utf8) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    // A byte that starts a character (not a continuation byte 10xxxxxx).
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 &&
        ++characters > kEnigmaLocationWidth) {
      // at is the first byte of the character past the limit, so the cut falls between characters:
      // 64 two-byte letters and an "x" are cut at byte 128.
      return utf8.substr(0, at);
    }
  }
  return utf8;
}

namespace {

// The offsets from UTC of the boards' callers, in minutes.
constexpr int kOffsets[] = {-300, -360, -420, -480, -240, 0, 60};

// Active and network users share the default, 2. Deleted users would fall there too, but
// enigma_row returns before asking for their status.
int account_status(HostUser::Status status) {
  switch (status) {
    case HostUser::Status::kDisabled:
      return 0;
    case HostUser::Status::kInactive:
      return 1;
    case HostUser::Status::kLocked:
      return 3;
    default:
      return 2;
  }
}

}  // namespace

std::optional<EnigmaRow> enigma_row(const HostUser& user) {
  if (user.status == HostUser::Status::kDeleted) return std::nullopt;
  EnigmaRow row{.id = static_cast<std::int64_t>(user.number), .user_name = user.alias};
  const auto put = [&row](const char* name, std::string value) {
    row.properties.emplace_back(name, std::move(value));
  };
  put("location", enigma_location(user.location));
  put("account_status", std::to_string(account_status(user.status)));
  put("login_count", std::to_string(user.calls));
  // Some numbers come back from the board's scripts as floating-point texts.
  put("post_count", std::to_string(user.messages) + (user.number % 10 == 0 ? ".0" : ""));
  put("ul_total_count", std::to_string(user.uploads));
  put("dl_total_count", std::to_string(user.downloads));
  // With no last call the property is not written; enigma_record takes an empty last login as
  // never called.
  if (user.last_call) {
    // The remainder keeps the index inside the table and gives a user the same offset each time:
    // user 17 gets entry 3, -480 minutes.
    const int offset = kOffsets[user.number % std::size(kOffsets)];
    put("last_login_timestamp",
        iso_8601_text(*user.last_call, offset, static_cast<int>(user.number % 1000)));
  }
  if (user.number == 1) row.groups.emplace_back("sysops");
  row.groups.emplace_back("users");
  return row;
}

namespace {

constexpr HostFile kFiles[] = {{.name = kEnigmaUsersName}};

// An empty text means that the database can be read; anything else is the reason why not.
std::string_view unreadable() {
  return enigma_readable() ? ""
                           : "this marvol was built without SQLite, so it cannot read "
                             "ENiGMA\u00bd's user.sqlite3";
}

constexpr HostOption kOptions[] = {
    {.name = "exclude-group",
     .value = "GROUP",
     .help = "leave out the members of the board's group GROUP (its sysops are in sysops): "
             "ENiGMA\u00bd keeps no levels for line 4"}};

std::unique_ptr<UserSource> open(const Host& host, const std::string& users_directory,
                                 const HostOptionValues& options) {
  const auto group = options.find(std::string_view("exclude-group"));
  // Without the option the group name is empty.
  return std::make_unique<EnigmaSource>(host.find(host, users_directory, {}),
                                        group == options.end() ? std::string() : group->second);
}

// The board's name is general.boardName of config/config.hjson, beside db/.
const BoardNameFile kBoardNameFile{
    .path = "../config/config.hjson",
    .where = "general.boardName of config/config.hjson",
    .read = [](std::string_view text) -> std::optional<std::string> {
      const std::optional<std::string> name = hjson_string(text, {"general", "boardName"});
      if (!name) return std::nullopt;
      return platform::utf8_to_cp437(*name);
    }};

// account_status 0 and 3 (still a caller).
constexpr HostUser::Status kMoreStatuses[] = {HostUser::Status::kDisabled,
                                              HostUser::Status::kLocked};

}  // namespace

// The entry refers to the constants and functions above, which last as long as the program does.
// The extern declaration in the header is what makes this const visible to other source files.
const Host kEnigmaHost{.kind = HostKind::kEnigma,
                       .name = "enigma",
                       .board = "an ENiGMA\u00bd board",
                       .files = kFiles,
                       .files_help = "user.sqlite3, read-only",
                       .location_width = kEnigmaLocationWidth,
                       .form = "ansi",
                       .usual_users_directory = "/srv/enigma/db/",
                       .usual_bulletin = "/srv/enigma/art/general/TOWNS",
                       .utf8_text = true,
                       .has_levels = false,
                       .keeps_user_names = true,
                       .board_name = &kBoardNameFile,
                       .options = kOptions,
                       .callers = {.more_statuses = kMoreStatuses},
                       .unreadable = unreadable,
                       .find = find_listed_file,
                       .open = open};

}  // namespace marvol::survey
