/*
 * Plays a text file onto a simulated text screen under the paging rules of four hosts and records
 * what is in view at each prompt. For three of them BytePager::page() hands the rest of the file
 * to step(), which changes the Terminal and says how many bytes it used, while prompt() stores a
 * snapshot. The fourth, enigma_paged(), cuts the file into pieces of lines first and drives a
 * Terminal itself. A pager object gathers its screens and line count as it goes, so each one
 * serves a single file.
 */
#include "bulletin/testing/host_pagers.h"

#include <algorithm>

namespace marvol::bulletin::testing {
namespace {

constexpr int kColumns = 80;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_letter(char c) { return is_capital(c) || (c >= 'a' && c <= 'z'); }
bool is_upper_hex(char c) { return is_digit(c) || (c >= 'A' && c <= 'F'); }

// A text screen of height rows that scrolls up at its last row.
class Terminal {
 public:
  // The height must be at least 1, because put() writes to row 0 without checking.
  explicit Terminal(int height) : rows_(static_cast<std::size_t>(height), blank_row()) {}

  int height() const { return static_cast<int>(rows_.size()); }
  int row() const { return row_; }
  int column() const { return column_; }

  void put(char character) {
    rows_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = character;
    // The wrap comes with the 80th character, not the 81st, so a line of exactly 80 characters
    // followed by a carriage return and line feed leaves an empty row below it. The wrap moves the
    // screen without passing through the pagers' line counts, so long lines can scroll rows away
    // before a prompt is due.
    if (++column_ == kColumns) {
      column_ = 0;
      line_feed();
    }
  }
  void carriage_return() { column_ = 0; }
  void line_feed() {
    if (++row_ == height()) {
      rows_.erase(rows_.begin());
      rows_.push_back(blank_row());
      row_ = height() - 1;
    }
  }
  void clear() {
    std::fill(rows_.begin(), rows_.end(), blank_row());
    row_ = 0;
    column_ = 0;
  }
  void move_to(int row, int column) {
    row_ = row;
    column_ = column;
  }
  void erase_row(int row) { rows_[static_cast<std::size_t>(row)] = blank_row(); }

  // What is in view with a prompt on covered_row.
  SeenScreen seen(int covered_row) const {
    SeenScreen screen;
    for (int row = 0; row < height(); ++row) {
      if (row == covered_row) continue;
      std::string text = rows_[static_cast<std::size_t>(row)];
      // On an all-blank row find_last_not_of() gives npos, and npos + 1 is 0, so the whole text is
      // erased.
      text.erase(text.find_last_not_of(' ') + 1);
      screen.rows.push_back(text);
    }
    return screen;
  }

 private:
  static std::string blank_row() { return std::string(kColumns, ' '); }

  std::vector<std::string> rows_;
  int row_ = 0;
  int column_ = 0;
};

// The length of "ESC [ parameters final" at the start of rest, or 0.
std::size_t escape_length(std::string_view rest) {
  if (rest.size() < 3 || rest[0] != '\x1b' || rest[1] != '[') return 0;
  std::size_t i = 2;
  while (i < rest.size() && ((rest[i] >= '0' && rest[i] <= '9') || rest[i] == ';')) ++i;
  // For "ESC[2J" the scan stops at the J, index 3, and gives 4. A sequence cut off by the end of
  // the text gives 0, and callers then treat the escape byte as an ordinary character.
  return i < rest.size() ? i + 1 : 0;
}

// A host that reads a file byte by byte: each step takes the bytes of one code or character.
class BytePager {
 public:
  virtual ~BytePager() = default;

  Paged page(std::string_view file) {
    for (std::size_t at = 0; at < file.size();) at += step(file.substr(at));
    // The end is recorded as a screen but not counted as a prompt. The cursor's row is left out
    // here too, so text after the last line feed is not in this screen.
    paged_.screens.push_back(screen_.seen(screen_.row()));
    return paged_;
  }

 protected:
  explicit BytePager(int height) : screen_(height) {}

  // Takes the code or character at the start of rest, which is never empty, and gives the bytes
  // used. That must be at least 1, or page() would not end.
  virtual std::size_t step(std::string_view rest) = 0;

