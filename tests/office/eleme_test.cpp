// The element list of a family and the comparative report that precedes it
// in the finishing printout, on a text file and printed page by page.

#include "office/eleme.h"

#include <gtest/gtest.h>

#include "office/finish.h"
#include "office/finish_fixture.h"
#include "platform/os/file.h"
#include "view/print_route.h"

namespace declarix::office {
namespace {

using namespace money_literals;
using testing::Station;
using testing::TempDir;

constexpr int kFamily = 7;

// The lines of a printed run ("\r\n" ends each one).
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string Cp(const char* utf8) { return cp850::FromUtf8(utf8); }

class ElemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = std::make_unique<Station>(dir_.path());
    w_->Start();
    w_->AddFamily(kFamily,
                  {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "MARTIN RUIZ ANA"},
                   {4, "GARCIA MARTIN LUIS"}},
                  {{"CONYUCLA", "+"}, {"HIJO1CLA", "-"}, {"HIJO2CLA", "+"}, {"HIJO2PAR", "HIJO"}});
    // Added out of order: the list follows declarant and section.
    w_->Item(kFamily, 1, "D1", {}, "TALLER", "  ", Money(), 2);
    w_->Item(kFamily, 0, "C1", {{8, 100.00_eur}}, "DEPOSITO");
    w_->Item(kFamily, 0, "  ", {}, "HONORARIOS", "FA");  // a fee: not listed
    w_->Item(kFamily, 0, "B ", {{1, 900.00_eur}}, "PISO");
    w_->Item(kFamily, 1, "A ", {{4, 30000.00_eur}}, "EMPRESA");
    w_->Item(kFamily, 1, "  ", {}, "FONDO", "C3", 5000.00_eur, 3);
    w_->Item(kFamily, 2, "J1", {}, "PLAN");
    w_->Item(kFamily, 4, "E2", {}, "IMPUTACION");
    w_->Choose(kFamily);
    w_->s().MFECHA = Date::FromYmd(2019, 5, 20);
    w_->s().mem.MMEMDIRWIN = "true";  // the external program does nothing here
  }
  Station& w() { return *w_; }

  // A printed run of `body` into the text file (or to the port), as the
  // device received it.
  template <class Fn>
  std::string Printed(bool port, Fn body) {
    w().s().MOPCION = "3";
    w().s().mem.MMEMIMPWIN = port ? "-" : "+";
    view::Output o(w().sh());
    view::OpenPrint(o);
    EXPECT_TRUE(body(o).ok());
    return o.dev.Take();
  }

  TempDir dir_;
  std::unique_ptr<Station> w_;
};

TEST_F(ElemeTest, EveryItemDeclarantByDeclarant) {
  const auto lines = SplitLines(Printed(false, [](view::Output& o) { return ENTELEME(o); }));
  const std::string rule(79, '-');
  const std::string heads = "*NUM*RENTA*PATRI*DESCRIPCION" + std::string(49, ' ') + "*";
  std::vector<std::string> expected = {
      "",
      rule,
      "",
      "ELEMENTOS DE :   7/ 0.- MATRIM. GARCIA LOPEZ JUAN",
      "",
      heads,
      "          1  D          PISO",
      "          1  C1         DEPOSITO",
      "",
      rule,
      "",
      "ELEMENTOS DE :   7/ 1.- DECLAR. GARCIA LOPEZ JUAN",
      "",
      heads,
      "          3        D    FONDO",
      "          1  A          EMPRESA",
      "          2  E1         TALLER",
      "",
      rule,
      "",
      "ELEMENTOS DE :   7/ 2.- CONYUG. MARTIN RUIZ ANA",
      "",
      heads,
      "          1  I1         PLAN",
      "",
      rule,
      "",
      "ELEMENTOS DE :   7/ 4.- HIJO  2 GARCIA MARTIN LUIS",
      "",
      heads,
      "          1  F1         IMPUTACION",
  };
  // From line 1, column 1 (a printed line starts at column 0).
  for (auto& l : expected) l = l.empty() ? l : " " + l;
  expected.insert(expected.begin(), "");
  EXPECT_EQ(lines, expected);
  // Nothing else moved: area 5 still on the head record.
  EXPECT_EQ(w().areas().CurrentArea(), store::kAreaLista);
}

