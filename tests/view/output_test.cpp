// The line writers in their three modes, the amount mask, the recoding for
// the text file and the print device.
#include "view/output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/console.h"
#include "platform/os/cp850.h"
#include "shell/context.h"

namespace declarix::view {
namespace {

using namespace money_literals;

class OutputTest : public ::testing::Test {
 protected:
  OutputTest() : sh_(s_, con_), o_(sh_) {
    o_.tpl = {"Clase de declaracion ..........          Tipo ....      ", "Segunda linea",
              "Tercera linea"};
  }
  void Mode(const char* mopcion, const char* impwin = "+") {
    s_.MOPCION = mopcion;
    s_.mem.MMEMIMPWIN = impwin;
  }
  Session s_;
  console::MemoryConsole con_;
  shell::Shell sh_;
  Output o_;
};

TEST(FormatAmount, ElevenCharactersOneComma) {
  struct Case {
    Money m;
    const char* shown;
  } cases[] = {
      {1234.50_eur, "   1,234.50"},  {1234567.80_eur, "1234,567.80"},
      {12345678.90_eur, "12345678.90"}, {9999999.99_eur, "9999,999.99"},
      {999.99_eur, "     999.99"},  {0.05_eur, "       0.05"},
      {-1234.50_eur, "  -1,234.50"}, {-1234567.80_eur, "-1234567.80"},
      {123456789.12_eur, "***********"}, {-12345678.90_eur, "***********"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatAmount(c.m), c.shown) << c.m.ToString();
  EXPECT_EQ(FormatRate(Money(), 6), "");
  EXPECT_EQ(FormatRate(9.50_eur, 6), "  9.50");
  EXPECT_EQ(FormatRate(100.00_eur, 5), "*****");
}

TEST(Alfamin, WindowsLettersAndBlanks) {
  struct Case {
    std::string cp850;
    std::string windows;
  } cases[] = {
      // "Año" and a circumflex: A, ñ as 241, o, a blank.
      {Cp850(u8"Año^"), "A\xF1o "},
      {Cp850(u8"ñÑÇçáéíóú"), "\xF1\xD1\xC7\xE7\xE1\xE9\xED\xF3\xFA"},
      // Capital accented vowels and the other accented letters as their
      // plain letter; the grave accent, braces, bar, tilde and control codes
      // become blanks; trailing blanks go first.
      {Cp850(u8"ÁÉ`{|}~") + "\x07" + "x   ", "AE      x"},
      {Cp850(u8"GARCÍA MUÑOZ Üà"), "GARCIA MU\xD1OZ Ua"},
      {"A_b[c]\\ 0-9:;<=>?@", "A_b[c]\\ 0-9:;<=>?@"},
      {"      ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(F_ALFAMIN(c.cp850), c.windows) << c.cp850;
}

TEST(BasDe, BaseThatMatchesTheAmount) {
  EXPECT_EQ(F_BAS_DE(100.00_eur, 15.00_eur, Rate{15, 100}), 100.00_eur);
  EXPECT_EQ(F_BAS_DE(100.00_eur, 16.00_eur, Rate{15, 100}), 106.67_eur);
  EXPECT_EQ(F_BAS_DE(0.00_eur, 0.00_eur, Rate{10, 100}), 0.00_eur);
}

// The slice case: template characters 1-15 at column 1, then the value at
// column 16, on the next line; on the screen the whole template line and
// the value over it.
TEST_F(OutputTest, SliceIntoTheTextFileWholeLineOnScreen) {
  Mode("3");
  o_.MLIN = 0;
  F_VISU(o_, 1, 1, 16, Value("ORDINARIA"), 1, 15);
  F_VISU(o_, 0, 0, 40, Value("CONJUNTA"), 26, 14);
  EXPECT_EQ(o_.MLIN, 1);
  EXPECT_EQ(o_.dev.Take(),
            "\r\n " + o_.tpl[0].substr(0, 15) + "ORDINARIA " + o_.tpl[0].substr(25, 14) +
                "CONJUNTA\r\n");

  Mode("2");
  o_.tpl_pos = -1;
  o_.MLIN = 2;
  F_VISU(o_, 1, 1, 16, Value("ORDINARIA"), 1, 15);
  EXPECT_EQ(con_.Text(3, 1, 15), o_.tpl[0].substr(0, 15));
  EXPECT_EQ(con_.Text(3, 16, 9), "ORDINARIA");
  EXPECT_EQ(con_.Text(3, 25, 20), o_.tpl[0].substr(24, 20));
}

// Zero amounts and empty texts leave the template's blanks; the port gets
// the template without trailing blanks and the values over it.
TEST_F(OutputTest, ZeroWritesNothingAndThePortOverwrites) {
  Mode("3", "-");
  o_.MLIN = 0;
  F_VISU(o_, 1, 1, 34, Value(Money()));
  F_VISU(o_, 1, 1, 15, Value(1234.5_eur));
  F_VISU(o_, 0, 1, 3, Value(""));
  F_VISU(o_, 0, 1, 3, Value(Cp850(u8"Año")));
  EXPECT_EQ(o_.dev.Take(), "\r\n Clase de declaracion ..........          Tipo ....\r\n Segunda linea    1,234.50\r\n\r\n   " +
                               Cp850(u8"Año") + "\r\n");
}

// Skipped template lines are blank lines of a printed page on the port
// only; on the screen and in the text file they disappear.
TEST_F(OutputTest, SkippedLinesBecomePaperOnThePortOnly) {
  for (const char* impwin : {"-", "+"}) {
    Mode("3", impwin);
    o_.tpl_pos = -1;
    o_.MLIN = 0;
    o_.dev = PrintDevice();
    F_VISU(o_, 1, 1, 0);
    F_SALTAPAN(o_, 1);
    F_VISU(o_, 1, 1, 0);
    const bool port = std::string(impwin) == "-";
    EXPECT_EQ(o_.MLIN, port ? 3 : 2);
    EXPECT_EQ(o_.tpl_pos, 2);
    EXPECT_EQ(o_.dev.Take(), port ? "\r\n Clase de declaracion ..........          Tipo ....\r\n\r\n Tercera linea\r\n"
                                  : "\r\n Clase de declaracion ..........          Tipo ....\r\n Tercera linea\r\n");
  }
  Mode("2");
  o_.tpl_pos = -1;
  o_.MLIN = 2;
  F_SALTAPAN(o_, 2);
  F_VISU(o_, 1, 1, 0);
  EXPECT_EQ(o_.MLIN, 3);
  EXPECT_EQ(con_.Text(3, 1, 13), "Tercera linea");
}

TEST(PrintDevice, LinesOnlyGoForward) {
  PrintDevice dev;
  dev.Raw("\x1B" "C\x42");
  dev.Put(1, 0, "CABECERA");
  dev.SetOriginHere();
  dev.Put(1, 1, "linea uno");
  dev.Put(1, 7, "UNO");       // over the same line
  dev.Put(0, 0, "arriba");    // above: a new line below instead
  dev.MoveTo(4);
  dev.FormFeed();
  dev.Put(0, 2, "hoja 2");
  EXPECT_EQ(dev.Take(), "\x1B" "C\x42\r\nCABECERA\r\n linea UNO\r\narriba\r\n\r\n\f  hoja 2\r\n");
  EXPECT_EQ(dev.Take(), "");
}

}  // namespace
}  // namespace declarix::view
