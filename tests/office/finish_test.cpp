// Finishing through the screens: the ways of filing each family is offered,
// the payment questions and the compensation between spouses, leaving the
// return unfinished, the print status, the bank accounts and the stored
// figures against the computation.

#include "office/finish.h"

#include <gtest/gtest.h>

#include "office/finish_fixture.h"
#include "office/routines.h"
#include "platform/os/file.h"

namespace declarix::office {
namespace {

using namespace money_literals;
using testing::Fields;
using testing::Member;
using testing::Station;
using testing::TempDir;

constexpr int kFamily = 7;

std::string Utf8(std::u8string_view s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

class FinishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st_ = std::make_unique<Station>(dir_.path());
    st_->Start();
  }
  Station& w() { return *st_; }

  // A couple (declarants 1 and 2) with work income each; results made
  // `first` and `second`.
  void Couple(Money first, Money second, const Fields& extra = {}) {
    Fields head = {{"CONYUCLA", "+"}};
    head.insert(head.end(), extra.begin(), extra.end());
    w().AddFamily(kFamily,
                  {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "MARTIN RUIZ ANA"}},
                  head);
    w().Work(kFamily, 1, 30000.00_eur, 4000.00_eur);
    w().Work(kFamily, 2, 18000.00_eur, 1500.00_eur);
    w().SetResult(kFamily, 1, first);
    w().SetResult(kFamily, 2, second);
  }

  TempDir dir_;
  std::unique_ptr<Station> st_;
};

// ---- Ways of filing ----------------------------------------------------------------------------

struct FilingCase {
  const char* name;
  std::vector<Member> people;
  Fields head;
  const char* keys;      // typed at the choice (refused ones first)
  const char* offered;   // the prompt's choices
  const char* refused;   // a choice never offered
  const char* stored;    // ELEDECLAR
  bool joint;            // a joint return was computed
};

const FilingCase kFilings[] = {
    {"one declarant: only I or -",
     {{0, "SOLA PEREZ EVA"}, {1, "SOLA PEREZ EVA"}},
     {},
     "SCI",
     "DECLARACION   [ ]  [I] Individual / [-] No Acabar",
     "Separada",
     "I",
     false},
    {"a spouse without the tax (-): only I or -, no joint return",
     {{0, "VIDAL ROS PAU"}, {1, "VIDAL ROS PAU"}},
     {{"CONYUCLA", "-"}, {"CONYUNOM", "MULLER ANNA"}},
     "CI",
     "DECLARACION   [ ]  [I] Individual / [-] No Acabar",
     "Conjunta",
     "I",
     false},
    {"a couple: S, C or -",
     {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "MARTIN RUIZ ANA"}},
     {{"CONYUCLA", "+"}},
     "IS",
     "DECLARACION   [ ]  [S] Separada / [C] Conjunta / [-] No Acabar",
     "Individual",
     "S",
     true},
    {"a parent alone with a child: S, C or -",
     {{0, "ROMERO GIL LUIS"}, {1, "ROMERO GIL LUIS"}},
     {{"HIJO1CLA", "-"}, {"HIJO1NOM", "ROMERO DIAZ ANA"}, {"HIJO1PAR", "HIJA"}},
     "C",
     "DECLARACION   [ ]  [S] Separada / [C] Conjunta / [-] No Acabar",
     "Individual",
     "C",
     true},
};

TEST_F(FinishTest, EachFamilyIsOfferedTheWaysOfFilingItAllows) {
  for (const FilingCase& c : kFilings) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Station w(dir.path());
    w.Start();
    w.AddFamily(kFamily, c.people, c.head);
    for (const auto& p : c.people)
      if (p.decl > 0) w.Work(kFamily, p.decl, 20000.00_eur, 2000.00_eur);
    w.Choose(kFamily);
    w.Keys({c.keys, "+", "+", "+"});  // the choice, then "+" to any payment question
    ACABARE(w.sh());
    EXPECT_EQ(w.con().Asked(c.offered), 1);
    EXPECT_EQ(w.con().Asked(c.refused), 0);
    EXPECT_EQ(w.Field(kFamily, 0, "ELEDECLAR"), c.stored);
    EXPECT_EQ(w.Shows("DECLARACION CONJUNTA"), c.joint);
    EXPECT_EQ(w.Field(kFamily, 0, "TIPDECLAR"), c.joint ? "O" : " ");
    EXPECT_EQ(w.Field(kFamily, 0, "RENIMPRES").substr(0, 1), c.joint ? "-" : " ");
    EXPECT_EQ(w.Shows("SUMAN LAS CUOTAS INDIVIDUALES"), c.joint);
  }
}

