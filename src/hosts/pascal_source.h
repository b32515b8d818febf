#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hosts/pascal_records.h"
#include "hosts/pascal_tokens.h"

// The declarations of a Pascal file as PascalDeclarations reads them: what each name declares,
// and the layout of a type or the value of a constant, computed when asked for. Split by what
// each part does: the declarations and their tokens (pascal_source.cc), types
// (pascal_types.cc), constant expressions (pascal_values.cc). For the files of this folder only.
namespace marvol::survey {

// No record of a users file comes near this; a larger size is a declaration gone wrong.
inline constexpr std::int64_t kLargestType = std::int64_t{1} << 30;
// Nor does one nest types, names of types or expressions this deep; deeper would only use up
// the stack.
inline constexpr int kDeepestNesting = 100;

struct PascalDeclaration {
  bool is_type = false;
  std::size_t name_token = 0;
  std::size_t begin = 0;  // the tokens of the type or of the value
  std::size_t end = 0;
};

// A type laid out, with what an array or a set needs of an ordinal type.
struct Shape {
  PascalType type;
  bool ordinal = false;
  std::int64_t low = 0;
  std::int64_t high = 0;
  std::vector<PascalField> fields;  // of a record
};

// The value of a constant expression.
struct Value {
  enum class Kind { kWhole, kText, kOther } kind = Kind::kOther;
  std::int64_t number = 0;
  std::string text;
};

char lower(char c);
std::string lower_case(std::string_view name);
bool same_name(std::string_view a, std::string_view b);  // Pascal names: in any case

template <typename Words>
bool contains(const Words& words, std::string_view word) {
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

inline bool contains(std::initializer_list<std::string_view> words, std::string_view word) {
  return contains<std::initializer_list<std::string_view>>(words, word);
}

class PascalSource {
 public:
  // Throws a Failure naming file_name and the line for a comment or text that has no end.
  PascalSource(std::string_view source, std::string name);

  std::string file_name;
  std::string text;
  PascalTokens tokens;
  std::vector<PascalDeclaration> declarations;
  std::unordered_map<std::string, std::vector<std::size_t>> by_name;  // in file order

  // Forgets what a call that failed left half done; each public call starts with it.
  void start() const;

  // The declaration of name (lower case) made before the token use, if any.
  std::optional<std::size_t> lookup(const std::string& name, std::size_t use) const;

  Shape type_of(std::size_t declaration) const;
  Value value_of(std::size_t declaration) const;

  // Throws a Failure naming the file, the token's line, the record and field laid out.
  [[noreturn]] void fail(std::size_t token_index, const std::string& what) const;
  // The tokens first to last as written, blanks made one, cut to 60 characters.
  std::string spelling(std::size_t first, std::size_t last) const;
  std::string written(std::size_t token_index) const;

  // The record and field being laid out, for reasons.
  mutable std::vector<std::string> path;

 private:
  // Where a declaration is read: its tokens [at, end).
  struct Cursor {
    std::size_t at;
    std::size_t end;
    int depth;  // of {$IF...}s around the declaration: its tokens lie within no others
  };

  void collect_declarations();
  std::size_t end_of_declaration(std::size_t from) const;

  const PascalToken* peek(const Cursor& cursor) const;
  bool next_is(const Cursor& cursor, std::string_view word) const;
  const PascalToken& take(Cursor& cursor, std::string_view expected) const;
  void expect(Cursor& cursor, std::string_view word) const;
  Cursor cursor_of(std::size_t declaration) const;
  const PascalSettings& settings_at(std::size_t token_index) const;

  Shape parse_type(Cursor& cursor) const;
  Shape parse_type_body(Cursor& cursor) const;
  Shape named_type(Cursor& cursor, std::size_t at) const;
  Shape built_in_type(std::size_t at) const;
  Shape parse_string(Cursor& cursor, std::size_t at) const;
  Shape parse_record(Cursor& cursor, std::size_t at, bool packed) const;
  Shape parse_array(Cursor& cursor) const;
  Shape parse_ordinal(Cursor& cursor) const;
  Shape parse_set(Cursor& cursor, std::size_t at) const;
  Shape parse_enumeration(Cursor& cursor, std::size_t at) const;
  Shape parse_subrange(Cursor& cursor) const;

  std::int64_t whole_value(Cursor& cursor) const;
  Value value(Cursor& cursor) const;
  Value term(Cursor& cursor) const;
  Value arithmetic(std::size_t at, const std::string& operation, const Value& left,
                   const Value& right) const;
  Value factor(Cursor& cursor) const;
  Value function_value(Cursor& cursor, std::size_t at) const;

  // What compute gives from the tokens of declaration, kept in cache; a declaration met again
  // while it is being computed is declared in terms of itself.
  template <typename Result, typename Compute>
  Result computed(std::vector<std::optional<Result>>& cache, std::size_t declaration,
                  Compute compute) const {
    if (cache[declaration]) return *cache[declaration];
    const std::size_t name_token = declarations[declaration].name_token;
    if (in_progress[declaration]) {
      fail(name_token, written(name_token) + " is declared in terms of itself");
    }
    in_progress[declaration] = true;
    Cursor cursor = cursor_of(declaration);
    Result result = compute(cursor);
    in_progress[declaration] = false;
    cache[declaration] = result;
    return result;
  }

  // Computed as asked for; one call at a time.
  mutable std::vector<std::optional<Shape>> types;
  mutable std::vector<std::optional<Value>> values;
  mutable std::vector<bool> in_progress;
  mutable int record_depth = 0;
  mutable int nesting = 0;  // of types and expressions being read, within each other

  // One level more of nesting while it lives; past kDeepestNesting a failure at token at.
  class Deeper {
   public:
    Deeper(const PascalSource& source, std::size_t at) : nesting_(source.nesting) {
      if (++nesting_ > kDeepestNesting) {
        source.fail(at, "types or expressions nested more than " + std::to_string(kDeepestNesting) +
                            " deep");
      }
    }
    ~Deeper() { --nesting_; }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;

   private:
    int& nesting_;
  };
};

}  // namespace marvol::survey
