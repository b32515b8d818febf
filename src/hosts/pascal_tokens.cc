/*
 * Splits Pascal text into tokens, each with its offsets, line, conditional depth and the index of
 * the layout settings in force where it stands. A Reader goes through the text once, front to
 * back: it steps over blanks and comments, acts on the directives found in them, then reads one
 * token, until the text ends. Conditions are not evaluated, so the tokens of every branch come out
 * and the depth alone marks them. Settings are a growing list, where a change adds an entry and
 * earlier tokens keep theirs. Unclosed comments, unclosed texts and bad character codes throw a
 * Failure.
 */
#include "hosts/pascal_tokens.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <limits>
#include <string>

#include "platform/failure.h"

namespace marvol::survey {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upper_trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  std::string result;
  for (const char c : text) result += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return result;
}

// The value of digits in base, or false past 64 bits (a number no record size needs).
bool number_of(std::string_view digits, int base, std::int64_t& value) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  value = 0;
  for (const char c : digits) {
    const int digit = is_digit(c) ? c - '0' : lower(c) - 'a' + 10;
    // Tested before multiplying, so value never overflows. In base 10, 922337203685477580 may
    // still take a 7, which gives the largest int64, but an 8 lowers the limit to
    // 922337203685477579 and is refused.
    if (value > (kMost - digit) / base) return false;
    value = value * base + digit;
  }
  // No digits at all is a failure too, as when `#$` is followed by no hex digit.
  return !digits.empty();
}

// at_ is the next unread character, and it moves only through pass, which keeps line_ in step with
// it.
class Reader {
 public:
  Reader(std::string_view text, std::string_view file_name) : text_(text), file_name_(file_name) {
    // There must be a first entry before anything is read: read_token takes size() - 1 and setting
    // copies back().
    result_.settings.emplace_back();
  }

  // Moves the result out, so it can be called once per Reader.
  PascalTokens read() {
    while (skip_blanks_and_comments()) read_token();
    return std::move(result_);
  }