// ---- Payment questions and the compensation between spouses --------------------------------------

struct PaymentCase {
  const char* name;
  Money first, second;
  const char* keys;  // choice, payment answers, compensation
  std::vector<std::u8string_view> asked;
  std::vector<std::u8string_view> not_asked;
  const char* suspende;
  const char* split1;
  const char* split2;
  const char* split0;
};

const PaymentCase kPayments[] = {
    {"+500 and -300: both questions, then the compensation",
     500.00_eur, -300.00_eur, "S+-+",
     {u8"¿FRACCIONAR 1?[ ]  [+] Sí / [-] No", u8"¿DEVOLUCION 2?[ ]  [+] Sí / [-] Renuncia",
      u8"¿ COMPENSA ?  [ ]  [+] Sí /[-] No"},
     {u8"¿FRACCIONAR 0?", u8"¿DEVOLUCION 0?"},
     "+", "+", "-", " "},
    {"-300 and +500: the compensation too",
     -300.00_eur, 500.00_eur, "S++-",
     {u8"¿DEVOLUCION 1?", u8"¿FRACCIONAR 2?", u8"¿ COMPENSA ?"},
     {},
     "-", "+", "+", " "},
    {"+500 and 0: one question, no compensation",
     500.00_eur, 0.00_eur, "S-",
     {u8"¿FRACCIONAR 1?"},
     {u8"¿ COMPENSA ?", u8"2?"},
     " ", "-", " ", " "},
    {"+500 and +20: same sign, no compensation",
     500.00_eur, 20.00_eur, "S+-",
     {u8"¿FRACCIONAR 1?", u8"¿FRACCIONAR 2?"},
     {u8"¿ COMPENSA ?"},
     " ", "+", "-", " "},
};

TEST_F(FinishTest, PaymentQuestionsAndTheCompensationScreen) {
  for (const PaymentCase& c : kPayments) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Station w(dir.path());
    w.Start();
    w.AddFamily(kFamily,
                {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "MARTIN RUIZ ANA"}},
                {{"CONYUCLA", "+"}});
    w.Work(kFamily, 1, 30000.00_eur, 4000.00_eur);
    w.Work(kFamily, 2, 18000.00_eur, 1500.00_eur);
    w.SetResult(kFamily, 1, c.first);
    w.SetResult(kFamily, 2, c.second);
    w.Choose(kFamily);
    w.Keys({c.keys});
    ACABARE(w.sh());
    for (auto q : c.asked) EXPECT_EQ(w.con().Asked(q), 1) << Utf8(q);
    for (auto q : c.not_asked) EXPECT_EQ(w.con().Asked(q), 0) << Utf8(q);
    EXPECT_EQ(w.con().pending_keys(), 0u);
    EXPECT_EQ(w.Field(kFamily, 0, "ELEDECLAR"), "S");
    EXPECT_EQ(w.Field(kFamily, 0, "SUSPENDE"), c.suspende);
    EXPECT_EQ(w.Field(kFamily, 1, "FRACCIONAR"), c.split1);
    EXPECT_EQ(w.Field(kFamily, 2, "FRACCIONAR"), c.split2);
    EXPECT_EQ(w.Field(kFamily, 0, "FRACCIONAR"), c.split0);
    EXPECT_EQ(w.Amount(kFamily, 1, "CUOTA"), c.first);
    EXPECT_EQ(w.Amount(kFamily, 2, "CUOTA"), c.second);
  }
}

TEST_F(FinishTest, TheResultsOnTheChoiceScreen) {
  Couple(500.00_eur, -300.00_eur);
  w().Choose(kFamily);
  w().Keys({"-"});
  ACABARE(w().sh());
  EXPECT_NE(w().Row(3).find(" 1.4.- ACABAR RENTA : ELECCION DECLARACION "), std::string::npos);
  EXPECT_EQ(w().At(5, 47, 30), "CUOTA DIF.    CLASE     OBLIG.");
  EXPECT_EQ(w().At(6, 2, 21), "1.- GARCIA LOPEZ JUAN");
  EXPECT_EQ(w().At(6, 45, 11), "     500.00");
  EXPECT_EQ(w().At(6, 60, 9), "ORDINARIA");
  EXPECT_EQ(w().At(7, 2, 19), "2.- MARTIN RUIZ ANA");
  EXPECT_EQ(w().At(7, 45, 11), "    -300.00");
  EXPECT_EQ(w().At(9, 4, 41), "SUMAN LAS CUOTAS INDIVIDUALES . . . . . .");
  EXPECT_EQ(w().At(9, 45, 11), "     200.00");
  EXPECT_EQ(w().At(11, 4, 41), "DECLARACION CONJUNTA  . . . . . . . . . .");
  EXPECT_EQ(w().At(11, 45, 11),
            console::Transform(w().Amount(kFamily, 0, "CUOTA"), "9999,999.99"));
}

