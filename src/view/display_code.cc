#include "view/display_code.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/ascii_case.h"

namespace marvol::view {
namespace {

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// A code that stands for a page control, or for nothing visible.
struct Control {
  std::string_view code;
  std::optional<EventKind> event;
};

constexpr std::array<Control, 6> kAtXControls = {{
    {"@CLS@", EventKind::kClearScreen},
    {"@MORE@", EventKind::kMore},
    {"@MOREON@", std::nullopt},
    {"@BREAKON@", std::nullopt},
    {"@XON@", std::nullopt},
    // Synchronet's Ctrl-A Q resets its line count.
    {"\x01Q", std::nullopt},
}};

constexpr std::array<Control, 2> kWwivControls = {{
    {"|[J", EventKind::kClearScreen},
    {"|@!", EventKind::kMore},
}};

// Mystic's "|PO" (no automatic pause) changes nothing on the screen.
constexpr std::array<Control, 3> kMysticControls = {{
    {"|CL", EventKind::kClearScreen},
    {"|PA", EventKind::kMore},
    {"|PO", std::nullopt},
}};

// ANSI's colour order (black, red, green, brown, blue, magenta, cyan, grey) to the PC's.
constexpr std::array<int, 8> kPcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The colours ANSI's SGR parameters have set.
class AnsiColours {
 public:
  void apply(int parameter) {
    if (parameter == 0) {
      *this = AnsiColours();
    } else if (parameter == 1) {
      bold_ = true;
    } else if (parameter == 5 || parameter == 6) {
      blink_ = true;
    } else if (parameter == 22) {
      bold_ = false;
    } else if (parameter == 25) {
      blink_ = false;
    } else if (parameter >= 30 && parameter <= 37) {
      foreground_ = kPcOfAnsi[static_cast<std::size_t>(parameter - 30)];
    } else if (parameter == 39) {
      foreground_ = 7;
    } else if (parameter >= 40 && parameter <= 47) {
      background_ = kPcOfAnsi[static_cast<std::size_t>(parameter - 40)];
    } else if (parameter == 49) {
      background_ = 0;
    }
  }

  Attribute attribute() const {
    // Bit 7 is blink, bits 4 to 6 the background, bit 3 bold, bits 0 to 2 the foreground.
    // "0;1;37;44" gives 0x10 | 8 | 7 = 0x1F.
    return Attribute{static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | background_ << 4 |
                                               (bold_ ? 8 : 0) | foreground_)};
  }

