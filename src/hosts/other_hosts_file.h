#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace marvol::survey {

// Another host's users file under the native host's name: which one, and the --host that reads
// it.
struct OtherHostsFile {
  std::string_view file;  // "a WWIV user.lst"
  std::string_view host;  // "wwiv"
};

// The first bytes read from the native USERS.DAT: enough for every test below.
inline constexpr std::size_t kOtherHostsFileHead = 9 * 1024;

// Whether a native users file of length bytes that starts with head is unmistakably another
// host's, by tests no file of the native host's 1024-byte records passes but by chance of a
// kind no board's file shows:
// - Synchronet's user.tab: the length a multiple of 1000; byte 999 a line feed; at least 40 tabs
//   before it; the line starting with the user's number, digits then a tab.
// - Synchronet's user.dat: the length a multiple of 834; at least 300 of the first 834 bytes
//   ETX (byte 3), the host's padding; its misc field (8 bytes at 538) hexadecimal digits padded
//   with ETX.
// - WWIV's user.lst: the length a multiple of 1024 of at least two records; of WWIV's records 1
//   to 8 (native records 2 to 9) that are there, at least one not blank (bytes 0 to 199 not all
//   zero), and each that is not blank holding printable texts ended by a NUL within WWIV's
//   fields (name 0/31, telephone 59/13, city 116/31, state 147/3, country 150/4, last call
//   174/9), a state of none or two letters, a country of none to three letters, a last call
//   empty or "MM/DD/YY"; and at least one such "MM/DD/YY".
std::optional<OtherHostsFile> other_hosts_file(std::string_view head, std::uint64_t length);

}  // namespace marvol::survey
