#include "platform/replacing_file.h"

#include <random>
#include <utility>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/run_lock.h"

namespace marvol::platform {
namespace {

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kCreateTries = 100;

std::string random_temporary_name() {
  static std::mt19937_64 generator{std::random_device{}() ^ (current_process_id() << 32)};
  std::string name(kTemporaryPrefix);
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kNameLetters - 2);
  for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) name += kNameLetters[letter(generator)];
  return name;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target)
    : target_(resolve_target(target)),
      directory_(directory_of(target_)),
      directory_handle_(open_directory(target)) {
  remove_left_temporaries_here();
  for (int attempt = 0; attempt < kCreateTries; ++attempt) {
    // Everything that may throw comes before the file exists, so that nothing is left open.
    std::string name = random_temporary_name();
    std::string path = directory_ + name;
    // Reasons name the file being replaced, which is what the sysop knows.
    std::string shown = target_ + " (written as " + name + ")";
    const int descriptor = create_temporary(name, path, target);
    if (descriptor < 0) continue;
    temporary_name_ = std::move(name);
    temporary_path_ = std::move(path);
    file_ = File(std::move(shown), descriptor);
    return;
  }
  throw Failure(target + ": cannot create: no free temporary name in its directory");
}

ReplacingFile::~ReplacingFile() {
  if (!committed_) remove_temporary();
}

void ReplacingFile::commit() {
  take_over_target_attributes();
  file_.sync();
  // The last moment a stop leaves the old file in place, and the last at which a run that lost
  // its lock puts nothing of a tally another run may have touched in place.
  stop_if_asked();
  confirm_run_lock();
  put_in_place();
}

}  // namespace marvol::platform
