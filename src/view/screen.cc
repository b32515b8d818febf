/*
 * Lays a stream of display events out as screens 80 cells wide. build_screens passes characters
 * and line ends to one ScreenBuilder, which moves a cursor and adds rows as characters land on
 * them. A clear takes the screen out and leaves the builder empty for the next one.
 */
#include "view/screen.h"

namespace marvol::view {
namespace {

constexpr Cell kBlank{' ', Attribute{0x07}};

class ScreenBuilder {
 public:
  void character(const Event& event) {
    // Rows are made here and not in new_row, so line ends after the last character add none.
    if (row_ >= screen_.rows.size()) {
      screen_.rows.resize(row_ + 1, std::vector<Cell>(kScreenColumns, kBlank));
    }
    screen_.rows[row_][column_] = Cell{event.character, event.attribute};
    written_rows_ = row_ + 1;
    if (++column_ == kScreenColumns) new_row();
  }

  void new_row() {
    ++row_;
    column_ = 0;
  }

  bool has_character() const { return written_rows_ > 0; }

  Screen finish() {
    screen_.rows.resize(written_rows_ == 0 ? 1 : written_rows_,
                        std::vector<Cell>(kScreenColumns, kBlank));
    Screen done = std::move(screen_);
    *this = ScreenBuilder();
    return done;
  }

 private:
  Screen screen_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  std::size_t written_rows_ = 0;
};

}  // namespace

std::vector<Screen> build_screens(const std::vector<Event>& events) {
  std::vector<Screen> screens;
  ScreenBuilder builder;
  bool cleared = false;  // the screen being built began with "@CLS@"
  for (const Event& event : events) {
    switch (event.kind) {
      case EventKind::kCharacter:
        builder.character(event);
        break;
      case EventKind::kLineEnd:
        builder.new_row();
        break;
      case EventKind::kClearScreen:
        if (cleared || builder.has_character()) {
          screens.push_back(builder.finish());
        } else {
          // Just line ends came before the first clear: the blank screen is dropped, but the call
          // still moves the cursor back to the top.
          builder.finish();
        }
        cleared = true;
        break;
      case EventKind::kMore:
        break;
    }
  }
  if (cleared || builder.has_character()) screens.push_back(builder.finish());
  return screens;
}

}  // namespace marvol::view
