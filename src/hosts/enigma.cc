#include "hosts/enigma.h"

#include <memory>

#include "hosts/config_values.h"
#include "hosts/field_readers.h"
#include "hosts/record_source.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::survey {

HostRecord enigma_record(const EnigmaUser& user, std::string& cp437) {
  HostRecord record;
  if (user.account_status && (*user.account_status == 0 || *user.account_status == 1)) {
    return record;
  }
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

std::vector<EnigmaUser> read_enigma_users(const std::string& path) {
  const EnigmaDatabase database(path);
  std::vector<EnigmaUser> users;
  std::vector<EnigmaUser> batch;
  constexpr std::size_t kBatch = 64;
  for (std::uint64_t first = 1; first <= database.user_count(); first += kBatch) {
    database.read(first, kBatch, batch);
    users.insert(users.end(), batch.begin(), batch.end());
  }
  return users;
}

namespace {

constexpr HostFile kFiles[] = {{.name = kEnigmaUsersName}};

std::string_view unreadable() {
  return enigma_readable() ? ""
                           : "this marvol was built without SQLite, so it cannot read "
                             "ENiGMA\u00bd's user.sqlite3";
}

std::unique_ptr<UserSource> open(const Host& host, const std::string& users_directory,
                                 const HostOptionValues&) {
  return std::make_unique<EnigmaSource>(host.find(host, users_directory, {}));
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

}  // namespace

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
                       .board_name = &kBoardNameFile,
                       .unreadable = unreadable,
                       .find = find_listed_file,
                       .open = open};

}  // namespace marvol::survey
