/*
 * Carries text and handles between the program's narrow, descriptor-based side and the wide,
 * handle-based Windows calls. The two conversions ask the system for the size first and then fill
 * a string of that size. A failed wide_name() throws a reason built by windows_error_reason(),
 * which itself uses oem_text() to bring the system's message back.
 */
#include "platform/win32_support.h"

#include <io.h>

#include <string_view>

#include "platform/failure.h"

namespace marvol::platform {

std::wstring wide_name(const std::string& name) {
  // A length of zero makes the conversion call fail, so an empty name has to be answered before
  // it.
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  const int wide_size = MultiByteToWideChar(CP_OEMCP, 0, name.data(), size, nullptr, 0);
  if (wide_size <= 0) {
    throw Failure(windows_error_reason(name, "cannot convert the name", GetLastError()));
  }
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, name.data(), size, wide.data(), wide_size);
  return wide;
}

std::string oem_text(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int narrow_size =
      WideCharToMultiByte(CP_OEMCP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  // This runs while a failure's reason is being put together, so it gives a placeholder rather
  // than throwing a second failure.
  if (narrow_size <= 0) return "?";
  std::string narrow(static_cast<std::size_t>(narrow_size), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, text.data(), size, narrow.data(), narrow_size, nullptr, nullptr);
  return narrow;
}

std::string windows_error_reason(const std::string& path, const std::string& what, DWORD error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text;
  if (length > 0 && message != nullptr) text.assign(message, length);
  // The system allocated the buffer for this call, so it is freed here once its text has been
  // copied.
  if (message != nullptr) LocalFree(message);
  // The system's texts end with a full stop and a line end; a reason is one line.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  std::string reason = path + ": " + what + ": ";
  if (text.empty()) return reason + "Windows error " + std::to_string(error);
  return reason + oem_text(text);
}

HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

int descriptor_taking(OwnedHandle& handle, int flags) {
  const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle.get()), flags);
  // Only a successful call moves ownership to the descriptor; releasing earlier would leak the
  // handle on failure, and not releasing would close it twice.
  if (descriptor >= 0) handle.release();
  return descriptor;
}

}  // namespace marvol::platform
