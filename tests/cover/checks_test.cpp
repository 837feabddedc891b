// The NIF and region field routines as an operator meets them: typed into
// a form on the in-memory console.
#include "cover/checks.h"

#include <gtest/gtest.h>

#include "shell/kit.h"
#include "shell/shell_fixture.h"

namespace declarix::cover {
namespace {

using console::Form;
using console::key::kEnter;
using testing::TempDir;
using testing::Workstation;

class ChecksTest : public ::testing::Test {
 protected:
  ChecksTest() : w_(dir_.path()) { w_.s().mem.MMEMAVISO = "\a"; }
  TempDir dir_;
  Workstation w_;
};

// A NIF field followed by a second field: reaching the second one means
// the NIF was accepted.
TEST_F(ChecksTest, NifFieldCompletesRefusesAndAccepts) {
  struct Case {
    const char* typed;
    int enters;
    bool accepted;
    const char* field;
    int refusals;  // beeps
  };
  const Case cases[] = {
      {"12345678", 1, false, " 12345678Z", 1},   // digits only: completed, refused once
      {"12345678", 2, true, " 12345678Z", 1},    // ... a second Enter accepts
      {"12345678A", 1, false, " 12345678Z", 1},  // wrong check letter: corrected, refused
      {"12345678Z", 1, true, " 12345678Z", 0},   // right letter: accepted, right-aligned
      {"1234567L", 1, true, "  1234567L", 0},    // seven digits, letter L
      {"X1234567L", 1, true, "X1234567L ", 0},   // a foreigner's number passes as typed
      {"B12345678", 1, true, "B12345678 ", 0},   // a company code too
      {"NO TIENE", 1, true, "NO TIENE  ", 0},
      {"", 1, true, "          ", 0},
      // Too long to complete: never accepted (the full field is left once
      // by itself, then three Enters).
      {"1234567890", 3, false, "1234567890", 4},
  };
  for (const auto& c : cases) {
    std::string nif(10, ' '), next(5, ' ');
    bool reached = false;
    shell::F_GET(w_.sh(), 11, 7, "DECLADNI", &nif, std::string(10, '!'), {},
                 [this](Form& form) { return F_NIF(w_.sh(), form); });
    shell::F_GET(w_.sh(), 11, 20, "NEXT", &next, "!!!!!", [&reached](Form&) {
      reached = true;
      return true;
    });
    const int bells = w_.con().bells();
    w_.Type(c.typed);
    for (int i = 0; i < c.enters; ++i) w_.con().Press(kEnter);
    shell::ReadGets(w_.sh());
    EXPECT_EQ(reached, c.accepted) << c.typed;
    EXPECT_EQ(nif, c.field) << c.typed;
    EXPECT_EQ(w_.At(11, 7, 10), c.field) << c.typed;  // the screen shows the completion
    EXPECT_EQ(w_.con().bells() - bells, c.refusals) << c.typed;
    shell::ClearGets(w_.sh());
  }
}

TEST_F(ChecksTest, RegionTableListsEveryCodeWhereTheOperatorLooks) {
  shell::Say(w_.sh(), 23, 4, "mensaje");
  F_COMUNI(w_.sh(), 0);
  EXPECT_NE(w_.At(3, 1, 27).find("TABLA DE COMUNIDADES"), std::string::npos);
  EXPECT_EQ(w_.At(5, 3, 11), "1 ANDALUCIA");
  EXPECT_EQ(w_.At(13, 3, 10), "9 CATALUÑA");
  EXPECT_EQ(w_.At(14, 2, 14), "10 EXTREMADURA");
  EXPECT_EQ(w_.At(17, 2, 19), "13 REGION DE MURCIA");
  EXPECT_EQ(w_.At(18, 2, 11), "16 LA RIOJA");
  EXPECT_EQ(w_.At(21, 2, 20), "19 CIUDAD DE MELILLA");
  EXPECT_EQ(w_.At(22, 2, 25), "20 NO RESIDENTE(OBL.PERS)");
  EXPECT_EQ(w_.At(23, 2, 22), "21 TRASLADO REDIDENCIA");
  // Column 0 hides the start of the message line: the help is repeated.
  EXPECT_EQ(w_.At(23, 29, 45), " Código Comunidad Autónoma : 1 a 13 y 16 a 20");
  EXPECT_EQ(w_.sh().A_MARCO.size(), 1u);
  shell::F_CIERCUAD(w_.sh());
  EXPECT_EQ(w_.At(23, 4, 7), "mensaje");

  // Elsewhere the message line stays as it was.
  shell::Blank(w_.sh(), 23, 1, 23, 78);
  F_COMUNI(w_.sh(), 40);
  EXPECT_EQ(w_.At(5, 43, 11), "1 ANDALUCIA");
  EXPECT_EQ(w_.At(23, 29, 10), std::string(10, ' '));
  shell::F_CIERCUAD(w_.sh());
}

// 14 and 15 do not exist: refused with a beep, the table staying open so
// that the code can be looked up; 21 is accepted although the help line
// stops at 20, and the table closes.
TEST_F(ChecksTest, RegionFieldKeepsTheTableOpenUntilACodeIsAccepted) {
  int region = 0;
  int open_while_refused = -1;
  const int bells = w_.con().bells();
  shell::F_GET(
      w_.sh(), 11, 68, "COMUNIDAD", &region, "99", [this](Form&) { return F_COMUNI(w_.sh(), 0); },
      [&, this](Form&) {
        bool ok = RegionFieldValid(w_.sh(), region);
        if (!ok) open_while_refused = static_cast<int>(w_.sh().A_MARCO.size());
        return ok;
      });
  w_.Type("14");
  w_.Type("15");
  w_.Type("ab");  // letters do not enter a number field
  w_.con().Press(kEnter);
  shell::ReadGets(w_.sh());  // the script ends with the cursor still in the field
  EXPECT_EQ(open_while_refused, 1);
  EXPECT_EQ(w_.sh().A_MARCO.size(), 1u);
  EXPECT_EQ(w_.con().bells() - bells, 3);
  EXPECT_EQ(region, 15);
  shell::ClearGets(w_.sh());
  shell::F_CIERCUAD(w_.sh());

  shell::F_GET(
      w_.sh(), 11, 68, "COMUNIDAD", &region, "99", [this](Form&) { return F_COMUNI(w_.sh(), 0); },
      [&, this](Form&) { return RegionFieldValid(w_.sh(), region); });
  w_.Type("21");
  shell::ReadGets(w_.sh());
  EXPECT_EQ(region, 21);
  EXPECT_TRUE(w_.sh().A_MARCO.empty());
  EXPECT_EQ(w_.At(5, 3, 11), std::string(11, ' '));  // the table is gone
}

}  // namespace
}  // namespace declarix::cover
