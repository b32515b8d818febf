#include "enigma_file.h"
#include "hosts/enigma_database.h"

namespace marvol::tools {

std::string enigma_location(const std::string& utf8) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    // A byte that starts a character (not a continuation byte 10xxxxxx).
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 &&
        ++characters > survey::kEnigmaLocationWidth) {
      return utf8.substr(0, at);
    }
  }
  return utf8;
}

}  // namespace marvol::tools
