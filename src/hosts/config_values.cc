/*
 * Picks one setting out of a configuration text, INI or JSON and Hjson, without building a tree of
 * the rest. The INI search goes line by line and stops at the first section. The other search
 * keeps a view of the text and one position that only moves forward: it goes down one object for
 * each name of the path and passes over the values of other keys. The methods that read or skip a
 * value expect the position on its first character, so blanks are skipped before they are called.
 * A missing name, an empty value and a text that cannot be read all give the same empty result.
 */
#include "hosts/config_values.h"

#include "platform/cp437.h"

namespace marvol::survey {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the same characters, valid as long as they are; a text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Only A to Z change, whatever the locale, so code page 437 bytes above 127 compare as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Makes an empty value count as a missing one: "name=" gives the same result as no such line.
std::optional<std::string> unless_empty(std::string value) {
  if (value.empty()) return std::nullopt;
  return value;
}

// A reader of JSON and Hjson texts that finds one value and passes over the rest.
class HjsonReader {
 public:
  // The text is not copied, so it must outlive the reader.
  explicit HjsonReader(std::string_view text) : text_(text) {}

  std::optional<std::string> find(std::initializer_list<std::string_view> path) {
    skip_blanks();
    // Hjson lets the outermost object go without its braces.
    const bool braces = take('{');
    return find_in_object(path.begin(), path.end(), braces);
  }

 private:
  using Names = std::initializer_list<std::string_view>::iterator;

