/*
 * Turns the token list of one Pascal file into an index of its type and constant declarations, and
 * supplies the tools for reading them. The constructor tokenizes the text, then makes one pass
 * that notes each declaration's name token and the token range after its `=`, without interpreting
 * it. Later work looks a name up, walks its range with a Cursor through peek, take and expect, and
 * reports trouble through fail, which throws. Progress is kept in mutable members of const
 * methods, so start must come before a computation and two computations cannot overlap.
 */
#include "hosts/pascal_source.h"

#include <algorithm>
#include <utility>

#include "platform/failure.h"

namespace marvol::survey {

using Kind = PascalToken::Kind;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_case(std::string_view name) {
  std::string result;
  for (const char c : name) result += lower(c);
  return result;
}

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters of b as
  // a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

// Member order matters: text is stored before the tokens are read from it, and token offsets index
// that copy. The caches are sized once the declarations are known, as they share their index;
// in_progress gets its size only in start.
PascalSource::PascalSource(std::string_view source, std::string name)
    : file_name(std::move(name)), text(source), tokens(read_pascal_tokens(text, file_name)) {
  collect_declarations();
  types.resize(declarations.size());
  values.resize(declarations.size());
}

void PascalSource::collect_declarations() {
  enum class Section { kNone, kType, kConst } section = Section::kNone;
  const std::vector<PascalToken>& all = tokens.tokens;
  std::size_t i = 0;
  while (i < all.size()) {
    const PascalToken& token = all[i];
    if (token.kind == Kind::kName) {
      if (token.text == "type") {
        section = Section::kType;
        ++i;
        continue;
      }
      if (token.text == "const" || token.text == "resourcestring") {
        section = Section::kConst;
        ++i;
        continue;
      }
      if (token.text == "implementation") return;
      // These words close the section. Without that, the `Integer =` in `procedure P(x: Integer =
      // 1)` after a type section would be taken for a declaration.
      if (contains({"var", "threadvar", "label", "uses", "unit", "interface", "program", "library",
                    "procedure", "function", "constructor", "destructor", "begin", "initialization",
                    "finalization", "exports", "operator"},
                   token.text)) {
        section = Section::kNone;
        ++i;
        continue;
      }
    }
    const bool named = token.kind == Kind::kName && i + 1 < all.size();
    if (section != Section::kNone && named && all[i + 1].is("=")) {
      // For `TId = Word;` with its name at token 10, begin is 12 and end is 13, the `;`. Resuming
      // past the end keeps what stands inside a record from being indexed; with no `;`, end is the
      // token count and the loop stops.
      const std::size_t end = end_of_declaration(i + 2);
      by_name[token.text].push_back(declarations.size());
      declarations.push_back({section == Section::kType, i, i + 2, end});
      i = end + 1;
    } else if (section == Section::kConst && named && all[i + 1].is(":")) {
      i = end_of_declaration(i + 2) + 1;  // a typed constant: a variable, no layout
    } else {
      ++i;
    }
  }
}

// The `;` that ends a declaration starting at from (records and brackets nested).
std::size_t PascalSource::end_of_declaration(std::size_t from) const {
  const std::vector<PascalToken>& all = tokens.tokens;
  int depth = 0;
  for (std::size_t i = from; i < all.size(); ++i) {
    const PascalToken& token = all[i];
    // `class of TBase;` and a forward `class;` have no `end` of their own, so counting them would
    // run the declaration on into those after it.
    const bool opens_body = i + 1 < all.size() && !all[i + 1].is("of") && !all[i + 1].is(";");
    if ((token.kind == Kind::kName &&
         (token.text == "record" ||
          (opens_body && contains({"object", "class", "interface"}, token.text)))) ||
        token.is("(") || token.is("[")) {
      ++depth;
    } else if (token.is("end") || token.is(")") || token.is("]")) {
      // Held at zero, because a stray closer that made the depth negative would hide the next `;`.
      depth = std::max(depth - 1, 0);
    } else if (token.is(";") && depth == 0) {
      return i;
    }
  }
  return all.size();
}

void PascalSource::fail(std::size_t token_index, const std::string& what) const {
  const std::vector<PascalToken>& all = tokens.tokens;
  // A cursor that ran out may stand one past the last token, so the index is held to the last one.
  const int line = all.empty() ? 1 : all[std::min(token_index, all.size() - 1)].line;
  std::string where;
  for (const std::string& step : path) where += (where.empty() ? "" : ".") + step;
  throw Failure(file_name + " line " + std::to_string(line) +
                (where.empty() ? "" : " (" + where + ")") + ": " + what);
}

std::string PascalSource::spelling(std::size_t first, std::size_t last) const {
  const std::vector<PascalToken>& all = tokens.tokens;
  const std::string_view source(text);
  // Cut from the source, since a name token's text is in lower case and a quoted text's has lost
  // its quotes.
  const std::string_view written =
      source.substr(all[first].begin, all[last].end - all[first].begin);
  std::string result;
  for (const char c : written) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!blank) {
      result += c;
    } else if (!result.empty() && result.back() != ' ') {
      result += ' ';
    }
  }
  if (result.size() > 60) result = result.substr(0, 57) + "...";
  return result;
}

