/*
 * Turns parsed Pascal declarations into the offsets, widths and flag bits by which a users record
 * is read. mystic_layout_from() fetches RecUser once and asks a FieldsOf for each field; a field
 * that is missing or of the wrong type throws, so a layout comes back complete or not at all. Flag
 * bits are optional instead: an undeclared one takes the built-in 1.10 value.
 */
#include "hosts/mystic_layout.h"

#include "platform/failure.h"

namespace marvol::survey {
namespace {

// Holds a reference and a view, not copies, so the record and the file name must outlive it.
class FieldsOf {
 public:
  FieldsOf(const PascalRecord& record, std::string_view file_name)
      : record_(record), file_name_(file_name) {}

  MysticString string(std::string_view name) const {
    const PascalField& field = find(name);
    if (field.type.kind != PascalKind::kString) refuse(field, "a String[n]");
    return {field.offset, field.type.capacity};
  }

  // An only_size of 0 takes an integer of whatever width is declared; LastOn passes 4, so a
  // two-byte Word is refused there.
  MysticInteger integer(std::string_view name, std::size_t only_size = 0) const {
    const PascalField& field = find(name);
    if (field.type.kind != PascalKind::kInteger ||
        (only_size != 0 && field.type.size != only_size)) {
      refuse(field, only_size == 4 ? "a four-byte integer (LongInt)" : "an integer");
    }
    return {field.offset, field.type.size, field.type.is_signed};
  }

 private:
  const PascalField& find(std::string_view name) const {
    const PascalField* field = record_.field(name);
    if (field == nullptr) {
      // Gives no line number, since an absent field has none.
      throw Failure(std::string(file_name_) + ": " + record_.name + " has no field " +
                    std::string(name) + ", which marvol reads");
    }
    return *field;
  }

  [[noreturn]] void refuse(const PascalField& field, std::string_view expected) const {
    throw Failure(std::string(file_name_) + " line " + std::to_string(field.line) + ": " +
                  record_.name + "." + field.name + " is " + field.type.spelling +
                  ", where marvol reads " + std::string(expected));
  }

  const PascalRecord& record_;
  std::string_view file_name_;
};

std::uint32_t flag_bit(const PascalDeclarations& declarations, std::string_view name,
                       std::uint32_t otherwise) {
  const auto value = declarations.integer_constant(name);
  // Tests presence, not value: a constant declared as 0 is kept.
  return value ? static_cast<std::uint32_t>(*value) : otherwise;
}

}  // namespace

MysticLayout mystic_layout_from(const PascalDeclarations& declarations,
                                std::string_view file_name) {
  const PascalRecord record = declarations.record("RecUser");
  const FieldsOf fields(record, file_name);
  constexpr MysticLayout kOld = kMystic110Layout;
  // Initializers run in the order written, so of several bad fields the first listed here is the
  // one reported.
  return {.record_size = record.size,
          .flags = fields.integer("Flags"),
          .city = fields.string("City"),
          .home_phone = fields.string("HomePhone"),
          .data_phone = fields.string("DataPhone"),
          .security = fields.integer("Security"),
          .last_on = fields.integer("LastOn", 4),
          .calls = fields.integer("Calls"),
          .downloads = fields.integer("DLs"),
          .uploads = fields.integer("ULs"),
          .posts = fields.integer("Posts"),
          .locked_out = flag_bit(declarations, "UserLockedOut", kOld.locked_out),
          .deleted = flag_bit(declarations, "UserDeleted", kOld.deleted),
          .no_last_call = flag_bit(declarations, "UserNoLastCall", kOld.no_last_call),
          .network = flag_bit(declarations, "UserQWKNetwork", kOld.network)};
}

}  // namespace marvol::survey
