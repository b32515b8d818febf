// Fuzzes the reading of Pascal declarations, whatever their text: a record laid out, or a
// failure with a reason naming the file, never a crash, a hang or a field outside its record.
// The input is the text of a records file; RecUser is laid out as Mystic's, and the record of
// the last type declared as any record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "escaped_text.h"
#include "hosts/mystic_layout.h"
#include "hosts/pascal_records.h"
#include "platform/failure.h"

namespace {

[[noreturn]] void failed(const char* what, std::string_view text) {
  std::fprintf(stderr, "pascal_records_fuzz: %s; the text: \"", what);
  marvol::fuzz::print_escaped(text.substr(0, 1200));
  std::fputs("\"\n", stderr);
  std::abort();
}

void check_record(const marvol::survey::PascalRecord& record, std::string_view text) {
  std::size_t end = 0;
  for (const marvol::survey::PascalField& field : record.fields) {
    if (field.offset != end) failed("a field not right after the one before it", text);
    end = field.offset + field.type.size;
    if (end > record.size) failed("a field past its record's end", text);
    if (field.type.kind == marvol::survey::PascalKind::kString &&
        field.type.size != field.type.capacity + 1) {
      failed("a string not one byte longer than its room", text);
    }
  }
  if (end != record.size) failed("a record longer than its fields", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvol::survey;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const PascalDeclarations declarations(text, "records.112");
    for (const std::string_view name : {"RecUser", "T"}) {
      try {
        check_record(declarations.record(name), text);
      } catch (const marvol::Failure& failure) {
        if (std::string_view(failure.what()).rfind("records.112", 0) != 0) {
          failed("a reason that does not name the file", text);
        }
      }
    }
    const MysticLayout layout = mystic_layout_from(declarations, "records.112");
    if (layout.posts.offset + layout.posts.size > layout.record_size) {
      failed("a Mystic field past the record", text);
    }
  } catch (const marvol::Failure& failure) {
    if (std::string_view(failure.what()).rfind("records.112", 0) != 0) {
      failed("a reason that does not name the file", text);
    }
  }
  return 0;
}