TEST_F(FinishTest, AJointReturnAsksOnceForTheJointResult) {
  Couple(500.00_eur, -300.00_eur);
  w().Choose(kFamily);
  w().Keys({"C", "+"});
  ACABARE(w().sh());
  const Money joint = w().Amount(kFamily, 0, "CUOTA");
  ASSERT_FALSE(joint.is_zero());
  EXPECT_EQ(w().con().Asked(joint > Money() ? u8"¿FRACCIONAR 0?" : u8"¿DEVOLUCION 0?"), 1);
  for (std::u8string_view q : {u8"¿FRACCIONAR 1?", u8"¿DEVOLUCION 2?", u8"¿ COMPENSA ?"})
    EXPECT_EQ(w().con().Asked(q), 0) << Utf8(q);
  EXPECT_EQ(w().Field(kFamily, 0, "ELEDECLAR"), "C");
  EXPECT_EQ(w().Field(kFamily, 0, "FRACCIONAR"), "+");
  EXPECT_EQ(w().Field(kFamily, 1, "FRACCIONAR"), " ");
  EXPECT_EQ(w().Field(kFamily, 0, "SUSPENDE"), " ");
  EXPECT_EQ(w().Amount(kFamily, 0, "CUOTAEFE"), Money());
}

// A child who files and is not obliged brings the cohabitation warning
// while the way of filing is asked.
TEST_F(FinishTest, AChildNotObligedBringsTheWarning) {
  for (const Money child_income : {3000.00_eur, 30000.00_eur}) {
    SCOPED_TRACE(child_income.ToString());
    TempDir dir;
    Station w(dir.path());
    w.Start();
    w.AddFamily(kFamily,
                {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "MARTIN RUIZ ANA"},
                 {3, "GARCIA MARTIN LUIS"}},
                {{"CONYUCLA", "+"}, {"HIJO1CLA", "+"}, {"HIJO1PAR", "HIJO"}});
    w.Work(kFamily, 1, 30000.00_eur, 4000.00_eur);
    w.Work(kFamily, 3, child_income, 0.00_eur);
    w.Choose(kFamily);
    w.Keys({"-"});
    ACABARE(w.sh());
    const bool obliged = child_income > 22000.00_eur;
    EXPECT_EQ(w.Field(kFamily, 3, "OBLDEC"), obliged ? "+" : "-");
    EXPECT_EQ(w.con().Showed("marcar con \"-\" el campo de Convivencia"), obliged ? 0 : 1);
    EXPECT_EQ(w.con().Showed(u8"¡ ATENCION !"), obliged ? 0 : 1);
    // Closed once answered.
    EXPECT_TRUE(w.sh().A_VENTANA.empty());
    EXPECT_FALSE(w.Shows("Convivencia"));
  }
}

// ---- Leaving the return unfinished --------------------------------------------------------------

TEST_F(FinishTest, NotFinishingLeavesTheReturnUnfinishedAndViewingIsRefused) {
  Couple(500.00_eur, -300.00_eur, {{"SUSPENDE", "+"}, {"ELEDECLAR", "S"}});
  // Through the menus: family 7, option 4, "-" at the choice, no bank
  // account, no report; then option 5 (view).
  shell::DrawMenuBackground(w().sh());
  w().Keys({"1", "7", "<Enter>", "4", "-", "-", "-", "5"});
  shell::RedMainMenu(w().sh(), Routines());
  EXPECT_EQ(w().Field(kFamily, 0, "ELEDECLAR"), " ");
  EXPECT_EQ(w().Field(kFamily, 0, "SUSPENDE"), " ");
  EXPECT_EQ(w().con().Asked(u8"¡ RENTA INACABADA !"), 1);
  // The bases and results were stored all the same, pending printing.
  EXPECT_EQ(w().Amount(kFamily, 1, "CUOTA"), 500.00_eur);
  EXPECT_EQ(w().Field(kFamily, 1, "RENIMPRES"), "- ");
  EXPECT_EQ(w().con().Asked(u8"ESTADO DE IMPRESION"), 0);
}

