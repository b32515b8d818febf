#include "hosts/enigma_database.h"

#include "hosts/field_readers.h"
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

}  // namespace marvol::survey
