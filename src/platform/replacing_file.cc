#include "platform/replacing_file.h"

namespace marvol::platform {

bool is_temporary_name(std::string_view file_name) {
  if (file_name.size() != kTemporaryPrefix.size() + kTemporarySuffixLength ||
      !file_name.starts_with(kTemporaryPrefix)) {
    return false;
  }
  for (const char c : file_name.substr(kTemporaryPrefix.size())) {
    const bool letter_or_digit =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

}  // namespace marvol::platform
