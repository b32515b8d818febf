#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The layout of a record type declared in Free Pascal, computed from the declarations as the
// compiler would lay it out for Mystic, whose users file is an array of such records and whose
// installs publish their declarations in this syntax. Records are packed (no gaps), so a
// field's offset is the sum of the sizes before it.
namespace marvol::survey {

class PascalSource;

enum class PascalKind {
  kInteger,
  kBoolean,
  kChar,
  kEnumeration,
  kReal,
  kString,
  kSet,
  kArray,
  kRecord
};

struct PascalType {
  PascalKind kind = PascalKind::kInteger;
  std::size_t size = 0;      // bytes
  bool is_signed = false;    // of an integer
  std::size_t capacity = 0;  // of a string: the n of String[n], which takes n + 1 bytes
  std::string spelling;      // as the declaration writes it ("LongInt", "String[25]")
};

struct PascalField {
  std::string name;  // as the declaration writes it
  std::size_t offset = 0;
  PascalType type;
  int line = 0;  // of its declaration
};

struct PascalRecord {
  std::string name;
  std::size_t size = 0;
  std::vector<PascalField> fields;  // in order; the fields of a nested record are inside its type

  // The field of that name in any case, or nullptr.
  const PascalField* field(std::string_view field_name) const;
};

// The type and constant declarations of a file of Pascal source (a unit, an include file).
// Only what a layout needs is computed, when it is asked for, so declarations of other kinds
// (pointers, classes, procedures) elsewhere in the file are no obstacle. Every name is taken as
// declared before its use, as Pascal does: `Integer = SmallInt;` and `Word = SmallWord;` redefine
// the built-in names for what follows.
class PascalDeclarations {
 public:
  // Throws a Failure naming file_name and the line for a comment or text that has no end.
  PascalDeclarations(std::string_view text, std::string file_name);
  ~PascalDeclarations();
  PascalDeclarations(PascalDeclarations&&) noexcept;
  PascalDeclarations& operator=(PascalDeclarations&&) noexcept;

  // The layout of the record type of that name. Throws a Failure naming the file and the line
  // where the type is missing or holds what cannot be laid out for sure: a pointer, a class, a
  // variant part, a type whose size depends on the platform or on a compiler setting the file
  // changed, a name declared twice or under {$IFDEF}, a size past 1 GiB.
  PascalRecord record(std::string_view type_name) const;

  // The value of the whole-number constant of that name; nothing where none is declared.
  // Throws a Failure when one is declared but has no whole-number value.
  std::optional<std::int64_t> integer_constant(std::string_view name) const;

 private:
  std::unique_ptr<PascalSource> parsed_;
};

}  // namespace marvol::survey
