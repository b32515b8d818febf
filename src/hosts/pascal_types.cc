/*
 * Turns a Pascal type into a Shape: its kind, its size in bytes and, for an ordinal type, its low
 * and high bounds. type_of starts from a declaration; parse_type reads one type at the cursor,
 * choosing a parser by the first tokens, and a declared name leads back to type_of, so types
 * resolve recursively. Bounds and string lengths come from the constant expressions, which call
 * back here for SizeOf, Low and High. A size that hangs on the platform or on a changed setting is
 * refused through fail, and the code after a fail relies on it not returning.
 */
#include <limits>
#include <utility>

#include "hosts/pascal_source.h"

// Laying out types as Free Pascal 3.2.2 does in Mystic's settings; each size was checked
// against the compiler.
namespace marvol::survey {
namespace {

using Kind = PascalToken::Kind;

struct BuiltIn {
  std::string_view name;
  PascalKind kind;
  std::size_t size;
  bool is_signed;
};

// Names are in lower case because the tokens are, so a plain comparison finds them. Integer and
// ShortString have no row: built_in_type handles them before it searches this table.
constexpr BuiltIn kBuiltIns[] = {
    {"byte", PascalKind::kInteger, 1, false},      {"uint8", PascalKind::kInteger, 1, false},
    {"shortint", PascalKind::kInteger, 1, true},   {"int8", PascalKind::kInteger, 1, true},
    {"word", PascalKind::kInteger, 2, false},      {"uint16", PascalKind::kInteger, 2, false},
    {"smallint", PascalKind::kInteger, 2, true},   {"int16", PascalKind::kInteger, 2, true},
    {"longword", PascalKind::kInteger, 4, false},  {"cardinal", PascalKind::kInteger, 4, false},
    {"dword", PascalKind::kInteger, 4, false},     {"uint32", PascalKind::kInteger, 4, false},
    {"longint", PascalKind::kInteger, 4, true},    {"int32", PascalKind::kInteger, 4, true},
    {"qword", PascalKind::kInteger, 8, false},     {"uint64", PascalKind::kInteger, 8, false},
    {"int64", PascalKind::kInteger, 8, true},      {"char", PascalKind::kChar, 1, false},
    {"ansichar", PascalKind::kChar, 1, false},     {"widechar", PascalKind::kChar, 2, false},
    {"boolean", PascalKind::kBoolean, 1, false},   {"bytebool", PascalKind::kBoolean, 1, false},
    {"wordbool", PascalKind::kBoolean, 2, false},  {"longbool", PascalKind::kBoolean, 4, false},
    {"boolean16", PascalKind::kBoolean, 2, false}, {"boolean32", PascalKind::kBoolean, 4, false},
    {"boolean64", PascalKind::kBoolean, 8, false}, {"single", PascalKind::kReal, 4, true},
    {"double", PascalKind::kReal, 8, true},        {"comp", PascalKind::kReal, 8, true},
    {"currency", PascalKind::kReal, 8, true},
};

// Built-in types whose size is not fixed, and why.
constexpr std::pair<std::string_view, std::string_view> kUnsized[] = {
    {"real", "its size depends on the platform"},
    {"extended", "its size depends on the platform"},
    {"pointer", "a pointer's size depends on the platform"},
    {"pchar", "a pointer's size depends on the platform"},
    {"ptrint", "its size depends on the platform"},
    {"ptruint", "its size depends on the platform"},
    {"nativeint", "its size depends on the platform"},
    {"nativeuint", "its size depends on the platform"},
    {"sizeint", "its size depends on the platform"},
    {"sizeuint", "its size depends on the platform"},
    {"ansistring", "a long string is a pointer"},
    {"widestring", "a long string is a pointer"},
    {"unicodestring", "a long string is a pointer"},
    {"variant", "a variant's layout is the compiler's own"},
};

// Words that declare something other than a record's field.
constexpr std::string_view kNotFields[] = {"public",      "private",    "protected", "strict",
                                           "published",   "procedure",  "function",  "property",
                                           "constructor", "destructor", "class",     "const",
                                           "type",        "var",        "operator"};

// The smallest integer holding low..high, as Free Pascal chooses it for a subrange type.
std::pair<std::size_t, bool> subrange_size(std::int64_t low, std::int64_t high) {
  // A range without negative numbers gets an unsigned type, so 0..200 takes one byte. Once low is
  // negative both bounds must fit a signed type: -1..200 takes two bytes, because 200 is above
  // 127.
  if (low >= 0) {
    if (high <= 0xFF) return {1, false};
    if (high <= 0xFFFF) return {2, false};
    if (high <= 0xFFFFFFFF) return {4, false};
    return {8, false};
  }
  if (low >= -128 && high <= 127) return {1, true};
  if (low >= -32768 && high <= 32767) return {2, true};
  if (low >= -2147483648LL && high <= 2147483647LL) return {4, true};
  return {8, true};
}

// Adds the bounds that follow from the size: two signed bytes give -32768..32767, one unsigned
// byte gives 0..255. A real type returns early and stays non-ordinal, so parse_ordinal refuses it
// as an array index or a set's base.
Shape ordinal_shape(PascalKind kind, std::size_t size, bool is_signed, std::string spelling) {
  Shape shape;
  shape.type = {
      .kind = kind, .size = size, .is_signed = is_signed, .spelling = std::move(spelling)};
  if (kind == PascalKind::kReal) return shape;
  shape.ordinal = true;
  if (kind == PascalKind::kBoolean) {
    shape.high = 1;
  } else if (is_signed) {
    // Eight-byte types take their limits from numeric_limits, since shifting a signed 64-bit 1 far
    // enough to compute them would not fit in 64 bits.
    shape.low =
        size >= 8 ? std::numeric_limits<std::int64_t>::min() : -(std::int64_t{1} << (8 * size - 1));
    shape.high = size >= 8 ? std::numeric_limits<std::int64_t>::max()
                           : (std::int64_t{1} << (8 * size - 1)) - 1;
  } else {
    shape.high =
        size >= 8 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t{1} << (8 * size)) - 1;
  }
  return shape;
}

// A short string stores its length in one byte ahead of its characters, so String[8] takes 9 bytes
// and String[255] takes 256. Callers keep capacity within 1 to 255, the most that byte can count.
Shape string_shape(std::int64_t capacity, std::string spelling) {
  Shape shape;
  shape.type = {.kind = PascalKind::kString,
                .size = static_cast<std::size_t>(capacity) + 1,
                .capacity = static_cast<std::size_t>(capacity),
                .spelling = std::move(spelling)};
  return shape;
}

}  // namespace

