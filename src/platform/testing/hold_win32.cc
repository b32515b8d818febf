// hold: a helper of the Windows end-to-end check. It holds what a second program meets while
// marvol runs, until its standard input ends, and writes "held" once it holds it:
//   hold lock DIRECTORY   the run lock of a run in DIRECTORY
//   hold open FILE        FILE open as a program showing it to a caller has it: others may read
//                         it, but not write, delete or replace it
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/failure.h"
#include "platform/run_lock.h"
#include "platform/win32_support.h"

int main(int argc, char** argv) {
  using namespace marvol::platform;
  if (argc != 3 || (std::strcmp(argv[1], "lock") != 0 && std::strcmp(argv[1], "open") != 0)) {
    std::fputs("usage: hold lock DIRECTORY | hold open FILE\n", stderr);
    return 2;
  }
  try {
    std::optional<RunLock> lock;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (std::strcmp(argv[1], "lock") == 0) {
      lock.emplace(argv[2]);
    } else {
      file = CreateFileW(wide_name(argv[2]).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        throw marvol::Failure(windows_error_reason(argv[2], "cannot open", GetLastError()));
      }
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  } catch (const marvol::Failure& failure) {
    std::fprintf(stderr, "hold: %s\n", failure.what());
    return 1;
  }
  return 0;
}
