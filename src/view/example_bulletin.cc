/*
 * Builds a sample page as raw bytes and, by hand, the screen it should produce. The two functions
 * share no data, so a change to the text or layout of one has to be made in the other as well.
 * Each drawn line is 77 columns wide once the colour codes are taken out.
 */
#include "view/example_bulletin.h"

namespace marvol::view::testing {
namespace {

std::string repeat(unsigned char byte, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(byte));
}

std::string b(unsigned char byte) { return repeat(byte, 1); }

const std::string kCrLf = "\r\n";

// Nothing is padded here, so callers pass fixed widths: 4 for the rank, 22 for the town and 5 for
// each number. Other widths would push the right-hand frame out of line with the headings.
std::string row_line(const std::string& rank, const std::string& town, const std::string& users,
                     const std::string& calls, const std::string& messages,
                     const std::string& uploads, const std::string& downloads) {
  // The frame's left edge is drawn with foreground 0 ("@X10") and its right edge with 9 ("@X19"),
  // both on background 1.
  return "@X0F" + b(219) + "@X07" + b(219) + "@X11" + b(219) + "@X10" + b(179) + "@X13" + rank +
         "@X1B " + town + " @X19" + b(179) + "@X10" + b(179) + "@X1B" + " " + users + "   " +
         calls + "   " + messages + "   " + uploads + "   " + downloads + " @X19" + b(179) +
         "@X11" + b(219) + "@X07" + b(219) + "@X08" + b(219) + kCrLf;
}

}  // namespace

std::string example_bulletin() {
  // The CR LF after the clear leaves the top screen line blank, which is the empty first entry of
  // example_screen.
  std::string page = "@X0F@MOREON@@BREAKON@@CLS@" + kCrLf;
  page += "@X0F" + b(219) + "@X7F" + repeat(223, 29) + "@X71 Marvollenroster @X7F" +
          repeat(223, 29) + "@X08" + b(219) + kCrLf;
  page += "@X0F" + b(219) + "@X07" + b(219) + "@X11" + b(219) + "@X10" + b(218) + repeat(196, 2) +
          "@X1F # Town " + "@X10" + repeat(196, 18) + "@X19" + b(191) + "@X10" + b(218) +
          "@X1F Users @X10" + b(196) + "@X1F Calls @X10" + repeat(196, 2) + "@X1F Msgs @X10" +
          repeat(196, 3) + "@X1F ULs @X10" + repeat(196, 3) + "@X1F DLs @X19" + b(191) + "@X11" +
          b(219) + "@X07" + b(219) + "@X08" + b(219) + kCrLf;
  page += row_line("   1", "Tulsa, OK             ", "   12", "  340", " 1021", "   15", "  200");
  page += row_line("   2", "Mobile, AL            ", "    3", "   41", "    7", "    0", "   12");
  page += "@X0F" + b(219) + "@X07" + b(219) + "@X11" + b(219) + "@X10" + b(192) + "@X19" +
          repeat(196, 28) + b(217) + "@X10" + b(192) + "@X19" + repeat(196, 39) + b(217) + "@X11" +
          b(219) + "@X07" + b(219) + "@X08" + b(219) + kCrLf;
  page += "@X0F" + b(219) + "@X78" + repeat(220, 15) + "@X70 Marvol v2.0 * Pelwinthorpes * " +
          "(303)555-0100" + " " + "@X78" + repeat(220, 15) + "@X08" + b(219) + kCrLf;
  return page;
}

std::vector<std::string> example_screen() {
  return {
      "",
      "█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀ Marvollenroster ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█",
      "███┌── # Town ──────────────────┐┌ Users ─ Calls ── Msgs ─── ULs ─── DLs ┐███",
      "███│   1 Tulsa, OK              ││    12     340    1021      15     200 │███",
      "███│   2 Mobile, AL             ││     3      41       7       0      12 │███",
      "███└────────────────────────────┘└───────────────────────────────────────┘███",
      "█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ Marvol v2.0 * Pelwinthorpes * (303)555-0100 ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█",
  };
}

}  // namespace marvol::view::testing
