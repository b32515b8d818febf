#pragma once

#include "hosts/host.h"
#include "hosts/native_record_layout.h"
#include "hosts/native_users_file.h"
#include "hosts/user_source.h"

namespace marvol::survey {

// The native host's USERS.DAT: 1024-byte records, each taken apart by read_user_record().
class NativeSource final : public UserSource {
 public:
  explicit NativeSource(const std::string& users_directory);

  std::size_t space_for(std::size_t count) const override { return count * kUserRecordLength; }
  std::size_t read(std::uint64_t first, std::size_t count, const ReadingRules& rules, char* space,
                   SourceUser* users) const override;
  std::string reason_for(std::uint64_t n) const override;

 private:
  UsersFile file_;
};

// The native host's row of the host table: USERS.DAT, the 1996 table and 16-bit counts of the
// bulletins it always had, no last call.
extern const Host kNativeHost;

}  // namespace marvol::survey
