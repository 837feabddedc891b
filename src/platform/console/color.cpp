#include "platform/console/color.h"

#include <string_view>

namespace declarix::console {

namespace {

// One side of a colour ("GR+", "B", "W*"). *empty is set when there is no
// letter at all (the side keeps its default).
bool ParseSide(std::string_view s, uint8_t* color, bool* blink, bool* empty) {
  int bits = 0;
  bool letters = false, white = false, black = false, bright = false;
  *blink = false;
  for (char c : s) {
    switch (c) {
      case 'B': case 'b': bits |= kBlue; letters = true; break;
      case 'G': case 'g': bits |= kGreen; letters = true; break;
      case 'R': case 'r': bits |= kRed; letters = true; break;
      case 'W': case 'w': white = true; letters = true; break;
      case 'N': case 'n': black = true; letters = true; break;
      case '+': bright = true; break;
      case '*': *blink = true; break;
      case ' ': break;
      default: return false;
    }
  }
  if ((white || black) && bits != 0) return false;
  if (white && black) return false;
  *empty = !letters;
  if (letters) *color = static_cast<uint8_t>((white ? kLightGrey : bits) | (bright ? kBright : 0));
  return true;
}

}  // namespace

bool ParseColor(std::string_view text, Attr* out) {
  size_t slash = text.find('/');
  std::string_view fg = text.substr(0, slash);
  std::string_view bg = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
  Attr a;
  bool blink_fg, blink_bg, empty;
  if (!ParseSide(fg, &a.fg, &blink_fg, &empty)) return false;
  if (!ParseSide(bg, &a.bg, &blink_bg, &empty)) return false;
  a.blink = blink_fg || blink_bg;
  *out = a;
  return true;
}

bool ParseColorSet(std::string_view text, ColorSet* out, const ColorSet& base) {
  ColorSet set = base;
  bool unselected_given = false;
  for (int item = 0; !text.empty() || item == 0; ++item) {
    size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    bool blank = part.find_first_not_of(' ') == std::string_view::npos;
    if (!blank) {
      Attr a;
      if (!ParseColor(part, &a)) return false;
      if (item == 0) set.standard = a;
      if (item == 1) set.enhanced = a;
      if (item == 4) { set.unselected = a; unselected_given = true; }
    }
    if (comma == std::string_view::npos) break;
  }
  if (!unselected_given) set.unselected = set.enhanced;
  *out = set;
  return true;
}

}  // namespace declarix::console
