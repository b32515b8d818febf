#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Values read from the text of a host's own configuration file, for what marvol takes from it
// (the board's name). Only as much of each format is understood as finding one value takes;
// anything else in the file is passed over, not checked.
namespace marvol::survey {

// The value of key (letters in either case) among the lines before the first "[section]" of an
// INI text, blanks around it taken off; nothing when no such line is there or its value is empty.
// Lines starting with ";" or "#" are comments.
std::optional<std::string> ini_top_value(std::string_view text, std::string_view key);

// The string at path (each name a key of an object inside the one before, the first of the
// outermost object) of a JSON or Hjson text, its escapes read; nothing when a name is not there,
// the value is not a string or is empty, or the text cannot be read as far as it. Hjson's
// comments, keys without quotes, quoteless strings to the end of their line, ''-quoted strings
// and an outermost object without braces are understood.
std::optional<std::string> hjson_string(std::string_view text,
                                        std::initializer_list<std::string_view> path);

}  // namespace marvol::survey
