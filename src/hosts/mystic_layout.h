#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/pascal_records.h"

// Where marvol finds what it reads in a record of Mystic's users file (users.dat): built in for
// Mystic 1.10, whose declarations are public, or taken from the declarations an install ships
// (docs/records.112 for 1.12, whose layout is published nowhere else).
namespace marvol::survey {

struct MysticInteger {
  std::size_t offset = 0;
  std::size_t size = 0;  // 1, 2, 4 or 8 bytes, little-endian
  bool is_signed = false;
  bool operator==(const MysticInteger&) const = default;
};

// A Pascal string: a length byte, then room for capacity bytes.
struct MysticString {
  std::size_t offset = 0;
  std::size_t capacity = 0;
  bool operator==(const MysticString&) const = default;
};

struct MysticLayout {
  std::size_t record_size = 1536;
  MysticInteger flags{4, 4, true};
  MysticString city{117, 25};  // "city & state" as the caller typed it
  MysticString home_phone{153, 15};
  MysticString data_phone{169, 15};
  MysticInteger security{921, 2, true};
  MysticInteger last_on{1048, 4, true};  // DOS packed local date-time, 0 for never
  MysticInteger calls{1052, 4, true};
  MysticInteger downloads{1058, 2, false};
  MysticInteger uploads{1070, 4, true};
  MysticInteger posts{1078, 4, true};
  // The bits of flags.
  std::uint32_t locked_out = 0x001;
  std::uint32_t deleted = 0x004;
  std::uint32_t no_last_call = 0x010;  // the sysop's "exclude from caller statistics"
  std::uint32_t network = 0x100;       // another board's QWK network account

  bool operator==(const MysticLayout&) const = default;
};

// Mystic 1.10's layout (Free Pascal 3.2.2 on its own declarations, 1.10 A38).
inline constexpr MysticLayout kMystic110Layout{};

// The layout of the record RecUser in declarations, and the flag bits from its constants
// UserLockedOut, UserDeleted, UserNoLastCall and UserQWKNetwork where it declares them (else
// 1.10's). Throws a Failure naming the file, and the line where there is one, for a record
// that is not there, lacks one of the fields above, or gives one a type marvol does not read
// there (a string where a string is read; an integer where a number is; four bytes for LastOn).
MysticLayout mystic_layout_from(const PascalDeclarations& declarations, std::string_view file_name);

}  // namespace marvol::survey
