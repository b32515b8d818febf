#include "platform/code_page.h"
#include "platform/failure.h"
#include "platform/win32_support.h"

namespace marvol::platform {

std::array<std::string, 256> code_page_437_to_utf8() {
  constexpr UINT kCodePage437 = 437;
  std::array<std::string, 256> table;
  for (int byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    // Without MB_USEGLYPHCHARS bytes below 32 become control characters, as the C library's
    // iconv gives them elsewhere, so every system shows a bulletin the same way.
    wchar_t wide[2] = {};
    const int wide_size = MultiByteToWideChar(kCodePage437, 0, &in, 1, wide, 2);
    if (wide_size <= 0) {
      throw Failure(windows_error_reason("code page 437", "cannot convert a byte", GetLastError()));
    }
    char out[8] = {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide, wide_size, out, sizeof out, nullptr, nullptr);
    if (size <= 0) {
      throw Failure(windows_error_reason("code page 437", "cannot convert a byte", GetLastError()));
    }
    table[static_cast<std::size_t>(byte)] = std::string(out, static_cast<std::size_t>(size));
  }
  return table;
}

}  // namespace marvol::platform
