#include "platform/console/console.h"

#include <gtest/gtest.h>

#include "platform/console/color.h"
#include "platform/console/picture.h"
#include "platform/os/cp850.h"

namespace declarix::console {
namespace {

const std::string kMarco = Cp850(u8"╔═╗║╝═╚║");

TEST(MemoryConsole, SayWritesCellsCutsAtTheEdgeAndMovesTheCursor) {
  MemoryConsole con;
  con.SetColor(ColorSet{Attr{kBlack, kLightGrey}, {}, {}});
  con.Say(23, 4, Cp850(u8"¿ OPCION ?"));
  EXPECT_EQ(con.TextUtf8(23, 4, 10), "¿ OPCION ?");
  EXPECT_EQ(con.At(23, 4).ch, '\xA8');
  EXPECT_EQ(con.At(23, 4).attr, (Attr{kBlack, kLightGrey}));
  EXPECT_EQ(con.cursor_row(), 23);
  EXPECT_EQ(con.cursor_col(), 14);
  con.Say(0, 76, "ABCDEFG", Attr{kRed, kBlue});
  EXPECT_EQ(con.Row(0).substr(76), "ABCD");
  EXPECT_EQ(con.At(0, 79).attr, (Attr{kRed, kBlue}));
  EXPECT_EQ(con.Row(1), std::string(80, ' '));  // nothing wrapped
  con.Say(-1, 0, "X");
  con.Say(25, 0, "X");  // outside: ignored
  EXPECT_EQ(con.At(25, 0).ch, ' ');
}

TEST(MemoryConsole, BoxDrawsTheFrameAndFillsWithTheNinthCharacter) {
  MemoryConsole con;
  con.Box(Rect{2, 0, 4, 79}, kMarco + Cp850(u8"░"), Attr{});
  EXPECT_EQ(con.RowUtf8(2), "╔" + [] { std::string s; for (int i = 0; i < 78; ++i) s += "═"; return s; }() + "╗");
  EXPECT_EQ(con.TextUtf8(3, 0, 3), "║░░");
  EXPECT_EQ(con.TextUtf8(3, 77, 3), "░░║");
  EXPECT_EQ(con.TextUtf8(4, 0, 2), "╚═");
  EXPECT_EQ(con.TextUtf8(4, 79, 1), "╝");
  // A frame without fill leaves the inside alone; nine blanks erase.
  con.Say(10, 10, "keep");
  con.Box(Rect{9, 8, 11, 20}, kMarco, Attr{});
  EXPECT_EQ(con.Text(10, 10, 4), "keep");
  con.Box(Rect{3, 1, 3, 78}, std::string(9, ' '), Attr{});
  EXPECT_EQ(con.Text(3, 0, 80), Cp850(u8"║") + std::string(78, ' ') + Cp850(u8"║"));
}

TEST(MemoryConsole, SaveAndRestoreRectanglesAndTheWholeScreen) {
  MemoryConsole con;
  con.Say(5, 10, "under the window", Attr{kLightGrey | kBright, kBlue});
  Region whole = con.SaveScreen();
  Region part = con.Save(Rect{4, 8, 6, 30});
  con.Fill(Rect{4, 8, 6, 30}, '#', Attr{kRed, kBlack});
  EXPECT_EQ(con.Text(5, 10, 5), "#####");
  con.Restore(part);
  EXPECT_EQ(con.Text(5, 10, 16), "under the window");
  EXPECT_EQ(con.At(5, 10).attr, (Attr{kLightGrey | kBright, kBlue}));
  con.Clear();
  EXPECT_EQ(con.Text(5, 10, 5), "     ");
  con.Restore(whole);
  EXPECT_EQ(con.Text(5, 10, 16), "under the window");
  // A rectangle partly off the screen saves and restores the part on it.
  Region edge = con.Save(Rect{23, 70, 26, 85});
  EXPECT_EQ(edge.rect, (Rect{23, 70, 24, 79}));
  EXPECT_EQ(edge.cells.size(), 20u);
}

TEST(MemoryConsole, KeyScriptEndsWithScriptEndInsteadOfWaiting) {
  MemoryConsole con;
  con.Press({'1', key::kEnter});
  EXPECT_EQ(con.GetKey(), '1');
  EXPECT_TRUE(con.KeyReady());
  EXPECT_EQ(con.GetKey(), key::kEnter);
  EXPECT_FALSE(con.script_ended());
  EXPECT_EQ(con.GetKey(), key::kScriptEnd);
  EXPECT_TRUE(con.script_ended());
  EXPECT_EQ(con.GetKey(), key::kScriptEnd);
}

TEST(MemoryConsole, WaitKeyConsumesAKeyOrLetsTimePass) {
  MemoryConsole con;
  Key k = 0;
  EXPECT_FALSE(con.WaitKey(500, &k));
  EXPECT_FALSE(con.WaitKey(500, &k));
  EXPECT_EQ(con.waited_ms(), 1000);
  EXPECT_FALSE(con.script_ended());  // waiting with a time limit is not a failure
  con.Press(key::kF1);
  EXPECT_TRUE(con.WaitKey(500, &k));
  EXPECT_EQ(k, key::kF1);
  EXPECT_EQ(con.pending_keys(), 0u);
}

TEST(MemoryConsole, BeepRingsOnlyForTheBellCharacter) {
  MemoryConsole con;
  con.Beep("");
  con.Beep("x");
  EXPECT_EQ(con.bells(), 0);
  con.Beep("\a");
  EXPECT_EQ(con.bells(), 1);
}

TEST(Color, LetterCodesParse) {
  struct Case {
    const char* text;
    Attr want;
  } cases[] = {
      {"W+/B", {kLightGrey | kBright, kBlue}},
      {"N/W", {kBlack, kLightGrey}},
      {"GR+/B+", {kBrown | kBright, kBlue | kBright}},
      {"R/W", {kRed, kLightGrey}},
      {"BG/N", {kCyan, kBlack}},
      {"RB*/GR", {kMagenta, kBrown, true}},
      {"gr+/b", {kBrown | kBright, kBlue}},
  };
  for (const auto& c : cases) {
    Attr a;
    ASSERT_TRUE(ParseColor(c.text, &a)) << c.text;
    EXPECT_EQ(a, c.want) << c.text;
  }
  Attr a;
  EXPECT_FALSE(ParseColor("Q/W", &a));
  EXPECT_FALSE(ParseColor("WB/N", &a));
}

TEST(Color, ColourSetsFillStandardEnhancedAndUnselected) {
  ColorSet set;
  ASSERT_TRUE(ParseColorSet("N/W,GR+/B+,,,W/B", &set));
  EXPECT_EQ(set.standard, (Attr{kBlack, kLightGrey}));
  EXPECT_EQ(set.enhanced, (Attr{kBrown | kBright, kBlue | kBright}));
  EXPECT_EQ(set.unselected, (Attr{kLightGrey, kBlue}));
  // Without an unselected colour the input fields follow the enhanced one.
  ASSERT_TRUE(ParseColorSet("W/N,N/W", &set));
  EXPECT_EQ(set.unselected, (Attr{kBlack, kLightGrey}));
  EXPECT_FALSE(ParseColorSet("W/N,X/Y", &set));
}

TEST(Picture, NumbersShowWithTheirMask) {
  struct Case {
    int64_t cents;
    const char* mask;
    const char* shown;
  } cases[] = {
      {123450, "9999,999.99", "   1,234.50"},
      {-1200, "9999,999.99", "     -12.00"},
      {-12300, "9,999", " -123"},
      {99999999999, "999,999,999.99", "999,999,999.99"},
      {10000000, "9,999", "*****"},        // too wide: asterisks
      {-100000, "999", "***"},             // the sign needs a position
      {50, "9.99", "0.50"},
      {0, "999", "  0"},
      {12345, "999.9", "123.5"},           // half away from zero
      {-12350, "9999", "-124"},
      {123400, "**,***,***", "*****1,234"},
      {-5, "999.99", " -0.05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Transform(Money::FromCents(c.cents), c.mask), c.shown) << c.mask << " " << c.cents;
  EXPECT_EQ(Transform(int64_t{7}, "999"), "  7");
  EXPECT_EQ(Picture::Text("!!!", 5).Format(Cp850(u8"ñu")), Cp850(u8"ÑU "));
  EXPECT_EQ(Picture::Text("@!", 4).Format("abcdef"), "ABCD");
}

}  // namespace
}  // namespace declarix::console