Shape PascalSource::type_of(std::size_t declaration) const {
  return computed(types, declaration, [this](Cursor& cursor) {
    if (next_is(cursor, "type")) take(cursor, "a type");  // `Name = type Other;`
    Shape shape = parse_type(cursor);
    // The type must use up the whole declaration. Words left over would mean that something was
    // not understood, and the size could then be wrong.
    if (cursor.at != cursor.end) fail(cursor.at, "\"" + written(cursor.at) + "\" after a type");
    return shape;
  });
}

Shape PascalSource::parse_type(Cursor& cursor) const {
  const std::size_t first = cursor.at;
  const Deeper deeper(*this, first);
  Shape shape = parse_type_body(cursor);
  // A parser that already set a spelling, such as named_type, keeps it; the others leave it empty
  // and get the source text from the first token to the last one read.
  if (shape.type.spelling.empty()) shape.type.spelling = spelling(first, cursor.at - 1);
  // Checked after every type, nested ones too, so the sums and products that enclosing records and
  // arrays make from these sizes start from bounded numbers.
  if (shape.type.size > static_cast<std::size_t>(kLargestType)) {
    fail(first, "a type of more than 1 GiB");
  }
  return shape;
}

Shape PascalSource::parse_type_body(Cursor& cursor) const {
  const std::size_t at = cursor.at;
  const PascalToken& token = take(cursor, "a type");
  bool packed = false;
  // From here token is the first token and word the one that names the type; they differ only
  // after "packed". The settings and most reasons go by word_at, while at stays on the first token
  // so that the cursor can go back to it.
  const PascalToken* word = &token;
  if (token.is("packed")) {
    packed = true;
    word = &take(cursor, "a type");
  }
  const std::size_t word_at = cursor.at - 1;
  if (word->kind == Kind::kName) {
    if (word->text == "record") return parse_record(cursor, word_at, packed);
    if (word->text == "array") return parse_array(cursor);
    if (word->text == "set") return parse_set(cursor, word_at);
    if (word->text == "string") return parse_string(cursor, word_at);
    if (word->text == "bitpacked") fail(word_at, "a bitpacked type, whose fields are bits");
    if (contains({"file", "text", "procedure", "function", "class", "object", "interface",
                  "reference", "specialize", "generic"},
                 word->text)) {
      fail(word_at, "a type of the kind \"" + written(word_at) +
                        "\", which holds no data of its own in a record");
    }
  }
  // Any "packed" that reaches this line stands before something other than the structured types
  // and String handled above. Of those, parse_record alone is told about it.
  if (packed) fail(word_at, "\"packed\" before \"" + written(word_at) + "\"");
  if (token.is("^")) fail(at, "a pointer, whose size depends on the platform");
  if (token.is("(")) return parse_enumeration(cursor, at);
  // A name can be a type or the start of a subrange, and the next token decides: in Max..10 or
  // Low(Byte)..5 the name begins a bound, while in "Word;" it is the type itself.
  const bool plain_name = token.kind == Kind::kName && !next_is(cursor, "..") &&
                          !next_is(cursor, "+") && !next_is(cursor, "-") && !next_is(cursor, "*") &&
                          !next_is(cursor, "(");
  if (plain_name) return named_type(cursor, at);
  // Back to the first token, because parse_subrange reads the low bound as a whole expression,
  // including the token taken above.
  cursor.at = at;
  return parse_subrange(cursor);
}

