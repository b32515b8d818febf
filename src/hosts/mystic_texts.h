#pragma once

#include <string>
#include <string_view>

#include "hosts/host.h"

// The texts Mystic's new-user prompts keep of what a caller types (its row's callers, for
// make-users).
namespace marvol::survey {

// text as the sysop's "User Name Format", which Mystic applies to the City prompt too, keeps it;
// proper case upper-cases a letter at the start or after a blank or "." and lower-cases every
// other (`PORTLAND, OR` is `Portland, Or`). Letters A to Z only.
std::string mystic_name_format(std::string_view text, NameFormat format);

// A telephone number as Mystic keeps it. With its "USA phone" setting: the digits only, the
// first ten, with dashes after the third and the sixth (`(512) 555-0102` is `512-555-0102`,
// `+1 716 555 0100` is `171-655-5010`); without it, the text upper-cased and cut at 15.
std::string mystic_telephone(std::string_view typed, bool usa_phone);

}  // namespace marvol::survey
