// The statistics of a declarant: the line arithmetic (shares of the base
// and variation), both years computed from RENTA18 and last year's RENTA17
// (indexes built when missing), only this year's column without last
// year's file, End at a pause, and the printed text file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "calc/slots.h"
#include "office/stats.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/shell_fixture.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {
namespace {

using namespace money_literals;
using console::key::kEnd;
using console::key::kEnter;
using testing::InstallDelivered;
using testing::TempDir;
using testing::Workstation;

class StatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDelivered(dir_.path());
    w_ = std::make_unique<Workstation>(dir_.path());
    w_->s().root_dir = dir_.path() + "/root";
    ASSERT_TRUE(w_->StartUp());
  }
  Workstation& w() { return *w_; }

  // Family 3: one declarant with work income of `amount` this year.
  void Family(Money amount) {
    table::WorkAreas& areas = w().areas();
    for (int d = 0; d <= 1; ++d) {
      areas.Select(store::kAreaLista);
      ASSERT_TRUE(table::ADDREC(areas, 0).ok());
      table::Table* t = areas.Current();
      ASSERT_TRUE(t->PutNumber("RENTANUM", 3).ok());
      ASSERT_TRUE(t->PutNumber("DECLANUM", d).ok());
      ASSERT_TRUE(t->PutString("DECLANOM", "VIDAL PONS EVA").ok());
      ASSERT_TRUE(t->PutNumber("COMUNIDAD", 9).ok());
      ASSERT_TRUE(t->PutDate("PERIODO", "20181231").ok());
      ASSERT_TRUE(t->PutString("CARACTER", "  ").ok());
      ASSERT_TRUE(t->PutString("ELEDECLAR", "I").ok());
      ASSERT_TRUE(t->Commit().ok());
    }
    WorkItem(areas.At(store::kAreaRenta), amount);
    EXPECT_TRUE(areas.UnlockAll().ok());
    areas.Select(store::kAreaLista);
  }
  static void WorkItem(table::Table* t, Money amount) {
    ASSERT_TRUE(t->Append().ok());
    ASSERT_TRUE(t->PutNumber("RENTANUM", 3).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", 1).ok());
    ASSERT_TRUE(t->PutString("APARTADO", "A ").ok());
    ASSERT_TRUE(t->PutString("TEXTO", "EMPRESA").ok());
    ASSERT_TRUE(t->PutNumber(store::kRentaValorBase + 4, amount.cents()).ok());
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(t->Unlock().ok());
  }
  // Last year's item file, without its indexes.
  void LastYear(Money amount) {
    const std::string dir = dir_.path() + "/root/RENTA17";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(table::Table::Create(dir + "/RENTA17.DBF", store::Renta18Structure()).ok());
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::Open(dir + "/RENTA17.DBF", table::OpenMode::kExclusive, &t).ok());
    WorkItem(t.get(), amount);
    ASSERT_TRUE(t->Close().ok());
  }

  TempDir dir_;
  std::unique_ptr<Workstation> w_;
};

// Income lines start on row 4: the heading is on row 3.
constexpr int kFirstLine = 4;

TEST_F(StatsTest, SharesOfTheBaseAndVariation) {
  StatsFigures f;
  f.have_last = true;
  f.last.liqui[calc::liq::kWorkNet] = 10000.00_eur;
  f.last.liqui[calc::liq::kGeneralIncome] = 20000.00_eur;
  f.current.liqui[calc::liq::kWorkNet] = 12000.00_eur;
  f.current.liqui[calc::liq::kGeneralIncome] = 24000.00_eur;
  w().s().MOPCION = "2";
  view::Output o(w().sh());
  w().con().Press(kEnd);  // the first pause ends the page
  F_VISESTAD(o, f);
  EXPECT_EQ(w().At(3, 1, 8), "CONCEPTO");
  EXPECT_EQ(w().At(kFirstLine, 1, 30), "Rendimientos netos del trabajo");
  EXPECT_EQ(w().At(kFirstLine, 39, 40), "  10,000.00   50     12,000.00   50   20");
  // A line whose values are 0 stays blank.
  EXPECT_EQ(w().At(kFirstLine + 1, 39, 40), std::string(40, ' '));
  // The income base line: 20,000 and 24,000, 100 % each.
  EXPECT_EQ(w().At(kFirstLine + 13, 39, 40), "  20,000.00  100     24,000.00  100   20");
}