// ---- Print status ---------------------------------------------------------------------------------

TEST_F(FinishTest, ThePrintStatusIsShownThenEdited) {
  Couple(500.00_eur, -300.00_eur);
  w().Choose(kFamily);
  w().Keys({"S", "-", "+", "-"});  // finished separately, no compensation
  ACABARE(w().sh());
  // Shown; "+" to revise; declarant 1 printed, declarant 2 left pending;
  // then a blank answer ends.
  w().Keys({"+", "+", "-", "<Enter>"});
  ESTADRE(w().sh());
  EXPECT_NE(w().Row(3).find(" 1.4.- ACABAR RENTA : ESTADO DE IMPRESION "), std::string::npos);
  EXPECT_EQ(w().At(6, 45, 12), "+  IMPRESA  ");
  EXPECT_EQ(w().At(7, 45, 12), "-  PENDIENTE");
  EXPECT_EQ(w().At(6, 60, 12), "ORDINARIA   ");
  EXPECT_GE(w().con().Asked("[+] Impresa / [-] Pendiente"), 1);
  EXPECT_EQ(w().Field(kFamily, 1, "RENIMPRES"), "+ ");
  EXPECT_EQ(w().Field(kFamily, 2, "RENIMPRES"), "- ");
}

TEST_F(FinishTest, AJointReturnHasOneStatusLine) {
  Couple(500.00_eur, -300.00_eur);
  w().Choose(kFamily);
  w().Keys({"C", "+", "<Enter>"});
  ACABARE(w().sh());
  ESTADRE(w().sh());
  EXPECT_EQ(w().At(5, 4, 41), "DECLARACION CONJUNTA  . . . . . . . . . .");
  EXPECT_EQ(w().At(5, 45, 12), "-  PENDIENTE");
  EXPECT_FALSE(w().Shows("GARCIA LOPEZ JUAN  "));
}

// ---- The wealth return --------------------------------------------------------------------------

TEST_F(FinishTest, TheWealthReturnIsComputedShownAndFinishedOnRequest) {
  w().AddFamily(kFamily,
                {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "MARTIN RUIZ ANA"}},
                {{"CONYUCLA", "+"}}, "  ");
  w().Work(kFamily, 1, 30000.00_eur, 4000.00_eur);
  w().Work(kFamily, 2, 18000.00_eur, 1500.00_eur);
  w().Wealth(kFamily, 1, "C1", 2500000.00_eur, "ACCIONES");
  w().Wealth(kFamily, 2, "B ", 100000.00_eur, "LOCAL");
  w().Choose(kFamily);
  // Income: separate, both questions answered; its status accepted. Wealth:
  // "-" first (left unfinished), status not shown; then again with "+".
  w().Keys({"S", "+", "+", "+", "<Enter>"});
  ACABARE(w().sh());
  ESTADRE(w().sh());
  w().Keys({"-"});
  ACABAPA(w().sh());
  EXPECT_EQ(w().Field(kFamily, 0, "PATIMPRES"), "  ");
  EXPECT_NE(w().Row(3).find(" 1.4.- ACABAR PATRIMONIO : ELECCION "), std::string::npos);
  EXPECT_EQ(w().At(5, 47, 24), "A INGRESAR    OBLIGACION");
  // Declarant 1: 2,500,000 less the exempt 700,000 (region 7).
  calc::FamilyData f;
  ASSERT_TRUE(calc::ReadFamily(w().areas(), kFamily, &f).ok());
  std::vector<calc::WealthItem> items;
  ASSERT_TRUE(calc::ReadWealthReturnItems(w().areas(), f, 1, &items).ok());
  Session s;
  calc::ComputeWealthReturn(s, f, 1, items);
  EXPECT_EQ(s.MBASLIQ, 1800000.00_eur);
  EXPECT_EQ(w().At(6, 2, 21), "1.- GARCIA LOPEZ JUAN");
  EXPECT_EQ(w().At(6, 45, 13), console::Transform(s.MCUOING, "99,999,999.99"));
  EXPECT_EQ(w().At(6, 65, 2), "SI");
  EXPECT_EQ(w().At(7, 65, 2), "NO");
  EXPECT_EQ(w().At(9, 4, 41), "SUMAN LAS CUOTAS INDIVIDUALES . . . . . .");
  EXPECT_EQ(w().Amount(kFamily, 1, "BASEPAT"), 2500000.00_eur);
  EXPECT_EQ(w().Amount(kFamily, 1, "IMPOPAT"), 1800000.00_eur);
  EXPECT_EQ(w().Amount(kFamily, 1, "CUOTAPAT"), s.MCUOINT);
  EXPECT_EQ(w().Field(kFamily, 1, "PATOBLIG"), "+");
  EXPECT_EQ(w().Field(kFamily, 2, "PATOBLIG"), "-");
  EXPECT_EQ(w().Amount(kFamily, 0, "BASEPAT"), 2600000.00_eur);
  EXPECT_EQ(w().Field(kFamily, 1, "PATIMPRES"), "- ");

  w().Keys({"+", "+", "+", "<Enter>"});
  ACABAPA(w().sh());
  EXPECT_EQ(w().Field(kFamily, 0, "PATIMPRES"), "- ");
  // Its status: declarant 1 marked printed.
  ESTADPA(w().sh());
  EXPECT_EQ(w().At(6, 45, 12), "+  IMPRESO  ");
  EXPECT_EQ(w().At(6, 60, 11), "OBLIGADO   ");
  EXPECT_EQ(w().At(7, 60, 11), "NO OBLIGADO");
  EXPECT_EQ(w().Field(kFamily, 1, "PATIMPRES"), "+ ");
  EXPECT_EQ(w().con().pending_keys(), 0u);
}

