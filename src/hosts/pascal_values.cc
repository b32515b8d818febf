/*
 * Works out constant expressions by recursive descent: value handles signs and sums, term the
 * products and shifts, and factor single operands, parentheses and names. A name leads through
 * value_of to another declaration, and SizeOf, Low and High lead to the type parser. What cannot
 * be held as a whole number or text becomes an empty Value, which passes through later arithmetic
 * and turns into an error once a caller needs a number; unknown names and divisions by zero fail
 * at once.
 */
#include <limits>

#include "hosts/pascal_source.h"

// Constant expressions: the sizes and bounds a declaration writes as names and sums.
namespace marvol::survey {
namespace {

using Kind = PascalToken::Kind;

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();

// Whether a + b and a * b stay within 64 bits (a sum or product past them has no value here).
bool adds_within(std::int64_t a, std::int64_t b) {
  // The limit is moved by b instead of adding first, as the sum itself could overflow. With b = 5,
  // a may be at most kMost - 5.
  return b >= 0 ? a <= kMost - b : a >= kLeast - b;
}

bool multiplies_within(std::int64_t a, std::int64_t b) {
  if (a == 0 || b == 0) return true;
  // kLeast has no positive counterpart in 64 bits, so it must not reach the negations below. Apart
  // from zero, handled above, 1 is the one factor that keeps it in range.
  if (a == kLeast || b == kLeast) return a == 1 || b == 1;
  const std::int64_t a_size = a < 0 ? -a : a;
  const std::int64_t b_size = b < 0 ? -b : b;
  return a_size <= kMost / b_size;
}

}  // namespace

Value PascalSource::value_of(std::size_t declaration) const {
  return computed(values, declaration, [this](Cursor& cursor) {
    const Value result = value(cursor);
    // An expression that stops before the end of its declaration has no value, even if its first
    // part did.
    return cursor.at == cursor.end ? result : Value{};  // a set, an array: no value a layout uses
  });
}

std::int64_t PascalSource::whole_value(Cursor& cursor) const {
  const std::size_t at = cursor.at;
  const Value result = value(cursor);
  if (result.kind != Value::Kind::kWhole) {
    // This is where an empty Value or a text becomes an error, quoting the expression as it is
    // written in the file.
    fail(at, "\"" + spelling(at, cursor.at - 1) + "\" is not a whole number");
  }
  return result.number;
}

// Whole numbers and texts with + - * div mod shl shr and or xor not, SizeOf, Ord, Low, High.
Value PascalSource::value(Cursor& cursor) const {
  Value result;
  const std::size_t at = cursor.at;
  if (next_is(cursor, "-") || next_is(cursor, "+")) {
    const bool minus = take(cursor, "a sign").is("-");
    result = term(cursor);
    // The sign covers the whole first term but not the terms after it: -2 * 3 + 1 is -(2 * 3) + 1
    // = -5. Subtracting from zero reuses the range check and leaves a text without a value.
    if (minus) result = arithmetic(at, "-", Value{Value::Kind::kWhole, 0, {}}, result);
  } else {
    result = term(cursor);
  }
  while (next_is(cursor, "+") || next_is(cursor, "-") || next_is(cursor, "or") ||
         next_is(cursor, "xor")) {
    const std::size_t operator_at = cursor.at;
    const std::string operation = take(cursor, "an operator").text;
    const Value right = term(cursor);
    // Two texts are joined by "+". Any other use of a text goes to arithmetic, which gives an
    // empty Value.
    if (operation == "+" && result.kind == Value::Kind::kText && right.kind == Value::Kind::kText) {
      result.text += right.text;
    } else {
      result = arithmetic(operator_at, operation, result, right);
    }
  }
  return result;
}

Value PascalSource::term(Cursor& cursor) const {
  Value result = factor(cursor);
  // These operators bind tighter than those in value and run from left to right: 1 + 1 shl 3 is 1
  // + 8 = 9, and 100 div 5 div 2 is 10.
  while (next_is(cursor, "*") || next_is(cursor, "div") || next_is(cursor, "mod") ||
         next_is(cursor, "and") || next_is(cursor, "shl") || next_is(cursor, "shr") ||
         next_is(cursor, "/")) {
    const std::size_t operator_at = cursor.at;
    const std::string operation = take(cursor, "an operator").text;
    result = arithmetic(operator_at, operation, result, factor(cursor));
  }
  return result;
}

Value PascalSource::arithmetic(std::size_t at, const std::string& operation, const Value& left,
                               const Value& right) const {
  if (left.kind != Value::Kind::kWhole || right.kind != Value::Kind::kWhole) return {};
  const std::int64_t a = left.number;
  const std::int64_t b = right.number;
  const auto whole = [](std::int64_t number) { return Value{Value::Kind::kWhole, number, {}}; };
  if (operation == "+") return adds_within(a, b) ? whole(a + b) : Value{};
  // Subtraction is checked as adding -b, so kLeast is ruled out first because it cannot be
  // negated.
  if (operation == "-") return b != kLeast && adds_within(a, -b) ? whole(a - b) : Value{};
  if (operation == "*") return multiplies_within(a, b) ? whole(a * b) : Value{};
  if (operation == "div" || operation == "mod") {
    if (b == 0) fail(at, "a division by zero");
    // The quotient would be one above kMost, and C++ leaves both / and % undefined for this pair.
    if (a == kLeast && b == -1) return {};
    // C++ and Pascal both round towards zero here, so -7 div 2 is -3 and -7 mod 2 is -1.
    return whole(operation == "div" ? a / b : a % b);
  }
  if (operation == "and") return whole(a & b);
  if (operation == "or") return whole(a | b);
  if (operation == "xor") return whole(a ^ b);
  if (operation == "shl" || operation == "shr") {
    // Negative numbers and shifts past 62 get no value, which keeps the shifts below defined and
    // their results positive.
    if (a < 0 || b < 0 || b > 62) return {};
    if (operation == "shr") return whole(a >> b);
    // Shifting the limit down tests the result beforehand: for b = 62 the limit is 1, so 1 shl 62
    // passes and 2 shl 62 has no value.
    return a <= (kMost >> b) ? whole(a << b) : Value{};
  }
  return {};  // "/" gives a real number
}

Value PascalSource::factor(Cursor& cursor) const {
  const std::size_t at = cursor.at;
  const Deeper deeper(*this, at);
  const PascalToken& token = take(cursor, "a value");
  switch (token.kind) {
    case Kind::kNumber:
      return {Value::Kind::kWhole, token.number, {}};
    case Kind::kText:
      return {Value::Kind::kText, 0, token.text};
    case Kind::kOtherNumber:
      return {};
    case Kind::kSymbol:
      if (token.is("(")) {
        Value inner = value(cursor);
        expect(cursor, ")");
        return inner;
      }
      // Allows a minus after an operator, as in 2 * -3. It applies to the next factor alone.
      if (token.is("-")) {
        return arithmetic(at, "-", Value{Value::Kind::kWhole, 0, {}}, factor(cursor));
      }
      fail(at, "\"" + written(at) + "\" where a value was expected");
    case Kind::kName:
      break;
  }
  // "not" takes just the next factor, so "not 1 and 3" is (-2) and 3 = 2. It flips all 64 bits,
  // which makes "not 0" equal to -1.
  if (token.text == "not") {
    const Value inner = factor(cursor);
    if (inner.kind != Value::Kind::kWhole) return {};
    return {Value::Kind::kWhole, ~inner.number, {}};
  }
  // The parenthesis is required, so a constant that happens to be called Low or High is still
  // found by the lookup below.
  if (next_is(cursor, "(") && contains({"sizeof", "ord", "low", "high"}, token.text)) {
    return function_value(cursor, at);
  }
  const auto declaration = lookup(token.text, at);
  if (!declaration) fail(at, "unknown constant " + written(at));
  if (declarations[*declaration].is_type) {
    fail(at, written(at) + " is a type, where a value was expected");
  }
  return value_of(*declaration);
}

Value PascalSource::function_value(Cursor& cursor, std::size_t at) const {
  const std::string& function = tokens.tokens[at].text;
  expect(cursor, "(");
  Value result{Value::Kind::kWhole, 0, {}};
  if (function == "ord") {
    const std::size_t argument_at = cursor.at;
    const Value argument = value(cursor);
    if (argument.kind == Value::Kind::kText && argument.text.size() == 1) {
      // Goes through unsigned char so that Ord(#200) is 200 and not negative; Ord('A') is 65.
      result.number = static_cast<unsigned char>(argument.text[0]);
    } else if (argument.kind == Value::Kind::kWhole) {
      result.number = argument.number;
    } else {
      fail(argument_at, "Ord() of what is not one character or a whole number");
    }
  } else {
    // SizeOf accepts any type that can be laid out, so SizeOf(String[8]) is 9. Low and High need
    // an ordinal one: High(Byte) is 255. The argument is read as a type, so the name of a constant
    // fails.
    const Shape type = function == "sizeof" ? parse_type(cursor) : parse_ordinal(cursor);
    result.number = function == "sizeof" ? static_cast<std::int64_t>(type.type.size)
                    : function == "low"  ? type.low
                                         : type.high;
  }
  expect(cursor, ")");
  return result;
}

}  // namespace marvol::survey