TEST_F(StatsTest, PercentTexts) {
  EXPECT_EQ(Percent4(1.00_eur, 3.00_eur), "  33");
  EXPECT_EQ(Percent4(2.00_eur, 3.00_eur), "  67");
  EXPECT_EQ(Percent4(-(1.00_eur), 5.00_eur), " -20");
  EXPECT_EQ(Percent4(1.00_eur, Money()), "");
  EXPECT_EQ(Percent4(Money(), 5.00_eur), "");
  EXPECT_EQ(Percent4(1000.00_eur, 0.01_eur), "****");
}

TEST_F(StatsTest, BothYearsFromTheirItemFiles) {
  Family(12000.00_eur);
  LastYear(10000.00_eur);
  StatsFigures f;
  ASSERT_TRUE(ComputeStatistics(w().s(), 3, 1, &f).ok());
  EXPECT_TRUE(f.have_last);
  EXPECT_EQ(f.last.liqui[calc::liq::kWorkMoney], 10000.00_eur);
  EXPECT_EQ(f.current.liqui[calc::liq::kWorkMoney], 12000.00_eur);
  for (const char* ndx : {"RENTA17.NDX", "IMPRE17.NDX", "PATRI17.NDX"})
    EXPECT_TRUE(os::FileExists(dir_.path() + "/root/RENTA17/" + ndx)) << ndx;
  // The vector is left describing this year's return.
  EXPECT_EQ(w().s().A_LIQUI[calc::liq::kWorkMoney], 12000.00_eur);
}

TEST_F(StatsTest, WithoutLastYearOnlyThisYearsColumn) {
  Family(12000.00_eur);
  StatsFigures f;
  ASSERT_TRUE(ComputeStatistics(w().s(), 3, 1, &f).ok());
  EXPECT_FALSE(f.have_last);
  EXPECT_EQ(f.last.liqui[calc::liq::kWorkMoney], Money());
  w().s().MOPCION = "2";
  view::Output o(w().sh());
  w().con().Press(kEnd);
  F_VISESTAD(o, f);
  const std::string line = w().At(kFirstLine, 39, 40);
  EXPECT_EQ(line.substr(0, 16), std::string(16, ' '));      // last year: blank
  EXPECT_NE(line.substr(19, 11), std::string(11, ' '));     // this year's value
  EXPECT_EQ(line.substr(36), "    ");                       // no variation
}

TEST_F(StatsTest, PreviousFolderMustBeAPlainName) {
  w().s().mem.MMEMDIRANT = "RENTA17";
  EXPECT_EQ(PreviousYearFile(w().s()), dir_.path() + "/root/RENTA17/RENTA17.DBF");
  for (const char* bad : {"../RENTA17", "RENTA17/..", "", "  ", "A B"}) {
    w().s().mem.MMEMDIRANT = bad;
    EXPECT_EQ(PreviousYearFile(w().s()), "") << bad;
  }
}

TEST_F(StatsTest, FromTheFamilyMenuOnScreenAndPrinted) {
  Family(12000.00_eur);
  LastYear(10000.00_eur);
  shell::DrawMenuBackground(w().sh());
  w().areas().Select(store::kAreaLista);
  w().s().MMENSAJE = "";
  w().Type("3");
  w().con().Press(kEnter);
  shell::F_RENTA(w().sh());
  ASSERT_EQ(w().s().MNUMERO, 3);
  // Declarant 1 on the screen, End at the first pause; then "+" to the
  // printer (the text file) and declarant 1 again; the external program
  // does not exist here: its message waits for a key.
  w().Type("1");
  w().con().Press(kEnd);
  w().Type("+1");
  w().con().Press(kEnter);
  w().Type("-");
  ENTESTAD(w().sh());
  std::string text;
  ASSERT_TRUE(os::ReadWholeFile(dir_.path() + "/ESTADIS.TXT", &text).ok()) << w().con().Dump();
  EXPECT_NE(text.find("ESTADISTICA DE :   3/ 1.- DECLAR. VIDAL PONS EVA"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Rendimientos netos del trabajo"), std::string::npos);
  EXPECT_NE(text.find("BASE IMPONIBLE PATRIMONIO"), std::string::npos);
  EXPECT_EQ(w().s().MOPCION, "2");
}

}  // namespace
}  // namespace declarix::office
