#include "view/png_output.h"

#include "platform/failure.h"

#ifdef MARVOL_HAVE_ANSILOVE
#include <ansilove.h>

#include <cstdint>
#include <vector>
#endif

namespace marvol::view {

#ifdef MARVOL_HAVE_ANSILOVE

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The "@X" loader reads these bytes as line ends, tabs, the file's end or the start of a code,
// never as glyphs.
bool colour_code_loader_can_draw(unsigned char c) {
  return c != '@' && c != '\t' && c != '\n' && c != '\r' && c != 26;
}

// Every row holds exactly 80 cells, so each row's last cell moves the loader to the next row and
// no line end is needed. One upper-case "@X" code (the only case the loader accepts) stands
// before each change of colour; the background carries no blink bit, which the loader would
// draw as a bright background.
std::vector<std::uint8_t> colour_code_stream(const Screen& screen) {
  std::vector<std::uint8_t> bytes;
  int shown = -1;
  for (const auto& row : screen.rows) {
    for (const Cell& cell : row) {
      const int attribute = cell.attribute.background() << 4 | cell.attribute.foreground();
      if (attribute != shown) {
        bytes.insert(bytes.end(), {'@', 'X', static_cast<std::uint8_t>(kHexDigits[attribute >> 4]),
                                   static_cast<std::uint8_t>(kHexDigits[attribute & 15])});
        shown = attribute;
      }
      bytes.push_back(cell.character);
    }
  }
  return bytes;
}

// Character and attribute byte pairs, for the screens that hold a byte the "@X" loader cannot
// draw.
std::vector<std::uint8_t> cell_pair_stream(const Screen& screen) {
  std::vector<std::uint8_t> bytes;
  for (const auto& row : screen.rows) {
    for (const Cell& cell : row) {
      bytes.push_back(cell.character);
      bytes.push_back(static_cast<std::uint8_t>(cell.attribute.background() << 4 |
                                                cell.attribute.foreground()));
    }
  }
  return bytes;
}

// One drawing by libansilove, from bytes that stay ours: init's own buffer is handed back to it
// before the clean-up, which would free it.
class Drawing {
 public:
  Drawing() {
    if (ansilove_init(&context_, &options_) != 0) throw Failure("libansilove: cannot start");
    unmapped_ = context_.buffer;
  }
  ~Drawing() {
    context_.buffer = unmapped_;
    context_.length = 0;
    ansilove_clean(&context_);
  }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  std::string draw(std::vector<std::uint8_t>& bytes, PictureLoader loader) {
    context_.buffer = bytes.data();
    context_.length = bytes.size();
    options_.font = ANSILOVE_FONT_CP437;
    options_.bits = kCellWidth;
    options_.columns = kScreenColumns;
    int result = -1;
    switch (loader) {
      case PictureLoader::kColourCodes:
        result = ansilove_pcboard(&context_, &options_);
        break;
      case PictureLoader::kCellPairs:
        result = ansilove_binary(&context_, &options_);
        break;
      case PictureLoader::kAnsi:
        result = ansilove_ansi(&context_, &options_);
        break;
    }
    if (result != 0 || context_.png.buffer == nullptr) {
      throw Failure(std::string("libansilove: cannot draw the screen: ") +
                    ansilove_error(&context_));
    }
    return std::string(reinterpret_cast<const char*>(context_.png.buffer),
                       static_cast<std::size_t>(context_.png.length));
  }

 private:
  ansilove_ctx context_{};
  ansilove_options options_{};
  std::uint8_t* unmapped_ = nullptr;
};

}  // namespace

bool png_available() { return true; }

std::string png_of(std::string_view bytes, PictureLoader loader) {
  std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
  return Drawing().draw(buffer, loader);
}

std::string png_picture(const Screen& screen) {
  bool drawable = true;
  for (const auto& row : screen.rows) {
    for (const Cell& cell : row) drawable = drawable && colour_code_loader_can_draw(cell.character);
  }
  std::vector<std::uint8_t> bytes =
      drawable ? colour_code_stream(screen) : cell_pair_stream(screen);
  return Drawing().draw(bytes, drawable ? PictureLoader::kColourCodes : PictureLoader::kCellPairs);
}

#else

bool png_available() { return false; }

std::string png_of(std::string_view, PictureLoader) {
  throw Failure("--png: this marvol-view was built without libansilove and cannot draw pictures");
}

std::string png_picture(const Screen&) { return png_of({}, PictureLoader::kColourCodes); }

#endif

}  // namespace marvol::view
