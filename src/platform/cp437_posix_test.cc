// The table against the C library's converter, which the exports used before the table: every
// byte gives the character it gave, so an export is byte for byte what it was.
#include <iconv.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace marvol::platform {
namespace {

TEST(Cp437, EveryByteAsTheCLibrarysConverterGivesIt) {
  const iconv_t converter = iconv_open("UTF-8", "CP437");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the value iconv_open() fails with
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter here";
  for (int byte = 0; byte < 256; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
    EXPECT_EQ(utf8_from_cp437(std::string(1, in[0])), std::string(out, sizeof out - out_left))
        << "byte " << byte;
  }
  iconv_close(converter);
}

}  // namespace
}  // namespace marvol::platform
