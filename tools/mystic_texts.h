#pragma once

#include <string>
#include <string_view>

// The texts Mystic's new-user prompts keep of what a caller types, for make-users.
namespace marvol::tools {

// The sysop's "User Name Format", which Mystic applies to the City prompt too.
enum class MysticNameFormat { kAsTyped, kUpper, kLower, kProper };

// text as the format keeps it; proper case upper-cases a letter at the start or after a blank
// or "." and lower-cases every other (`PORTLAND, OR` is `Portland, Or`). Letters A to Z only.
std::string mystic_name_format(std::string_view text, MysticNameFormat format);

// A telephone number as Mystic keeps it with its "USA phone" setting: the digits only, the
// first ten, with dashes after the third and the sixth (`(512) 555-0102` is `512-555-0102`,
// `+1 716 555 0100` is `171-655-5010`); without it, the text upper-cased and cut at 15.
std::string mystic_usa_phone(std::string_view typed);
std::string mystic_free_phone(std::string_view typed);

}  // namespace marvol::tools
