/*
 * Answers questions about parsed Pascal declarations: the layout of a record type, or the value of
 * a whole-number constant. The constructor hands the text to a PascalSource, and each query calls
 * start(), looks the name up and has the source work out that one declaration. A declaration of
 * the wrong kind ends in a Failure.
 */
#include "hosts/pascal_records.h"

#include <utility>

#include "hosts/pascal_source.h"
#include "platform/failure.h"

namespace marvol::survey {

const PascalField* PascalRecord::field(std::string_view field_name) const {
  for (const PascalField& each : fields) {
    if (same_name(each.name, field_name)) return &each;
  }
  return nullptr;
}

PascalDeclarations::PascalDeclarations(std::string_view text, std::string file_name)
    : parsed_(std::make_unique<PascalSource>(text, std::move(file_name))) {}
// Defined here, where PascalSource is complete, as the unique_ptr needs to delete it.
PascalDeclarations::~PascalDeclarations() = default;
PascalDeclarations::PascalDeclarations(PascalDeclarations&&) noexcept = default;
PascalDeclarations& PascalDeclarations::operator=(PascalDeclarations&&) noexcept = default;

PascalRecord PascalDeclarations::record(std::string_view type_name) const {
  const PascalSource& parsed = *parsed_;
  // Comes before any other step, because a query changes working state such as path even through
  // this const reference.
  parsed.start();
  // The place asked from lies past the last token, so a declaration anywhere in the text is in
  // view.
  const auto declaration = parsed.lookup(lower_case(type_name), parsed.tokens.tokens.size());
  if (!declaration || !parsed.declarations[*declaration].is_type) {
    throw Failure(parsed.file_name + ": no type " + std::string(type_name) + " is declared");
  }
  const std::size_t name_token = parsed.declarations[*declaration].name_token;
  parsed.path.push_back(parsed.written(name_token));
  const Shape shape = parsed.type_of(*declaration);
  if (shape.type.kind != PascalKind::kRecord) {
    parsed.fail(name_token,
                parsed.written(name_token) + " is " + shape.type.spelling + ", not a record");
  }
  return {parsed.written(name_token), shape.type.size, shape.fields};
}

std::optional<std::int64_t> PascalDeclarations::integer_constant(std::string_view name) const {
  const PascalSource& parsed = *parsed_;
  parsed.start();
  const auto declaration = parsed.lookup(lower_case(name), parsed.tokens.tokens.size());
  if (!declaration) return std::nullopt;
  const std::size_t name_token = parsed.declarations[*declaration].name_token;
  // A type of that name has no value to compute; it gets a default Value and goes on to the check
  // of its kind.
  const Value result =
      parsed.declarations[*declaration].is_type ? Value{} : parsed.value_of(*declaration);
  if (result.kind != Value::Kind::kWhole) {
    parsed.fail(name_token, parsed.written(name_token) + " is not a whole-number constant");
  }
  return result.number;
}

}  // namespace marvol::survey
