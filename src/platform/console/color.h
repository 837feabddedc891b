// Screen colours in the program's letter code.
//
// A colour is "foreground/background", each a letter code with an optional
// "+" (bright) and "*" (blink):
//   N black  B blue  G green  BG cyan  R red  RB magenta  GR brown (yellow
//   when bright)  W white (light grey; bright white with "+")
// "W+/B" is bright white on blue; "GR+/B+" bright yellow on bright blue.
//
// A colour set is the comma-separated list the program selects at once:
//   standard, enhanced, border, background, unselected
// standard: text written on the screen; enhanced: the input field being
// edited; unselected: the other input fields. Border and background are
// accepted and ignored.
#pragma once

#include <cstdint>
#include <string_view>

namespace declarix::console {

// Colour numbers in PC order; bright adds 8.
enum Color : uint8_t {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
  kLightGrey = 7, kBright = 8,
};

struct Attr {
  uint8_t fg = kLightGrey;  // 0-15
  uint8_t bg = kBlack;      // 0-15
  bool blink = false;
  constexpr bool operator==(const Attr&) const = default;
};

struct ColorSet {
  Attr standard;                       // W/N
  Attr enhanced{kBlack, kLightGrey};   // N/W
  Attr unselected{kBlack, kLightGrey}; // N/W
  constexpr bool operator==(const ColorSet&) const = default;
};

// "W+/B" -> Attr. False (and *out unchanged) when the text is not a colour.
// An empty side keeps the default (W foreground, N background).
bool ParseColor(std::string_view text, Attr* out);
// "N/W,GR+/B+,,,W/B" -> ColorSet. Empty items keep the value of `base`;
// when the unselected item is missing it follows the enhanced one.
bool ParseColorSet(std::string_view text, ColorSet* out, const ColorSet& base = ColorSet{});

}  // namespace declarix::console
