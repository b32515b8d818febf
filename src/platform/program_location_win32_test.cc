#include <gtest/gtest.h>

#include <filesystem>

#include "platform/program_location.h"

namespace marvol::platform {
namespace {

// Unzipped, the programs and their example configuration lie in one directory.
TEST(ProgramLocationWindows, FilesOfTheZipLieBesideTheProgram) {
  const std::string directory = program_directory();
  ASSERT_TRUE(directory.ends_with("\\")) << directory;
  EXPECT_TRUE(std::filesystem::exists(directory + "platform_test.exe")) << directory;
  EXPECT_EQ(installed_file(".", "MARVOL.CFG", "fallback"), directory + "MARVOL.CFG");
  EXPECT_EQ(installed_file("bin", "MARVOL.CFG", "fallback"), "fallback");
}

}  // namespace
}  // namespace marvol::platform