Shape PascalSource::named_type(Cursor& cursor, std::size_t at) const {
  const PascalToken& name = tokens.tokens[at];
  if (name.text == "system" && next_is(cursor, ".")) {  // System.Word: the built-in one
    take(cursor, "\".\"");
    const std::size_t built_in = cursor.at;
    if (take(cursor, "a type name").kind != Kind::kName) {
      fail(built_in, "a type name was expected after \"System.\"");
    }
    Shape shape = built_in_type(built_in);
    shape.type.spelling = spelling(at, built_in);
    return shape;
  }
  // Declarations are searched before the built-in names, so a declared type called Word wins over
  // the two-byte one. Only the System. prefix handled above goes round this search.
  if (const auto declaration = lookup(name.text, at)) {
    if (!declarations[*declaration].is_type) {
      fail(at, written(at) + " is a constant, where a type was expected");
    }
    Shape shape = type_of(*declaration);
    // The alias replaces the spelling of the type it stands for, so reasons and results show the
    // name used at this place.
    shape.type.spelling = written(at);
    return shape;
  }
  return built_in_type(at);
}

Shape PascalSource::built_in_type(std::size_t at) const {
  const std::string& name = tokens.tokens[at].text;
  const PascalSettings& settings = settings_at(at);
  Shape shape;
  shape.type.spelling = written(at);
  if (name == "integer") {
    // Integer is SmallInt in some compiler modes and LongInt in Delphi's, Mystic's mode.
    if (!settings.mode.empty()) {
      // With the mode changed, Integer could take two bytes or four, and a wrong guess would shift
      // every later field of the record, so it is refused.
      fail(at, "Integer, whose size this file's " + settings.mode + " leaves unknown");
    }
    return ordinal_shape(PascalKind::kInteger, 4, true, shape.type.spelling);
  }
  if (name == "shortstring") return string_shape(255, shape.type.spelling);
  // These names are looked for first so that a known type with no fixed size gets its own reason
  // and not the "unknown type" one at the end.
  for (const auto& [unsized, why] : kUnsized) {
    if (name == unsized)
      fail(at, written(at) + ", which is not laid out for sure: " + std::string(why));
  }
  for (const BuiltIn& built_in : kBuiltIns) {
    if (name == built_in.name) {
      return ordinal_shape(built_in.kind, built_in.size, built_in.is_signed, shape.type.spelling);
    }
  }
  fail(at, "unknown type " + written(at));
}

