/*
 * Builds the table from code page 437 bytes to UTF-8 by sending each of the 256 byte values
 * through one iconv descriptor, opened before the loop and closed however the function ends.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/file.h"

namespace marvol::platform {
namespace {

class Converter {
 public:
  Converter() : handle_(iconv_open("UTF-8", "CP437")) {
    // iconv_open reports failure as -1, not null. Throwing here means the destructor never closes
    // that value.
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw Failure(system_error_reason("iconv", "no CP437 to UTF-8 converter", errno));
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string convert(char byte) {
    char in[1] = {byte};
    char out[8] = {};
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    if (iconv(handle_, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
      throw Failure(system_error_reason("iconv", "cannot convert a code page 437 byte", errno));
    }
    // The length is the space used, so byte 0 gives one NUL, not an empty string; byte 0x82 leaves
    // 6 of 8, giving 2 bytes.
    return std::string(out, sizeof out - out_left);
  }

 private:
  iconv_t handle_;
};

}  // namespace

std::array<std::string, 256> code_page_437_to_utf8() {
  Converter converter;
  std::array<std::string, 256> table;
  for (int byte = 0; byte < 256; ++byte) {
    table[static_cast<std::size_t>(byte)] = converter.convert(static_cast<char>(byte));
  }
  return table;
}

}  // namespace marvol::platform
