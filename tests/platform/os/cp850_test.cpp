/*
 * Checks the CP850 conversions. Every byte must survive a round trip through UTF-8 and through
 * code points. Screen and Spanish characters must map to the expected bytes in both directions.
 * Unmappable or malformed UTF-8 must become the replacement byte and clear the lossless flag.
 * Control bytes must optionally show as PC glyphs, and upper-casing and letter tests must cover
 * Spanish accented letters.
 */
#include "platform/os/cp850.h"

#include <gtest/gtest.h>

namespace declarix::cp850 {
namespace {

using namespace declarix::cp850_literals;

TEST(Cp850, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // The flag starts false so that the assertion shows FromUtf8 set it to true.
  bool lossless = false;
  EXPECT_EQ(FromUtf8(ToUtf8(all), '?', &lossless), all);
  EXPECT_TRUE(lossless);
  // And one code point per byte: no two bytes share a character.
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(FromCodePoint(ToCodePoint(static_cast<uint8_t>(b))), b) << "byte " << b;
}

TEST(Cp850, ScreenCharactersHaveTheirBytes) {
  struct Case {
    const char8_t* text;
    const char* bytes;
  } cases[] = {
      {u8"╔═╗║╝╚", "\xC9\xCD\xBB\xBA\xBC\xC8"},
      {u8"░█▄▀│┌", "\xB0\xDB\xDC\xDF\xB3\xDA"},
      {u8"ÁÉÍÓÚÑÇ", "\xB5\x90\xD6\xE0\xE9\xA5\x80"},
      {u8"áéíóúñçü", "\xA0\x82\xA1\xA2\xA3\xA4\x87\x81"},
      {u8"¡¿ºª·", "\xAD\xA8\xA7\xA6\xFA"},
      {u8"Línea ¿ OPCION ?", "L\xA1nea \xA8 OPCION ?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp850(c.text), std::string(c.bytes));
    EXPECT_EQ(ToUtf8(c.bytes), std::string(reinterpret_cast<const char*>(c.text)));
  }
  EXPECT_EQ(u8"Sí"_cp, "S\xA1");
}

TEST(Cp850, CharactersOutsideTheCodePageAreReplaced) {
  // The flag starts true here, so each call below must clear it.
  bool lossless = true;
  EXPECT_EQ(FromUtf8("a\xE2\x82\xAC" "b", '?', &lossless), "a?b");  // euro sign
  EXPECT_FALSE(lossless);
  // A lead byte with no continuation byte gives a single replacement.
  EXPECT_EQ(FromUtf8("\xC3", '?', &lossless), "?");  // cut sequence
  EXPECT_FALSE(lossless);
  // Both bytes of the overlong form are replaced, giving two replacements. This call passes no
  // flag pointer.
  EXPECT_EQ(FromUtf8("\xC0\x80", '?'), "??");  // overlong NUL
}

TEST(Cp850, ControlBytesShowAsPcGlyphsOnScreen) {
  EXPECT_EQ(ToCodePoint(0x07), U'\a');
  // With kGlyphs a control byte maps to its display symbol. Without it the byte keeps its control
  // code point.
  EXPECT_EQ(ToCodePoint(0x07, Controls::kGlyphs), U'•');
  EXPECT_EQ(ToCodePoint(0x00, Controls::kGlyphs), U' ');
  EXPECT_EQ(ToCodePoint(0x1F, Controls::kGlyphs), U'▼');
  EXPECT_EQ(ToCodePoint(0x7F, Controls::kGlyphs), U'⌂');
  EXPECT_EQ(ToCodePoint('A', Controls::kGlyphs), U'A');
}

TEST(Cp850, UpperCaseCoversSpanishLetters) {
  EXPECT_EQ(ToUpper(Cp850(u8"muñoz peña, josé maría; çü")), Cp850(u8"MUÑOZ PEÑA, JOSÉ MARÍA; ÇÜ"));
  EXPECT_EQ(ToUpper(Cp850(u8"ß1º")), Cp850(u8"ß1º"));  // no upper case: unchanged
  EXPECT_TRUE(IsLetter(Cp850(u8"ñ")[0]));
  EXPECT_FALSE(IsLetter(Cp850(u8"º")[0]));
  EXPECT_FALSE(IsLetter('5'));
}

}  // namespace
}  // namespace declarix::cp850