std::string PascalSource::written(std::size_t token_index) const {
  return spelling(token_index, token_index);
}

std::optional<std::size_t> PascalSource::lookup(const std::string& name, std::size_t use) const {
  const auto found = by_name.find(name);
  if (found == by_name.end()) return std::nullopt;
  std::optional<std::size_t> result;
  for (const std::size_t index : found->second) {
    // Indexes are in file order, so the first declaration at or after the use ends the search.
    if (declarations[index].name_token >= use) break;
    if (result) {
      fail(use, written(declarations[index].name_token) + " is declared twice (lines " +
                    std::to_string(tokens.tokens[declarations[*result].name_token].line) + " and " +
                    std::to_string(tokens.tokens[declarations[index].name_token].line) +
                    "), under different {$IF...}s or by mistake");
    }
    result = index;
  }
  return result;
}

const PascalToken* PascalSource::peek(const Cursor& cursor) const {
  return cursor.at < cursor.end ? &tokens.tokens[cursor.at] : nullptr;
}

bool PascalSource::next_is(const Cursor& cursor, std::string_view word) const {
  const PascalToken* token = peek(cursor);
  return token != nullptr && token->is(word);
}

const PascalToken& PascalSource::take(Cursor& cursor, std::string_view expected) const {
  const PascalToken* token = peek(cursor);
  if (token == nullptr)
    fail(cursor.at, "the declaration ends where " + std::string(expected) + " was expected");
  // Only take compares depths; peek does not. Reading on past a token at another depth could mix
  // the branches of a conditional into one layout.
  if (token->conditional_depth != cursor.depth) {
    fail(cursor.at, "part of the declaration lies inside {$IF...} ... {$ENDIF}");
  }
  ++cursor.at;
  return *token;
}

void PascalSource::expect(Cursor& cursor, std::string_view word) const {
  // Kept before take moves the cursor, so the failure points at the wrong token and not at the one
  // after it.
  const std::size_t at = cursor.at;
  if (!take(cursor, "\"" + std::string(word) + "\"").is(word)) {
    fail(at, "\"" + std::string(word) + "\" was expected, not \"" + written(at) + "\"");
  }
}

PascalSource::Cursor PascalSource::cursor_of(std::size_t declaration) const {
  const PascalDeclaration& d = declarations[declaration];
  // The depth is that of the name, so a declaration wholly inside one {$IF...} can still be read.
  return {d.begin, d.end, tokens.tokens[d.name_token].conditional_depth};
}

const PascalSettings& PascalSource::settings_at(std::size_t token_index) const {
  return tokens.settings[tokens.tokens[token_index].settings];
}

void PascalSource::start() const {
  // A Failure thrown in mid-computation leaves flags set and the depths raised, and a later call
  // would then report a false cycle or too deep a nesting. The caches stay, as they hold only
  // finished results.
  std::fill(in_progress.begin(), in_progress.end(), false);
  in_progress.resize(declarations.size(), false);
  path.clear();
  record_depth = 0;
  nesting = 0;
}

}  // namespace marvol::survey
