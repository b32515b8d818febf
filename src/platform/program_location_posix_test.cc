#include "platform/program_location.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace marvol::platform {
namespace {

TEST(ProgramLocation, DirectoryIsThatOfTheRunningProgram) {
  const std::string directory = program_directory();
  ASSERT_TRUE(directory.ends_with("/")) << directory;
  EXPECT_TRUE(std::filesystem::exists(directory + "platform_test")) << directory;
}

TEST(ProgramLocation, InstalledFileIsFoundFromThePrefixOfTheProgram) {
  // This test program runs from the build tree, never from PREFIX/<directory>/, unless the
  // directory is its own.
  const std::string directory = program_directory();
  EXPECT_EQ(installed_file("bin", "share/doc/x", "/fallback"), "/fallback");
  const std::string own = std::filesystem::path(directory).parent_path().filename().string();
  const std::string prefix = directory.substr(0, directory.size() - own.size() - 1);
  EXPECT_EQ(installed_file(own, "share/doc/x", "/fallback"), prefix + "share/doc/x");
}

}  // namespace
}  // namespace marvol::platform
