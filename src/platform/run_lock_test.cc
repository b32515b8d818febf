/*
 * Checks that a work directory admits one run at a time, is free again once the holder's RunLock
 * is gone, and is named in the reason when it does not exist. Each test works in its own
 * ScratchDirectory.
 */
#include "platform/run_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/testing/run_lock_failure.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::run_lock_failure;

TEST(RunLock, SecondLockIsRefusedWhileTheFirstIsHeldAndGrantedAfter) {
  testing::ScratchDirectory dir;
  const std::string path = dir.path().string();
  // Held in an optional so that reset() can end the lock midway, while path and dir live on for
  // the second try.
  std::optional<RunLock> first(std::in_place, path);

  const std::string refused = run_lock_failure(path);
  EXPECT_NE(refused.find("work directory " + path + ": another run holds it: process "),
            std::string::npos)
      << refused;

  first.reset();
  EXPECT_EQ(run_lock_failure(path), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the lock left a file behind";
}

TEST(RunLock, MissingDirectoryFailsNamingIt) {
  testing::ScratchDirectory dir;
  const std::string missing = dir / "gone";
  const std::string reason = run_lock_failure(missing);
  EXPECT_NE(reason.find("work directory " + missing + ": cannot open"), std::string::npos)
      << reason;
}

}  // namespace
}  // namespace marvol::platform
