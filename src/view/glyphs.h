#pragma once

#include <array>
#include <string>
#include <string_view>

namespace marvol::view {

// The UTF-8 text of the glyph a PC screen shows for each code page 437 byte.
class Glyphs {
 public:
  Glyphs();
  std::string_view operator[](unsigned char byte) const { return utf8_[byte]; }

 private:
  std::array<std::string, 256> utf8_;
};

}  // namespace marvol::view
