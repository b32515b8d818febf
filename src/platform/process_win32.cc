#include <cstdio>

#include "platform/process.h"
#include "platform/win32_support.h"

namespace marvol::platform {

void prepare_process() {
  // A scheduled task may start with no standard streams: they go to the null device, so console
  // text goes nowhere instead of failing or landing in a file the run opens.
  const struct {
    std::FILE* stream;
    DWORD which;
    const char* mode;
  } streams[] = {{stdin, STD_INPUT_HANDLE, "rb"},
                 {stdout, STD_OUTPUT_HANDLE, "wb"},
                 {stderr, STD_ERROR_HANDLE, "wb"}};
  for (const auto& s : streams) {
    const HANDLE handle = GetStdHandle(s.which);
    if (_fileno(s.stream) < 0 || handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      if (std::freopen("NUL", s.mode, s.stream) == nullptr) continue;
    }
  }
  // No dialog box asking for a disk in drive A: or about a fault: an unattended run reports the
  // failure and ends.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
}

std::uint64_t current_process_id() { return GetCurrentProcessId(); }

}  // namespace marvol::platform
