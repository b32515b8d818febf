/*
 * Writes 3000 users for each of three record layouts and decodes them from the raw bytes with the
 * host's reader. The sizes and offsets are spelled out here, not taken from the host's
 * description, so a changed layout fails the test. A second test covers the refusal to replace a
 * file, on the path for files of records.
 */
#include "host_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hosts/synchronet.h"
#include "hosts/testing/host_files.h"
#include "hosts/wwiv.h"
#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::tools {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;

Options file_options(const ScratchDirectory& dir, HostKind host, bool user_dat = false) {
  Options options;
  options.users = 3000;
  options.towns = 120;
  options.host = host;
  options.user_dat = user_dat;
  options.area_codes = survey::AreaCodeTable::kCurrent;
  options.output = dir / "users";
  return options;
}

// Each file read by marvol's reader of its host: every user is read, deleted, inactive and
// network accounts are a share of them, and some figures are past what 16 bits hold.
TEST(HostFile, EveryUserReadsBackThroughTheHostsReader) {
  struct Case {
    const char* name;
    HostKind host;
    bool user_dat;
    std::size_t length;
    std::size_t first;  // the offset of user 1
  };
  // User n starts at first + (n - 1) * length: in user.lst, user 2 is at 1024 + 1024 = 2048, after
  // one leading record of zero bytes.
  const Case cases[] = {{"user.tab", HostKind::kSynchronet, false, 1000, 0},
                        {"user.dat", HostKind::kSynchronet, true, 834, 0},
                        {"user.lst", HostKind::kWwiv, false, 1024, 1024}};
  for (const Case& c : cases) {
    ScratchDirectory dir;
    const Options options = file_options(dir, c.host, c.user_dat);
    const GeneratedSummary summary = write_host_file(options);
    EXPECT_EQ(summary.users, 3000u);
    const std::string file = read_bytes(options.output);
    // Fatal, because the loop below reads at fixed offsets and would run past the end of a shorter
    // file.
    ASSERT_EQ(file.size(), c.first + 3000 * c.length) << c.name;
    EXPECT_EQ(file.substr(0, c.first), std::string(c.first, '\0'));
    std::size_t callers = 0, large = 0, with_region_part = 0;
    for (std::size_t n = 0; n < 3000; ++n) {
      const char* bytes = file.data() + c.first + n * c.length;
      const survey::HostRecord user = survey::testing::decoded(written_file(options), bytes, n + 1);
      ASSERT_EQ(user.failure, nullptr) << c.name << " user " << n + 1 << ": " << user.failure;
      if (!user.caller) continue;
      ++callers;
      if (user.calls > 32767 || user.downloads > 32767) ++large;
      // The region may stand after a comma in one location field or in a state field of its own,
      // depending on the host.
      if (user.location.find(',') != std::string_view::npos || !user.state.empty()) {
        ++with_region_part;
      }
    }
    // host_status() leaves 92 to 94 percent active or locked, depending on the statuses the host
    // keeps: 2760 to 2820 of 3000.
    EXPECT_GT(callers, 2700u) << c.name;
    EXPECT_LT(callers, 2950u) << c.name;
    EXPECT_GT(large, 0u) << c.name;
    EXPECT_GT(with_region_part, 1500u) << c.name;
  }
}

TEST(HostFile, AnExistingFileIsKeptWithoutForce) {
  ScratchDirectory dir;
  const Options options = file_options(dir, HostKind::kWwiv);
  platform::testing::write_bytes(options.output, "the board's users");
  EXPECT_THROW(write_host_file(options), Failure);
  EXPECT_EQ(read_bytes(options.output), "the board's users");
}

}  // namespace
}  // namespace marvol::tools
