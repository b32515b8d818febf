#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/testing/scratch.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

using testing::ScratchDirectory;

std::string failure_of_opening(const std::string& path, OpenMode mode, Links links) {
  try {
    File file(path, mode, links);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

// What must never be read, created or emptied in place of a file: each is refused with its
// reason, and a file behind another name keeps its bytes.
TEST(FileWindows, RefusesWhatIsNoFileOfItsOwn) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "USERS.DAT", "the host's users");
  ASSERT_TRUE(CreateHardLinkW(wide_name(dir / "CITY.DAT").c_str(),
                              wide_name(dir / "USERS.DAT").c_str(), nullptr));
  const struct {
    std::string path;
    OpenMode mode;
    Links links;
    std::string reason;
  } cases[] = {
      {dir / "CITY.DAT", OpenMode::kReadWriteEmpty, Links::kRefuse,
       "CITY.DAT: has other names (hard links)"},
      {dir.path().string(), OpenMode::kRead, Links::kFollow, ": is a directory, not a file"},
      {"NUL", OpenMode::kRead, Links::kFollow, "NUL: is a device, not a regular file"},
      {dir / "MISSING.DAT", OpenMode::kRead, Links::kFollow, "MISSING.DAT: cannot open: "},
  };
  for (const auto& c : cases) {
    const std::string reason = failure_of_opening(c.path, c.mode, c.links);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.path << ": " << reason;
  }
  EXPECT_EQ(testing::read_bytes(dir / "USERS.DAT"), "the host's users");
}

}  // namespace
}  // namespace marvol::platform