  // A prompt where the cursor stands.
  void prompt() {
    paged_.screens.push_back(screen_.seen(screen_.row()));
    ++paged_.prompts;
  }

  Terminal screen_;
  Paged paged_;
};

class SynchronetPager : public BytePager {
 public:
  // The menu goes through newline() like file text, so its lines use up part of the first screen:
  // at height 24 with 5 menu lines the count starts at 5, and the file's 18th counted line brings
  // the first pause at 23.
  SynchronetPager(int height, int menu_lines) : BytePager(height) {
    for (int line = 0; line < menu_lines; ++line) {
      for (const char c : std::string_view("menu")) screen_.put(c);
      newline();
    }
    // Forgets prompts that the menu itself caused; the screen and the line count stay as the menu
    // left them.
    paged_ = Paged();
  }

 private:
  std::size_t step(std::string_view rest) override {
    const char c = rest[0];
    // Only the pair ends a line here; a lone carriage return or line feed falls through to put()
    // as a character.
    if (rest.starts_with("\r\n")) {
      newline();
      return 2;
    }
    if (c == '@') return at_code(rest);
    if (c == '\x01' && rest.size() > 1) {
      if (rest[1] == 'Q') line_count_ = 0;
      if (rest[1] == 'L') form_feed();
      if (rest[1] == 'P') pause();
      return 2;
    }
    if (c == '|' && rest.size() > 2 && is_digit(rest[1]) && is_digit(rest[2])) return 3;
    if (c == '|' && rest.size() > 1 && is_letter(rest[1])) return 2;
    if (c == '\f') {
      form_feed();
      return 1;
    }
    screen_.put(c);
    return 1;
  }

  std::size_t at_code(std::string_view rest) {
    // Tested before the search for a closing "@", because a colour code has none and the search
    // could run on to an unrelated "@" further down the file.
    if (rest.size() >= 4 && rest[1] == 'X' && is_upper_hex(rest[2]) && is_upper_hex(rest[3])) {
      return 4;
    }
    const std::size_t end = rest.find('@', 1);
    if (end != std::string_view::npos) {
      const std::string_view code = rest.substr(1, end - 1);
      if (code == "XON") return end + 1;
      if (code == "CLS") {
        form_feed();
        return end + 1;
      }
      if (code == "MORE" || code == "PAUSE") {
        pause();
        return end + 1;
      }
    }
    // Only the "@" is used up, so the closing one can still open a code: in "@FOO@CLS@" the text
    // "@FOO" is printed and "@CLS@" is then obeyed.
    screen_.put('@');
    return 1;
  }

  // A line counts once it holds a character, or while the count runs.
  void newline() {
    // Must be read before carriage_return() sets the column to 0, or the first line after a pause
    // would never count.
    const bool counts = line_count_ > 0 || screen_.column() > 0;
    screen_.carriage_return();
    screen_.line_feed();
    if (counts) ++line_count_;
    if (line_count_ == screen_.height() - 1) pause();
  }

  void form_feed() {
    if (line_count_ > 0 && screen_.row() > 0) {
      // Reset before newline(), which could otherwise reach height - 1 and pause, giving two
      // prompts for one form feed. The newline() puts the prompt on a fresh row, so that it does
      // not cover the text just written.
      line_count_ = 0;
      newline();
      pause();
    }
    screen_.clear();
    line_count_ = 0;
  }

  void pause() {
    prompt();
    line_count_ = 0;
  }

