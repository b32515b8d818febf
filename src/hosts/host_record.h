#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace marvol::survey {

// The last call of a user who never called.
inline constexpr std::int64_t kNeverCalled = std::numeric_limits<std::int64_t>::min();

// What the survey takes from one user of a host other than the native one, as the host's file
// keeps it, before the town and region are worked out. The texts point into the bytes the
// record was read from.
struct HostRecord {
  // Why the line or record cannot be read (a fixed text naming the field); nothing below is set.
  const char* failure = nullptr;
  // False for a user who is no caller: deleted, inactive, or another board's network account.
  // Then nothing below is set.
  bool caller = false;
  bool has_level = false;  // a host without security levels is never screened by line 4
  std::int64_t level = 0;
  // The user's name as the host keeps it (its alias or handle), for --exclude-user, up to a NUL,
  // byte 3 (Synchronet's padding) or a tab (user.tab's next field) where it holds one: found only
  // when a name is asked for, so that no record's reading pays for it. Empty where the reader takes
  // none.
  std::string_view name = {};
  // Where the caller lives: a free text typed by the caller ("Austin, TX") or, where the host
  // asks for them apart, a city and a state field with its country.
  std::string_view location = {};
  std::string_view city = {};
  std::string_view state = {};
  std::string_view country = {};
  std::string_view telephone = {};        // empty where the host keeps none
  std::int64_t calls = 0;                 // logons
  std::int64_t messages = 0;              // posts
  std::int64_t uploads = 0;               // files, not bytes
  std::int64_t downloads = 0;             // files, not bytes
  std::int64_t last_call = kNeverCalled;  // Unix time, UTC
};

// The widths of a host's free text fields, in characters (0: unknown): a text that fills its
// field may have been cut there.
struct TextWidths {
  std::size_t location = 0;
  std::size_t telephone = 0;
};

}  // namespace marvol::survey
