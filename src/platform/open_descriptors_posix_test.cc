// Every way out of a replacement or a run lock, the normal ones and the refusals, gives back every
// descriptor it opened: a run that replaces many files, or is refused and retried by a service,
// must not run out of them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/replacing_file.h"
#include "platform/run_lock.h"
#include "platform/run_lock_record.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScratchDirectory;
using testing::write_bytes;

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

struct Way {
  const char* name;
  std::function<void(const ScratchDirectory& dir)> go;
};

class OpenDescriptors : public ::testing::TestWithParam<Way> {};

TEST_P(OpenDescriptors, AreAllGivenBack) {
  ScratchDirectory dir;
  write_bytes(dir / "BULLETIN.TXT", "old");
  // A killed run's temporary file, which every replacement opens to clear away.
  write_bytes(dir / ".marvol-Ab3dE9", "half");
  const std::size_t before = open_descriptors();
  GetParam().go(dir);
  EXPECT_EQ(open_descriptors(), before);
}

const Way kWays[] = {
    {"ReplacementCommitted",
     [](const ScratchDirectory& dir) {
       ReplacingFile replacing(dir / "BULLETIN.TXT");
       replacing.file().write_at(0, "new", 3);
       replacing.commit();
       EXPECT_EQ(read_bytes(dir / "BULLETIN.TXT"), "new");
     }},
    {"ReplacementAbandoned",
     [](const ScratchDirectory& dir) {
       { ReplacingFile replacing(dir / "BULLETIN.TXT"); }
       EXPECT_EQ(read_bytes(dir / "BULLETIN.TXT"), "old");
     }},
    {"ReplacementRefusedAfterTheTemporaryIsWritten",
     [](const ScratchDirectory& dir) {
       ReplacingFile replacing(dir / "BULLETIN.TXT");
       // Another program takes the temporary file's name meanwhile.
       fs::remove(replacing.temporary_path());
       write_bytes(replacing.temporary_path(), "theirs");
       EXPECT_THROW(replacing.commit(), Failure);
     }},
    {"ReplacementOfADirectoryRefused",
     [](const ScratchDirectory& dir) {
       fs::create_directory(dir / "AREA");
       EXPECT_THROW(ReplacingFile(dir / "AREA"), Failure);
     }},
    {"ReplacementInAMissingDirectoryRefused",
     [](const ScratchDirectory& dir) {
       EXPECT_THROW(ReplacingFile(dir / "gone/BULLETIN.TXT"), Failure);
     }},
    {"RunLockTakenAndLetGo",
     [](const ScratchDirectory& dir) { RunLock lock(dir.path().string()); }},
    {"RunLockRefusedWhileHeld",
     [](const ScratchDirectory& dir) {
       const RunLock held(dir.path().string());
       EXPECT_THROW(RunLock(dir.path().string()), Failure);
     }},
    {"RunLockRefusedOnALink",
     [](const ScratchDirectory& dir) {
       fs::create_symlink(dir / "BULLETIN.TXT", dir / std::string(kRunLockFileName));
       EXPECT_THROW(RunLock(dir.path().string()), Failure);
     }},
    {"RunLockRefusedOnADirectory",
     [](const ScratchDirectory& dir) {
       fs::create_directory(dir / std::string(kRunLockFileName));
       EXPECT_THROW(RunLock(dir.path().string()), Failure);
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryWay, OpenDescriptors, ::testing::ValuesIn(kWays),
                         [](const auto& way) { return std::string(way.param.name); });

}  // namespace
}  // namespace marvol::platform