Shape PascalSource::parse_string(Cursor& cursor, std::size_t at) const {
  if (!next_is(cursor, "[")) {
    // A record in a file cannot hold a long string (a pointer): with {$LONGSTRINGS OFF},
    // as Mystic builds, String is String[255].
    const PascalSettings& settings = settings_at(at);
    // The setting matters just for String without a length. String[n] goes on below whatever the
    // setting says, as it is a short string in either case.
    if (!settings.strings.empty()) {
      fail(at, "String, which this file's " + settings.strings + " makes a pointer");
    }
    return string_shape(255, "String");
  }
  take(cursor, "\"[\"");
  const std::size_t length_at = cursor.at;
  // The length can be an expression, as in String[Max - 1], and has to come out as a whole number.
  const std::int64_t capacity = whole_value(cursor);
  expect(cursor, "]");
  if (capacity < 1 || capacity > 255) {
    fail(length_at,
         "a string of " + std::to_string(capacity) + " characters (String[n] holds 1 to 255)");
  }
  return string_shape(capacity, spelling(at, cursor.at - 1));
}

Shape PascalSource::parse_record(Cursor& cursor, std::size_t at, bool packed) const {
  const PascalSettings& settings = settings_at(at);
  // The word "packed" overrides the file's setting. Without it the record is accepted only while
  // the setting is empty, because the offsets below leave no room for alignment gaps.
  if (!packed && !settings.records.empty()) {
    fail(at, "a record laid out by " + settings.records +
                 ", with gaps for alignment (only packed records are read)");
  }
  Shape shape;
  shape.type.kind = PascalKind::kRecord;
  // Fields lie end to end, each starting where the last one stopped: "A, B: Word; C: Byte" gives
  // offsets 0, 2 and 4 and a size of 5.
  std::int64_t offset = 0;
  ++record_depth;
  for (;;) {
    const PascalToken* next = peek(cursor);
    if (next == nullptr) fail(cursor.at, "a record that has no \"End\"");
    if (next->is("end")) {
      take(cursor, "\"End\"");
      break;
    }
    // Takes the semicolon that ends a field, and also tolerates extra ones and one right before
    // End.
    if (next->is(";")) {
      take(cursor, "\";\"");
      continue;
    }
    if (next->is("case")) fail(cursor.at, "a variant part (\"case\"), which is not read");
    // Section words and methods must be stopped here, since they are plain names to the tokenizer
    // and would otherwise be read as field names.
    if (next->kind == Kind::kName && contains(kNotFields, next->text)) {
      fail(cursor.at, "\"" + written(cursor.at) + "\" in a record, where a field was expected");
    }
    // The names are gathered first because the type comes after them and applies to the whole
    // list. It is parsed once, and each name then gets its own field and offset.
    std::vector<std::size_t> names;
    for (;;) {
      const std::size_t name_at = cursor.at;
      if (take(cursor, "a field name").kind != Kind::kName) {
        fail(name_at, "\"" + written(name_at) + "\" where a field name was expected");
      }
      names.push_back(name_at);
      if (!next_is(cursor, ",")) break;
      take(cursor, "\",\"");
    }
    expect(cursor, ":");
    // A reason about a field of the record asked for names that field.
    const bool top_field = record_depth == 1 && path.size() == 1;
    // A list of names shares one type, so a reason found inside that type is filed under the first
    // of them. The name comes off again before the next field is read.
    if (top_field) path.push_back(written(names.front()));
    const Shape field = parse_type(cursor);
    if (top_field) path.pop_back();
    for (const std::size_t name_at : names) {
      // The search covers names added earlier in this same list too, so "A, A: Byte" is refused as
      // well as a repeat further down.
      for (const PascalField& earlier : shape.fields) {
        if (same_name(earlier.name, written(name_at))) {
          fail(name_at, "a second field " + written(name_at));
        }
      }
      shape.fields.push_back({.name = written(name_at),
                              .offset = static_cast<std::size_t>(offset),
                              .type = field.type,
                              .line = tokens.tokens[name_at].line});
      offset += static_cast<std::int64_t>(field.type.size);
      // Checked after each field: both the offset so far and the new size are at most 1 GiB, so
      // the sum cannot overflow before the check sees it.
      if (offset > kLargestType) fail(name_at, "a record of more than 1 GiB");
    }
    // The semicolon may be missing before End, but two fields with nothing between them are an
    // error.
    if (!next_is(cursor, ";") && !next_is(cursor, "end")) {
      fail(cursor.at, "\";\" or \"End\" was expected after a field");
    }
  }
  --record_depth;
  shape.type.size = static_cast<std::size_t>(offset);
  return shape;
}

