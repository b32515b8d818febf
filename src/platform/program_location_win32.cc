/*
 * Finds the program's directory from the running module's path.
 */
#include <string>

#include "platform/program_location.h"
#include "platform/win32_support.h"

namespace marvol::platform {

std::string program_directory() {
  std::wstring path(4096, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A path too long for the buffer comes back cut, with the buffer's size as length.
  if (length == 0 || length >= path.size()) return "";
  path.resize(length);
  const auto separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return "";
  path.resize(separator + 1);
  return oem_text(path);
}

}  // namespace marvol::platform