 private:
  int foreground_ = 7;
  int background_ = 0;
  bool bold_ = false;
  bool blink_ = false;
};

// One control sequence "ESC [ parameters intermediates final": the length of the whole, or 0
// when rest does not start with a complete one.
std::size_t control_sequence_length(std::string_view rest) {
  if (rest.size() < 3 || rest[0] != '\x1b' || rest[1] != '[') return 0;
  std::size_t i = 2;
  while (i < rest.size() && rest[i] >= 0x30 && rest[i] <= 0x3F) ++i;
  while (i < rest.size() && rest[i] >= 0x20 && rest[i] <= 0x2F) ++i;
  // Bytes from 0x80 up fail here whether char is signed (below 0x40) or unsigned (above 0x7E).
  if (i == rest.size() || rest[i] < 0x40 || rest[i] > 0x7E) return 0;
  return i + 1;
}

// The numbers of a sequence's parameters, an empty one as 0; none for other parameter bytes.
std::optional<std::vector<int>> parameters_of(std::string_view parameters) {
  // Starting with one 0 makes "ESC[m" the same as "ESC[0m", a reset.
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing int.
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

class Parser {
 public:
  Parser(std::string_view bytes, BulletinForm form) : bytes_(bytes), form_(form) {
    // An event uses up at least one byte, so this capacity is enough and the vector does not grow
    // while parsing.
    events_.reserve(bytes.size());
  }

  std::vector<Event> parse() {
    while (i_ < bytes_.size()) {
      const std::string_view rest = bytes_.substr(i_);
      // Both functions advance i_ themselves when they return true, and leave it alone when they
      // return false.
      if (form_ == BulletinForm::kAtX ? at_x_code(rest) : ansi_code(rest)) continue;
      if (rest.starts_with("\r\n")) {
        push(EventKind::kLineEnd);
        i_ += 2;
        continue;
      }
      events_.push_back({EventKind::kCharacter, static_cast<unsigned char>(rest[0]), attribute_});
      ++i_;
    }
    // This empties the parser, so an instance serves for one parse.
    return std::move(events_);
  }

 private:
  void push(EventKind kind) { events_.push_back({kind, 0, attribute_}); }

  template <std::size_t N>
  bool control(std::string_view rest, const std::array<Control, N>& controls) {
    for (const Control& control : controls) {
      if (rest.starts_with(control.code)) {
        if (control.event) push(*control.event);
        i_ += control.code.size();
        return true;
      }
    }
    return false;
  }

  bool at_x_code(std::string_view rest) {
    if (rest[0] != '@') return control(rest, kAtXControls);
    if (rest.size() >= 4 && rest[1] == 'X') {
      const auto background = hex_digit(rest[2]);
      const auto foreground = hex_digit(rest[3]);
      if (background && foreground) {
        attribute_.value = static_cast<std::uint8_t>(*background << 4 | *foreground);
        i_ += 4;
        return true;
      }
    }
    return control(rest, kAtXControls);
  }

  // WWIV's pipe colour: "|" and one or two digits, up to 15 the foreground, from 16 the
  // background (16 plus it, the byte's high bits).
  bool wwiv_colour(std::string_view rest) {
    if (rest.size() < 2 || rest[1] < '0' || rest[1] > '9') return false;
    int value = rest[1] - '0';
    std::size_t length = 2;
    if (rest.size() > 2 && rest[2] >= '0' && rest[2] <= '9') {
      value = value * 10 + (rest[2] - '0');
      length = 3;
    }
    const int current = attribute_.value;
    attribute_.value = static_cast<std::uint8_t>(
        value < 16 ? (current & 0xF0) | value : ((value << 4) & 0xF0) | (current & 0x0F));
    i_ += length;
    return true;
  }

  // Mystic's "|PI": a "|" on the screen.
  bool mystic_literal_pipe(std::string_view rest) {
    if (!rest.starts_with("|PI")) return false;
    events_.push_back({EventKind::kCharacter, '|', attribute_});
    i_ += 3;
    return true;
  }

  bool ansi_code(std::string_view rest) {
    if (form_ == BulletinForm::kWwiv && rest[0] == '|') {
      return wwiv_colour(rest) || control(rest, kWwivControls);
    }
    if (form_ == BulletinForm::kMystic && rest[0] == '|') {
      return wwiv_colour(rest) || mystic_literal_pipe(rest) || control(rest, kMysticControls);
    }
    const std::size_t length = control_sequence_length(rest);
    if (length == 0) return false;
    const char final_byte = rest[length - 1];
    const auto parameters = parameters_of(rest.substr(2, length - 3));
    if (parameters && final_byte == 'm') {
      for (const int parameter : *parameters) colours_.apply(parameter);
      attribute_ = colours_.attribute();
    } else if (parameters && final_byte == 'J' && parameters->front() == 2) {
      push(EventKind::kClearScreen);
    }
    i_ += length;
    return true;
  }

  std::string_view bytes_;
  BulletinForm form_;
  std::size_t i_ = 0;
  Attribute attribute_;
  AnsiColours colours_;
  std::vector<Event> events_;
};

// Whether bytes start with WWIV's clear after at most a colour (an SGR sequence or pipe colours):
// both of WWIV's files do, whatever their names.
bool starts_with_clear(std::string_view bytes, std::string_view clear) {
  bytes.remove_prefix(control_sequence_length(bytes));
  while (bytes.size() >= 3 && bytes[0] == '|' && bytes[1] >= '0' && bytes[1] <= '9' &&
         bytes[2] >= '0' && bytes[2] <= '9') {
    bytes.remove_prefix(3);
  }
  return bytes.starts_with(clear);
}

}  // namespace

BulletinForm bulletin_form(std::string_view path, std::string_view bytes) {
  if (platform::ends_with_ignoring_case(path, ".MSG") || starts_with_clear(bytes, "|[J")) {
    return BulletinForm::kWwiv;
  }
  // Both of Mystic's files start "|PO", then a colour and its clear.
  if (platform::ends_with_ignoring_case(path, ".ASC") ||
      (bytes.starts_with("|PO") && starts_with_clear(bytes.substr(3), "|CL"))) {
    return BulletinForm::kMystic;
  }
  if (platform::ends_with_ignoring_case(path, ".ANS")) return BulletinForm::kAnsi;
  if (bytes.find("\x1b[") == std::string_view::npos) return BulletinForm::kAtX;
  // Text a caller typed may hold "|[J" further on; the clear that starts a page is the program's.
  const std::string_view first_line = bytes.substr(0, bytes.find("\r\n"));
  return first_line.ends_with("|[J") ? BulletinForm::kWwiv : BulletinForm::kAnsi;
}

std::vector<Event> parse_display_codes(std::string_view bytes, BulletinForm form) {
  return Parser(bytes, form).parse();
}

}  // namespace marvol::view