Shape PascalSource::parse_array(Cursor& cursor) const {
  if (!next_is(cursor, "[")) {
    fail(cursor.at, "a dynamic array (\"Array of\"), which a record holds as a pointer");
  }
  take(cursor, "\"[\"");
  std::vector<std::int64_t> counts;
  for (;;) {
    const std::size_t index_at = cursor.at;
    const Shape index = parse_ordinal(cursor);
    if (index.high - index.low >= kLargestType) fail(index_at, "an array of more than 1 GiB");
    // Both bounds are part of the array, hence the 1 added: 1..10 has 10 elements, and an index
    // written as Byte has 256.
    counts.push_back(index.high - index.low + 1);
    if (!next_is(cursor, ",")) break;
    take(cursor, "\",\"");
  }
  expect(cursor, "]");
  expect(cursor, "of");
  const std::size_t element_at = cursor.at;
  const Shape element = parse_type(cursor);
  std::int64_t size = static_cast<std::int64_t>(element.type.size);
  // Array[1..2, 1..3] of Word has counts 2 and 3 and starts from the 2-byte element, so the size
  // goes 2, 4, 12. The limit is divided by the size before multiplying, which keeps the product
  // from overflowing; a zero size, as of a record without fields, must skip that division.
  for (const std::int64_t count : counts) {
    if (size != 0 && count > kLargestType / size) fail(element_at, "an array of more than 1 GiB");
    size *= count;
  }
  Shape shape;
  shape.type.kind = PascalKind::kArray;
  shape.type.size = static_cast<std::size_t>(size);
  return shape;
}

Shape PascalSource::parse_ordinal(Cursor& cursor) const {
  const std::size_t at = cursor.at;
  Shape shape = parse_type(cursor);
  // Array indexes, set bases and the arguments of Low and High need bounds, so a record, string or
  // real type stops here.
  if (!shape.ordinal) fail(at, shape.type.spelling + " is not an ordinal type");
  return shape;
}