  int line_count_ = 0;
};

// The characters of one ENiGMA½ piece written at the cursor.
void write_enigma_piece(Terminal& screen, std::string_view piece) {
  for (std::size_t at = 0; at < piece.size();) {
    const std::string_view rest = piece.substr(at);
    if (const std::size_t length = escape_length(rest)) {
      // Other sequences are skipped without effect, cursor moves and colours alike.
      if (rest.substr(0, length) == "\x1b[2J") screen.clear();
      at += length;
    } else if (rest[0] == '%' && rest.size() > 2 && is_capital(rest[1]) && is_capital(rest[2])) {
      // Three bytes become four columns, so a line with such a code can wrap earlier than its
      // length in the file suggests.
      for (const char c : std::string{'{', rest[1], rest[2], '}'}) screen.put(c);
      at += 3;
    } else if (rest[0] == '\r') {
      screen.carriage_return();
      ++at;
    } else if (rest[0] == '\n') {
      screen.line_feed();
      ++at;
    } else {
      screen.put(rest[0]);
      ++at;
    }
  }
}

// A host that counts the lines it lists and pauses by itself once a screen is full, and
// passes ANSI sequences to callers who have ANSI.
class LineCountingPager : public BytePager {
 protected:
  LineCountingPager(int height, bool ansi) : BytePager(height), ansi_(ansi) {}

  // A byte that starts no code of the host's: an ANSI sequence, a carriage return, a line feed
  // (with the host's own pause where it is on) or a character shown. Gives the bytes taken.
  std::size_t plain_step(std::string_view rest, bool automatic_pause) {
    if (ansi_) {
      if (const std::size_t length = escape_length(rest)) {
        // The screen is cleared but lines_listed_ runs on, unlike with the hosts' own clearing
        // codes, so the next automatic pause can come before the new screen is full.
        if (rest.substr(0, length) == "\x1b[2J") screen_.clear();
        return length;
      }
    }
    if (rest[0] == '\r') {
      screen_.carriage_return();
    } else if (rest[0] == '\n') {
      screen_.line_feed();
      // Line feeds are not counted at all while the pause is off. At height 24 the 23rd one
      // prompts; from a cleared screen the cursor is then on the last row and the 23 lines above
      // it are in view.
      if (automatic_pause && ++lines_listed_ >= screen_.height() - 1) pause();
    } else {
      screen_.put(rest[0]);
    }
    return 1;
  }

  void pause() {
    prompt();
    lines_listed_ = 0;
  }

  int lines_listed_ = 0;

 private:
  bool ansi_;
};

class WwivPager : public LineCountingPager {
 public:
  WwivPager(int height, bool ansi) : LineCountingPager(height, ansi) {}

 private:
  std::size_t step(std::string_view rest) override {
    const char c = rest[0];
    if (c == '|' && rest.size() > 1) return pipe(rest);
    if (c == '\x03' && rest.size() > 1) return 2;
    return plain_step(rest, true);
  }

  std::size_t pipe(std::string_view rest) {
    const char next = rest[1];
    // "|15" takes three bytes, while "|7x" takes two and leaves the x to be shown.
    if (is_digit(next)) return rest.size() > 2 && is_digit(rest[2]) ? 3 : 2;
    if (next == '#') return std::min<std::size_t>(3, rest.size());
    if (next == '@' && rest.size() > 2) {
      if (rest[2] == '!') {
        pause();
      } else {
        for (const char m : std::string{'{', '@', rest[2], '}'}) screen_.put(m);
      }
      return 3;
    }
    if (next == '{') {
      const std::size_t end = rest.find('}');
      // Without a closing brace the rest of the file is swallowed.
      return end == std::string_view::npos ? rest.size() : end + 1;
    }
    if (next == '[') {
      std::size_t i = 2;
      while (i < rest.size() && (is_digit(rest[i]) || rest[i] == ';')) ++i;
      // In "|[2J" the scan passes the 2 and stops at the J, so four bytes are used. The letters
      // other than J and H are swallowed without effect.
      if (i < rest.size() && std::string_view("ABCDHJK").find(rest[i]) != std::string_view::npos) {
        if (rest[i] == 'J') {
          screen_.clear();
          lines_listed_ = 0;
        }
        // The parameters are not read: "|[5;10H" goes to the top left as well.
        if (rest[i] == 'H') screen_.move_to(0, 0);
        return i + 1;
      }
      // An unknown or unfinished sequence loses nothing: the bar is shown and the bytes after it
      // are read as ordinary text.
      screen_.put('|');
      return 1;
    }
    screen_.put('|');
    return 1;
  }
};

class MysticPager : public LineCountingPager {
 public:
  MysticPager(int height, bool ansi) : LineCountingPager(height, ansi) {}

