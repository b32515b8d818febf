#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The words, numbers, texts and symbols of a file of Free Pascal declarations, with the
// compiler settings in effect at each: what a reader of such a file needs to lay out its records.
namespace marvol::survey {

// The settings that change a record's layout, as in effect at one point of a file. Each is
// empty while it is the one Mystic builds with ({$MODE DELPHI}, {$PACKRECORDS 1},
// {$LONGSTRINGS OFF} in every unit), else the directive that changed it, for a reason to name.
struct PascalSettings {
  std::string records;  // fields packed, no gaps: {$PACKRECORDS 1}, {$A1}
  std::string mode;     // Delphi mode: Integer is LongInt, enumerations and sets of few bytes
  std::string strings;  // short strings: String is String[255]
  std::string sets;     // sets as small as their elements allow: {$PACKSET 1}
  std::string enums;    // enumerations in one byte: {$PACKENUM 1}
};

struct PascalToken {
  enum class Kind {
    kName,         // text in lower case (Pascal names are the same in any case)
    kNumber,       // number holds it
    kOtherNumber,  // a real number, or a whole one past 64 bits
    kText,         // a quoted text or character codes ('abc', #13#10): text holds its bytes
    kSymbol,       // text holds it: ".." ":=" "(" ...
  };
  Kind kind = Kind::kSymbol;
  std::string text;
  std::int64_t number = 0;
  std::size_t begin = 0;  // where the token is in the file, as byte offsets
  std::size_t end = 0;
  int line = 0;
  int conditional_depth = 0;  // how many {$IF...} ... {$ENDIF} pairs the token lies within
  std::size_t settings = 0;   // the index in PascalTokens::settings of those in effect here

  bool is(std::string_view word) const { return kind != Kind::kText && text == word; }
};

struct PascalTokens {
  std::vector<PascalToken> tokens;
  std::vector<PascalSettings> settings;  // the first is Mystic's own
};

// The tokens of text, comments and directives left out. Comments are `{ }`, `(* *)` and `//`
// to the end of the line, none nested (as in Delphi mode); `{$...}` and `(*$...*)` are
// directives. Throws a Failure naming file_name and the line of a comment or text that has no
// end.
PascalTokens read_pascal_tokens(std::string_view text, std::string_view file_name);

}  // namespace marvol::survey