TEST_F(ElemeTest, PrintedPagesGetAHeader) {
  w().s().MLONG = 24;  // 14 lines a page
  const std::string printed = Printed(true, [](view::Output& o) { return ENTELEME(o); });
  // The page-length command first, then pages ended by form feeds.
  ASSERT_EQ(printed.substr(0, 3), std::string("\x1B" "C") + static_cast<char>(24));
  std::vector<std::vector<std::string>> pages;
  size_t at = 3;
  while (at <= printed.size()) {
    size_t end = printed.find('\f', at);
    if (end == std::string::npos) end = printed.size();
    pages.push_back(SplitLines(printed.substr(at, end - at)));
    at = end + 1;
  }
  ASSERT_EQ(pages.size(), 4u);
  for (size_t p = 0; p < pages.size(); ++p) EXPECT_LE(pages[p].size(), 15u) << p;  // lines 0-14
  const auto& second = pages[1];
  ASSERT_GE(second.size(), 10u);
  EXPECT_EQ(second[1], "     " + Cp("Fecha : 20-05-19") + std::string(44, ' ') + Cp("Página : 2"));
  EXPECT_EQ(second[3], " Familia :          7 GARCIA LOPEZ JUAN");
  EXPECT_EQ(second[5], " " + std::string(79, '-'));
  // A declarant's heading starts the page: never left alone at its foot.
  EXPECT_EQ(second[7], " ELEMENTOS DE :   7/ 1.- DECLAR. GARCIA LOPEZ JUAN");
  EXPECT_EQ(second[10], "           3        D    FONDO");
  // Every item is listed once over the pages.
  int items = 0;
  for (const auto& page : pages)
    for (const auto& l : page) items += l.size() > 12 && l.substr(0, 11) == "           ";
  EXPECT_EQ(items, 7);
}

TEST(ElementList, SectionsAsTheOperatorKnowsThem) {
  EXPECT_EQ(ShownSection("B "), "D ");
  EXPECT_EQ(ShownSection("C "), "B ");
  EXPECT_EQ(ShownSection("E1"), "C ");
  EXPECT_EQ(ShownSection("J3"), "I3");
  EXPECT_EQ(ShownSection("F3"), "F3");
  EXPECT_EQ(ShownSection("OD"), "OD");
}

// ---- The comparative report -------------------------------------------------------------------

// A printed listing starts at line 1, column 1: its lines from there.
std::vector<std::string> FromLineOne(std::vector<std::string> lines) {
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return lines;
  EXPECT_EQ(lines[0], "");
  lines.erase(lines.begin());
  for (auto& l : lines) {
    if (l.empty()) continue;
    EXPECT_EQ(l[0], ' ') << l;
    l.erase(0, 1);
  }
  return lines;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::string text;
  EXPECT_TRUE(os::ReadWholeFile(path, &text).ok()) << path;
  return FromLineOne(SplitLines(text));
}