// Free Pascal in Delphi mode stores a set in as few bytes as its elements' range spans, but
// never 3.
Shape PascalSource::parse_set(Cursor& cursor, std::size_t at) const {
  const PascalSettings& settings = settings_at(at);
  // If both were changed the reason names the mode; either one alone is enough to refuse the set.
  const std::string& unknown = !settings.mode.empty() ? settings.mode : settings.sets;
  if (!unknown.empty()) fail(at, "a set, whose size this file's " + unknown + " leaves unknown");
  expect(cursor, "of");
  const std::size_t base_at = cursor.at;
  const Shape base = parse_ordinal(cursor);
  if (base.low < 0 || base.high > 255) {
    fail(base_at, "a set of " + base.type.spelling + " (a set holds elements 0 to 255)");
  }
  // Counts the bytes from the one with the lowest element to the one with the highest: 'A'..'Z' is
  // 65..90, so 90 div 8 - 65 div 8 + 1 = 11 - 8 + 1 = 4. A set of 0..16 comes to 3 and is raised
  // to 4; a set of Byte takes 32.
  std::size_t bytes = static_cast<std::size_t>(base.high / 8 - base.low / 8 + 1);
  if (bytes == 3) bytes = 4;
  Shape shape;
  shape.type.kind = PascalKind::kSet;
  shape.type.size = bytes;
  return shape;
}

Shape PascalSource::parse_enumeration(Cursor& cursor, std::size_t at) const {
  const PascalSettings& settings = settings_at(at);
  const std::string& unknown = !settings.mode.empty() ? settings.mode : settings.enums;
  if (!unknown.empty()) {
    fail(at, "an enumeration, whose size this file's " + unknown + " leaves unknown");
  }
  std::int64_t count = 0;
  for (;;) {
    const std::size_t name_at = cursor.at;
    if (take(cursor, "a name").kind != Kind::kName) {
      fail(name_at, "\"" + written(name_at) + "\" in an enumeration");
    }
    ++count;
    // Without values of their own the names are numbered from 0 without gaps, so counting them is
    // enough to know the size and the high bound.
    if (next_is(cursor, "=") || next_is(cursor, ":=")) {
      fail(cursor.at, "an enumeration with values of its own, which is not read");
    }
    if (!next_is(cursor, ",")) break;
    take(cursor, "\",\"");
  }
  expect(cursor, ")");
  Shape shape;
  shape.type.kind = PascalKind::kEnumeration;
  // The limits are counts, not highest values: 256 names are numbered 0..255 and still fit one
  // byte, while 257 need two.
  shape.type.size = count <= 256 ? 1 : count <= 65536 ? 2 : 4;
  shape.ordinal = true;
  shape.high = count - 1;
  return shape;
}

Shape PascalSource::parse_subrange(Cursor& cursor) const {
  const std::size_t low_at = cursor.at;
  const Value low = value(cursor);
  expect(cursor, "..");
  const std::size_t high_at = cursor.at;
  const Value high = value(cursor);
  Shape shape;
  shape.ordinal = true;
  // Both bounds must be texts of exactly one character. A mixed pair such as 'A'..5 falls to the
  // other branch, which reports the bound that is not a number.
  if (low.kind == Value::Kind::kText && high.kind == Value::Kind::kText && low.text.size() == 1 &&
      high.text.size() == 1) {  // 'A'..'Z'
    shape.type.kind = PascalKind::kChar;
    shape.type.size = 1;
    // The cast keeps codes from 128 up positive where char is signed; otherwise #200 would turn
    // into a negative bound.
    shape.low = static_cast<unsigned char>(low.text[0]);
    shape.high = static_cast<unsigned char>(high.text[0]);
  } else {
    if (low.kind != Value::Kind::kWhole) fail(low_at, "a bound that is not a whole number");
    if (high.kind != Value::Kind::kWhole) fail(high_at, "a bound that is not a whole number");
    const auto [size, is_signed] = subrange_size(low.number, high.number);
    shape.type.kind = PascalKind::kInteger;
    shape.type.size = size;
    shape.type.is_signed = is_signed;
    shape.low = low.number;
    shape.high = high.number;
  }
  // Equal bounds are fine and give a range of one value. Array and set sizes subtract low from
  // high and count on this order.
  if (shape.low > shape.high) fail(low_at, "a range whose low bound is above its high bound");
  return shape;
}

}  // namespace marvol::survey
