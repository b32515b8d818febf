#pragma once

#include <cstdio>
#include <string_view>

namespace marvol::fuzz {

// Writes text to standard error with every byte outside printable ASCII as \xNN, so that a
// fuzzer's report shows the exact input whatever it holds.
inline void print_escaped(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      std::fputc(byte, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", byte);
    }
  }
}

}  // namespace marvol::fuzz