// ---- Bank accounts ---------------------------------------------------------------------------------

TEST_F(FinishTest, BankAccountsAreAddedChangedAndDeletedWhenEmptied) {
  Couple(500.00_eur, -300.00_eur);
  w().Choose(kFamily);
  auto account = [&](int decl) -> std::string {
    table::Table* t = w().areas().At(store::kAreaRenta);
    std::string text;
    EXPECT_TRUE(t->SetOrder(store::kOrderFamilyDeclClass).ok());
    if (t->Seek(store::DeclarantKey(kFamily, decl) + "BA").ok() && t->Found())
      EXPECT_TRUE(t->GetString("TEXTO", &text).ok());
    else
      text = "(none)";
    EXPECT_TRUE(t->SetOrder(store::kOrderFamilyDeclSection).ok());
    return text.substr(0, 22);
  };
  // A new account of the couple (0): edited at once, saved with a blank.
  w().Keys({"0", "12", "2100", "0418", "4502", "0005", "1332", "<Enter>"});
  // Declarant 2: started and abandoned with Escape.
  w().Keys({"2", "99", "<Esc>"});
  w().Keys({"-"});
  PREPABAN(w().sh());
  EXPECT_EQ(account(0), "1221000418450200051332");
  EXPECT_EQ(account(2), "(none)");
  EXPECT_EQ(w().con().Asked("Declarantes"), 3);
  EXPECT_EQ(w().con().Asked("/ [0/1/2] Declarantes"), 3);
  EXPECT_EQ(w().con().Asked(u8"ES+2 nuevos dígitos"), 2);

  // Shown again read-only; "-" discards; then "+" revises and all blanks
  // delete the record.
  w().con().prompts.clear();
  w().Keys({"0", "-"});
  w().Keys({"0", "+", "  ", "    ", "    ", "    ", "    ", "    ", "<Enter>", "-"});
  PREPABAN(w().sh());
  EXPECT_EQ(account(0), "(none)");
  EXPECT_EQ(w().con().pending_keys(), 0u);
}

TEST(BankAccountText, PiecesOfTheAccount) {
  EXPECT_EQ(SplitAccount("1221000418450200051332"),
            (std::vector<std::string>{"12", "2100", "0418", "4502", "0005", "1332"}));
  // An older text with blanks before its digits loses them first.
  EXPECT_EQ(SplitAccount("  21000418450200051332"),
            (std::vector<std::string>{"21", "0004", "1845", "0200", "0513", "32  "}));
  EXPECT_EQ(SplitAccount(""), (std::vector<std::string>{"  ", "    ", "    ", "    ", "    ",
                                                        "    "}));
  EXPECT_EQ(JoinAccount({"12", "21", "", "4502", "0005", "1332"}), "1221      450200051332");
}

}  // namespace
}  // namespace declarix::office