TEST_F(ElemeTest, TheComparativeReportOfSeparateReturns) {
  w().Work(kFamily, 2, 18000.00_eur, 1500.00_eur);
  w().SetResult(kFamily, 1, 500.00_eur);
  w().SetResult(kFamily, 2, -300.00_eur);
  w().Keys({"S", "+", "+", "-"});
  ACABARE(w().sh());
  ASSERT_EQ(w().Field(kFamily, 0, "ELEDECLAR"), "S");
  const std::string file = w().s().data_dir + "/COMPARA.TXT";

  w().Keys({"-"});
  IMPRCOMP(w().sh());
  EXPECT_FALSE(os::FileExists(file));
  EXPECT_EQ(w().con().Asked(u8"¿ IMPRIMIR ?  [ ]  [-] No   ¡ PREPARE LA IMPRESORA !"), 1);
  EXPECT_EQ(w().At(16, 17, 57), "  2.- La relaci\xC3\xB3n de los elementos de Renta y Patrimonio.");

  w().Keys({"<Enter>"});
  IMPRCOMP(w().sh());
  const auto lines = FileLines(file);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "INFORME COMPARATIVO EJERCICIO 2018" + std::string(30, ' ') + "20-05-19");
  EXPECT_EQ(lines[2], "Familia :   7 GARCIA LOPEZ JUAN");
  EXPECT_EQ(lines[4], "Declarante de Renta                           Cuota   Tipo   Oblig.  Impr.");
  auto row = [](std::string label, const std::string& amount, const char* kind,
                const std::string& obliged) {
    label.resize(41, ' ');
    return label + amount + "   " + kind + "   " + obliged + "     NO";
  };
  auto listed = [](Money m) {
    return m.is_zero() ? std::string(11, ' ') : console::Transform(m, "9999,999.99");
  };
  const std::string ob1 = w().Field(kFamily, 1, "OBLDEC") == "+" ? "SI" : "NO";
  const std::string ob2 = w().Field(kFamily, 2, "OBLDEC") == "+" ? "SI" : "NO";
  const std::string ob0 = w().Field(kFamily, 0, "OBLDEC") == "+" ? "SI" : "NO";
  EXPECT_EQ(lines[6], row("1.- GARCIA LOPEZ JUAN", "     500.00", "ORDIN.", ob1));
  EXPECT_EQ(lines[7], row("2.- MARTIN RUIZ ANA", "    -300.00", "ORDIN.", ob2));
  EXPECT_EQ(lines[8], row("4.- GARCIA MARTIN LUIS", listed(w().Amount(kFamily, 4, "CUOTA")),
                          "ORDIN.", w().Field(kFamily, 4, "OBLDEC") == "+" ? "SI" : "NO"));
  const Money total = 200.00_eur + w().Amount(kFamily, 4, "CUOTA");
  EXPECT_EQ(lines[10], "Suman las cuotas individuales . . . . .  " + listed(total));
  EXPECT_EQ(lines[11], row("DECLARACION CONJUNTA  . . . . . . . . .",
                           listed(w().Amount(kFamily, 0, "CUOTA")), "ORDIN.", ob0));
  // Then the element list.
  EXPECT_EQ(lines[13], std::string(79, '-'));
  EXPECT_EQ(lines[15], "ELEMENTOS DE :   7/ 0.- MATRIM. GARCIA LOPEZ JUAN");
}

TEST_F(ElemeTest, TheComparativeReportOfAnIndividualReturnAndOfOneNotComputed) {
  auto report = [&] {
    return FromLineOne(
        SplitLines(Printed(false, [](view::Output& o) { return WriteComparative(o); })));
  };
  // Not finished yet: every return "PENTE." and the amounts left blank.
  auto lines = report();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[6], "1.- GARCIA LOPEZ JUAN" + std::string(34, ' ') + "PENTE.   NO     NO");
  EXPECT_EQ(lines[10], "Suman las cuotas individuales . . . . .");

  // An individual return shows the first declarant's record alone.
  ASSERT_TRUE(store::SeekFamily(w().areas(), kFamily));
  table::Table* t = w().areas().At(store::kAreaLista);
  ASSERT_TRUE(table::RECLOCK(w().areas(), 0).ok());
  ASSERT_TRUE(t->PutString("ELEDECLAR", "I").ok());
  ASSERT_TRUE(t->Commit().ok());
  ASSERT_TRUE(store::GotoDeclarant(w().areas(), kFamily, 1));
  ASSERT_TRUE(table::RECLOCK(w().areas(), 0).ok());
  ASSERT_TRUE(t->PutNumberScaled("CUOTA", 2, 1234567).ok());
  ASSERT_TRUE(t->PutString("TIPDECLAR", "O").ok());
  ASSERT_TRUE(t->PutString("OBLDEC", "+").ok());
  ASSERT_TRUE(t->PutString("RENIMPRES", "+ ").ok());
  ASSERT_TRUE(t->Commit().ok());
  EXPECT_TRUE(w().areas().UnlockAll().ok());
  lines = report();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[6], "DECLARACION INDIVIDUAL  . . . . . . . .    12,345.67   ORDIN.   SI     SI");
}

}  // namespace
}  // namespace declarix::office