 private:
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw Failure(std::string(file_name_) + " line " + std::to_string(line) + ": " + what);
  }

  // Gives '\0' past the end, so the readers can look one or two characters ahead without a bounds
  // test.
  char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  void pass(std::size_t count) {
    for (std::size_t i = 0; i < count && at_ < text_.size(); ++i, ++at_) {
      if (text_[at_] == '\n') ++line_;
    }
  }

  // Steps over blanks, comments and directives (acting on the directives); false at the end.
  bool skip_blanks_and_comments() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // '\x1a' is passed over like a blank; text after it is still read.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\x1a') {
        pass(1);
      } else if (c == '/' && at(at_ + 1) == '/') {
        while (at_ < text_.size() && text_[at_] != '\n') pass(1);
      } else if (c == '{') {
        skip_comment(1, "}");
      } else if (c == '(' && at(at_ + 1) == '*') {
        skip_comment(2, "*)");
      } else {
        return true;
      }
    }
    return false;
  }

  void skip_comment(std::size_t opening, std::string_view closing) {
    // Taken before moving on, so the failure names the line where the comment opens.
    const int line = line_;
    // The search starts behind the opening, so the star of `(*)` does not also close it. The first
    // closing mark ends the comment: comments do not nest.
    const std::size_t end = text_.find(closing, at_ + opening);
    if (end == std::string_view::npos) fail(line, "a comment opened here has no end");
    if (at(at_ + opening) == '$') {
      // Must run before pass, while at_ still marks the opening. For `{$H-}` the body handed on is
      // `H-`.
      directive(text_.substr(at_ + opening + 1, end - at_ - opening - 1));
    }
    pass(end + closing.size() - at_);
  }

  void directive(std::string_view body) {
    std::size_t name_end = 0;
    while (name_end < body.size() && is_letter(body[name_end])) ++name_end;
    const std::string name = upper_trimmed(body.substr(0, name_end));
    const std::string argument = upper_trimmed(body.substr(name_end));
    // The prefix takes in IFDEF, IFNDEF and IFOPT as well as IF; IFEND shares it but closes a
    // level. ELSE matches nothing here or in setting, so both branches have the same depth.
    if (name.rfind("IF", 0) == 0 && name != "IFEND") {
      ++conditional_depth_;
    } else if (name == "ENDIF" || name == "IFEND" || name == "ENDC") {
      // An extra closing directive leaves the depth at zero.
      if (conditional_depth_ > 0) --conditional_depth_;
    } else if (name.size() == 1 && argument.find(',') != std::string::npos) {
      // A list of switches: {$H-,A1}
      std::size_t from = 0;
      // `H-,A1` is handed on as `H-` and then `A1`. The pieces hold no comma, so the recursion
      // goes one level down. After a trailing comma, from equals the size, which substr allows,
      // and the empty piece changes nothing.
      while (from <= body.size()) {
        const std::size_t comma = std::min(body.find(',', from), body.size());
        directive(body.substr(from, comma - from));
        from = comma + 1;
      }
    } else {
      setting(name, argument, body);
    }
  }

  // A directive that changes a setting of the layout: each to Mystic's value or away from it.
  void setting(const std::string& name, const std::string& argument, std::string_view body) {
    // Works on a copy, since tokens already read refer to the existing entry by its index.
    PascalSettings settings = result_.settings.back();
    std::string* changed = nullptr;
    bool mystics = false;
    const auto one_of = [&argument](std::initializer_list<std::string_view> values) {
      for (const std::string_view value : values) {
        if (argument == value) return true;
      }
      return false;
    };
    if (name == "PACKRECORDS" || name == "A" || name == "ALIGN") {
      changed = &settings.records;
      mystics = one_of({"1", "-", "OFF"});
    } else if (name == "MODE") {
      changed = &settings.mode;
      mystics = argument == "DELPHI";
    } else if (name == "H" || name == "LONGSTRINGS") {
      changed = &settings.strings;
      mystics = one_of({"-", "OFF"});
    } else if (name == "PACKSET") {
      changed = &settings.sets;
      mystics = argument == "1";
    } else if (name == "Z" || name == "PACKENUM" || name == "MINENUMSIZE") {
      changed = &settings.enums;
      mystics = argument == "1";
    } else {
      return;  // a directive that changes no layout
    }
    std::string now = mystics ? "" : "{$" + std::string(body) + "}";
    // Under {$IFDEF} it is not known whether it applies: unless it changes nothing, the
    // setting is no longer known.
    if (conditional_depth_ > 0 && now != *changed) {
      now = "{$" + std::string(body) + "} inside a {$IF...}";
    }
    // A directive that repeats the current state adds no entry.
    if (now == *changed) return;
    *changed = std::move(now);
    result_.settings.push_back(std::move(settings));
  }

  void read_token() {
    PascalToken token;
    token.begin = at_;
    token.line = line_;
    token.conditional_depth = conditional_depth_;
    token.settings = result_.settings.size() - 1;
    const char c = text_[at_];
    // `&` has two uses: before a letter it marks a name, and before a digit from 0 to 7 an octal
    // number. The token's begin includes the `&`, its text does not.
    if (is_letter(c) || (c == '&' && is_letter(at(at_ + 1)))) {
      if (c == '&') pass(1);  // &name: a name that may be a reserved word
      token.kind = PascalToken::Kind::kName;
      while (is_letter(at(at_)) || is_digit(at(at_))) {
        token.text += lower(text_[at_]);
        pass(1);
      }
    } else if (is_digit(c)) {
      read_decimal(token);
    } else if ((c == '$' && std::isxdigit(static_cast<unsigned char>(at(at_ + 1)))) ||
               (c == '%' && (at(at_ + 1) == '0' || at(at_ + 1) == '1')) ||
               (c == '&' && at(at_ + 1) >= '0' && at(at_ + 1) <= '7')) {
      read_based(token, c == '$' ? 16 : c == '%' ? 2 : 8);
    } else if (c == '\'' || (c == '#' && (is_digit(at(at_ + 1)) || at(at_ + 1) == '$'))) {
      read_text(token);
    } else {
      token.kind = PascalToken::Kind::kSymbol;
      // Two-character symbols are tried first, so `1..10` becomes `1`, `..` and `10`. Any other
      // character is a symbol by itself, so each call moves forward.
      const std::string_view two = text_.substr(at_, 2);
      const bool pair = two == ".." || two == ":=" || two == "<=" || two == ">=" || two == "<>";
      token.text = pair ? std::string(two) : std::string(1, c);
      pass(pair ? 2 : 1);
    }
    token.end = at_;
    result_.tokens.push_back(std::move(token));
  }

  void read_decimal(PascalToken& token) {
    const std::size_t from = at_;
    while (is_digit(at(at_))) pass(1);
    bool real = false;
    if (at(at_) == '.' && is_digit(at(at_ + 1))) {  // 1.5, but not the 1 of 1..10
      real = true;
      pass(1);
      while (is_digit(at(at_))) pass(1);
    }
    // An `e` counts as an exponent only if digits follow, with or without a sign: `2end` is the
    // number 2 and the name `end`.
    if (lower(at(at_)) == 'e' &&
        (is_digit(at(at_ + 1)) ||
         ((at(at_ + 1) == '+' || at(at_ + 1) == '-') && is_digit(at(at_ + 2))))) {
      real = true;
      // Takes the `e` and the sign or first digit; the loop takes the rest.
      pass(2);
      while (is_digit(at(at_))) pass(1);
    }
    // A real, or a whole number too large for int64, becomes kOtherNumber, and its number field
    // must not be relied on.
    const bool whole = !real && number_of(text_.substr(from, at_ - from), 10, token.number);
    token.kind = whole ? PascalToken::Kind::kNumber : PascalToken::Kind::kOtherNumber;
  }

  void read_based(PascalToken& token, int base) {
    pass(1);
    const std::size_t from = at_;
    const auto is_base_digit = [base](char d) {
      // The cast is needed because isxdigit is undefined for a negative char, which a byte above
      // 127 can be.
      if (base == 16) return std::isxdigit(static_cast<unsigned char>(d)) != 0;
      return d >= '0' && d < '0' + base;
    };
    while (is_base_digit(at(at_))) pass(1);
    const bool whole = number_of(text_.substr(from, at_ - from), base, token.number);
    token.kind = whole ? PascalToken::Kind::kNumber : PascalToken::Kind::kOtherNumber;
  }

  // 'It''s', #13#10 and runs of them: one text.
  void read_text(PascalToken& token) {
    token.kind = PascalToken::Kind::kText;
    for (;;) {
      if (at(at_) == '\'') {
        pass(1);
        for (;;) {
          // A text may not run over a line end, so a missing quote is reported at once and does
          // not swallow the lines below.
          if (at_ >= text_.size() || text_[at_] == '\n') fail(token.line, "a text has no end");
          // The doubled quote has to be tested before the single one, or `'It''s'` would end after
          // `It`.
          if (text_[at_] == '\'' && at(at_ + 1) == '\'') {
            token.text += '\'';
            pass(2);
          } else if (text_[at_] == '\'') {
            pass(1);
            break;
          } else {
            token.text += text_[at_];
            pass(1);
          }
        }
      } else if (at(at_) == '#' && (is_digit(at(at_ + 1)) || at(at_ + 1) == '$')) {
        pass(1);
        // A scratch token lets the number readers parse the code; only its kind and number are
        // used.
        PascalToken code;
        if (at(at_) == '$') {
          read_based(code, 16);
        } else {
          read_decimal(code);
        }
        if (code.kind != PascalToken::Kind::kNumber || code.number > 255) {
          fail(token.line, "a character code past 255");
        }
        token.text += static_cast<char>(code.number);
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  std::string_view file_name_;
  std::size_t at_ = 0;
  int line_ = 1;
  int conditional_depth_ = 0;
  PascalTokens result_;
};

}  // namespace

// The Reader keeps only views of text and file_name, so both must last until this returns.
PascalTokens read_pascal_tokens(std::string_view text, std::string_view file_name) {
  return Reader(text, file_name).read();
}

}  // namespace marvol::survey