  bool at_end() const { return at_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  bool take(char c) {
    // peek gives '\0' past the end as well as for a real zero byte, so at_end is needed to tell
    // the two apart.
    if (peek() != c || at_end()) return false;
    ++at_;
    return true;
  }
  void skip_to_line_end() {
    while (!at_end() && text_[at_] != '\n') ++at_;
  }

  // Blanks, line ends and the three kinds of comment.
  void skip_blanks() {
    while (!at_end()) {
      const char c = text_[at_];
      if (is_blank(c)) {
        ++at_;
      } else if (c == '#' || (c == '/' && peek(1) == '/')) {
        skip_to_line_end();
      } else if (c == '/' && peek(1) == '*') {
        const std::size_t end = text_.find("*/", at_ + 2);
        // A comment that is never closed takes the rest of the text, and the callers then find
        // themselves at the end.
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // name points at the key wanted at this depth. For {"general", "boardName"} the first call
  // passes over other keys until general, enters its object and calls itself for boardName, where
  // name + 1 is last and the value is read.
  std::optional<std::string> find_in_object(Names name, Names last, bool braces) {
    while (true) {
      skip_blanks();
      if (at_end()) return std::nullopt;
      if (braces && take('}')) return std::nullopt;
      const std::optional<std::string> key = read_key();
      if (!key) return std::nullopt;
      skip_blanks();
      if (!take(':')) return std::nullopt;
      skip_blanks();
      // Letter case counts here, unlike in the INI search.
      if (*key == *name) {
        if (name + 1 == last) return read_string();
        if (!take('{')) return std::nullopt;
        // The first key that matches decides: if the rest of the path is not inside it, a later
        // key of the same name is not tried.
        return find_in_object(name + 1, last, true);
      }
      if (!skip_value()) return std::nullopt;
      skip_blanks();
      // The comma is optional because Hjson also lets a line end part two members.
      take(',');
    }
  }

  std::optional<std::string> read_key() {
    if (peek() == '"' || peek() == '\'') return read_quoted(text_[at_]);
    const std::size_t start = at_;
    while (!at_end() && !is_blank(text_[at_]) && text_[at_] != ':' && text_[at_] != ',' &&
           text_[at_] != '{' && text_[at_] != '}' && text_[at_] != '[' && text_[at_] != ']') {
      ++at_;
    }
    // No character was taken, so a bracket, comma or colon stands where a key should. Stopping
    // here also keeps the callers' loops from running on without moving.
    if (at_ == start) return std::nullopt;
    return std::string(text_.substr(start, at_ - start));
  }

  // A string value: quoted, ''' multi-line, or quoteless to the end of its line.
  std::optional<std::string> read_string() {
    // This has to come before the test for a single quote, which would read the first two quotes
    // as an empty string.
    if (text_.substr(at_).starts_with("'''")) {
      const std::size_t end = text_.find("'''", at_ + 3);
      if (end == std::string_view::npos) return std::nullopt;
      std::string value(trimmed(text_.substr(at_ + 3, end - at_ - 3)));
      at_ = end + 3;
      return unless_empty(std::move(value));
    }
    if (peek() == '"' || peek() == '\'') {
      std::optional<std::string> value = read_quoted(text_[at_]);
      if (!value) return std::nullopt;
      return unless_empty(std::move(*value));
    }
    if (peek() == '{' || peek() == '[') return std::nullopt;
    const std::size_t start = at_;
    skip_to_line_end();
    // A quoteless string owns its whole line, commas and brackets included: "boardName: Pit, Ohio"
    // gives "Pit, Ohio".
    return unless_empty(std::string(trimmed(text_.substr(start, at_ - start))));
  }

  // A string in quote, its escapes read, the text as UTF-8.
  std::optional<std::string> read_quoted(char quote) {
    // The caller has seen the opening quote at this position; step past it.
    ++at_;
    std::string value;
    while (!at_end()) {
      const char c = text_[at_++];
      if (c == quote) return value;
      if (c != '\\') {
        // Bytes outside escapes are kept unchanged, so a text in code page 437 comes through as it
        // was.
        value += c;
        continue;
      }
      if (at_end()) return std::nullopt;
      const char escaped = text_[at_++];
      switch (escaped) {
        case 'b':
          value += '\b';
          break;
        case 'f':
          value += '\f';
          break;
        case 'n':
          value += '\n';
          break;
        case 'r':
          value += '\r';
          break;
        case 't':
          value += '\t';
          break;
        case 'u': {
          std::optional<char32_t> code_point = read_hex4();
          if (!code_point) return std::nullopt;
          // A pair of surrogates is one character.
          if (*code_point >= 0xD800 && *code_point < 0xDC00 && peek() == '\\' && peek(1) == 'u') {
            at_ += 2;
            const std::optional<char32_t> low = read_hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
            code_point = 0x10000 + ((*code_point - 0xD800) << 10) + (*low - 0xDC00);
          }
          platform::append_utf8(value, *code_point);
          break;
        }
        default:
          // An escaped quote, backslash or slash stands for itself, as does any other letter not
          // listed above.
          value += escaped;
      }
    }
    return std::nullopt;
  }

  std::optional<char32_t> read_hex4() {
    // Checked once for all four digits, so the loop can index freely. "00e9" gives 14 * 16 + 9 =
    // 233.
    if (at_ + 4 > text_.size()) return std::nullopt;
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
  }

  // Any value, passed over; false where the text cannot be read.
  bool skip_value() {
    const char c = peek();
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at_;
      while (true) {
        skip_blanks();
        if (at_end()) return false;
        if (take(close)) return true;
        // Commas are passed one at a time, so one before the closing bracket does no harm.
        if (take(',')) continue;
        if (c == '{') {
          if (!read_key()) return false;
          skip_blanks();
          if (!take(':')) return false;
          skip_blanks();
        }
        // Nested objects and arrays are passed over by the same method, which leaves the position
        // just after their closing bracket.
        if (!skip_value()) return false;
      }
    }
    if (c == '"' || c == '\'') {
      if (text_.substr(at_).starts_with("'''")) {
        const std::size_t end = text_.find("'''", at_ + 3);
        if (end == std::string_view::npos) return false;
        at_ = end + 3;
        return true;
      }
      return read_quoted(c).has_value();
    }
    // A number or a word ends at a comma or a closing bracket on its line (JSON); anything else
    // is a quoteless string, which runs to the end of its line.
    const std::size_t start = at_;
    while (!at_end() && !is_blank(text_[at_]) && text_[at_] != ',' && text_[at_] != '}' &&
           text_[at_] != ']') {
      ++at_;
    }
    const std::size_t word_end = at_;
    skip_inline_blanks();
    // In "port: 8888, x: 1" the word ends at the comma, which is left for the caller. In "title:
    // Two words, here" another word follows the blank, so the whole line is the value.
    if (at_end() || peek() == '\n' || peek() == ',' || peek() == '}' || peek() == ']' ||
        peek() == '#' || (peek() == '/' && (peek(1) == '/' || peek(1) == '*'))) {
      // False when nothing stood before the comma or bracket, as in "a: ,".
      return word_end > start;
    }
    skip_to_line_end();
    return true;
  }

  // Unlike skip_blanks this stops at '\n', since a line end closes a quoteless value.
  void skip_inline_blanks() {
    while (!at_end() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r')) ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::string> ini_top_value(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // The last line may lack its '\n'; then everything is removed and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.starts_with('[')) return std::nullopt;
    if (line.empty() || line.starts_with(';') || line.starts_with('#')) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // The whole key must match, so "names=x" is passed over when name is wanted.
    if (equal_ignoring_case(trimmed(line.substr(0, equals)), key)) {
      // Only the first '=' divides the line, so a value may hold others. The first matching line
      // decides, even when its value is empty.
      return unless_empty(std::string(trimmed(line.substr(equals + 1))));
    }
  }
  return std::nullopt;
}

std::optional<std::string> hjson_string(std::string_view text,
                                        std::initializer_list<std::string_view> path) {
  // find_in_object reads the first name at once, so an empty path must not reach it.
  if (path.size() == 0) return std::nullopt;
  return HjsonReader(text).find(path);
}

}  // namespace marvol::survey