 private:
  std::size_t step(std::string_view rest) override {
    const char c = rest[0];
    // Claiming all the remaining bytes ends the loop in page(), which then records the last
    // screen.
    if (c == '\x1a') return rest.size();  // Ctrl-Z ends the file
    // The size test guarantees the two code bytes that pipe() reads; a bar too near the end of the
    // file is shown as a character.
    if (c == '|' && rest.size() > 2 &&
        std::string_view("!$&012ABCDFHIKLMNOPQRSTUVX[").find(rest[1]) != std::string_view::npos) {
      return pipe(rest);
    }
    return plain_step(rest, automatic_pause_);
  }

  // A code of "|" and two bytes; one Mystic does not know is swallowed all the same.
  std::size_t pipe(std::string_view rest) {
    const std::string_view code = rest.substr(1, 2);
    if (code == "CL") {
      screen_.clear();
      lines_listed_ = 0;
    } else if (code == "PA") {
      pause();
    } else if (code == "PO") {
      // No code turns it on again; "|PA" still prompts.
      automatic_pause_ = false;
    } else if (code == "PI") {
      screen_.put('|');
    } else if (code == "UN" || code == "DF") {
      // The reader's own name, another file: shown as such.
      for (const char m : std::string{'{', code[0], code[1], '}'}) screen_.put(m);
      if (code == "DF") {
        // The search starts after the three code bytes and takes the file name with its closing
        // bar; without that bar the rest of the file goes too.
        const std::size_t end = rest.find('|', 3);
        return end == std::string_view::npos ? rest.size() : end + 1;
      }
    }
    return 3;
  }

  bool automatic_pause_ = true;
};

}  // namespace

Paged synchronet_paged(std::string_view file, int height, int menu_lines) {
  return SynchronetPager(height, menu_lines).page(file);
}

Paged enigma_paged(std::string_view file, int height) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = file.find('\n', at);
    // Carriage returns stay in the lines and take effect when written. A final line feed adds an
    // empty last line, so at height 24 a file of 23 ended lines makes 24 entries, two pieces and
    // one prompt.
    lines.push_back(file.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  // At least 1, since a step of 0 would keep the loop below from ending.
  const std::size_t piece_lines = static_cast<std::size_t>(std::max(1, height - 1));
  Terminal screen(height);
  Paged paged;
  const int last_row = height - 1;
  for (std::size_t first = 0; first < lines.size(); first += piece_lines) {
    if (first != 0) {
      // The prompt after the piece before, erased; the next piece starts where it stood.
      paged.screens.push_back(screen.seen(last_row));
      ++paged.prompts;
      screen.erase_row(last_row);
      screen.move_to(last_row, 0);
    }
    const std::size_t end = std::min(lines.size(), first + piece_lines);
    for (std::size_t line = first; line < end; ++line) {
      // Line feeds go only between the lines of a piece. From the second piece on, its last line
      // therefore normally stands on the last row, where the prompt covers it and erase_row() then
      // blanks it.
      if (line != first) write_enigma_piece(screen, "\n");
      write_enigma_piece(screen, lines[line]);
    }
  }
  paged.screens.push_back(screen.seen(last_row));
  return paged;
}

Paged wwiv_paged(std::string_view file, int height, bool ansi) {
  return WwivPager(height, ansi).page(file);
}

Paged mystic_paged(std::string_view file, int height, bool ansi) {
  return MysticPager(height, ansi).page(file);
}

std::optional<std::string> wwiv_file_shown(const std::vector<std::string>& names,
                                           std::string_view base_name, bool ansi) {
  const std::vector<std::string_view> extensions =
      ansi ? std::vector<std::string_view>{".ans", ".b&w", ".msg"}
           : std::vector<std::string_view>{".msg"};
  // The order of the extensions decides, not that of the names: with "LIST.msg" and "LIST.ans"
  // present, a caller with ANSI gets "LIST.ans".
  for (const std::string_view extension : extensions) {
    const std::string name = std::string(base_name) + std::string(extension);
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  }
  return std::nullopt;
}

}  // namespace marvol::bulletin::testing
