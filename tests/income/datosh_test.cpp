// Capital gains and losses typed at the keyboard: the figures of a
// transfer as the operator types (the reduction for assets held since
// before 1995), losses, amounts pending from earlier years, and the bases
// the computation makes of them.
#include "income/datosh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "calc/calc_command.h"
#include "income/section_screen.h"

namespace declarix::income {
namespace {

using testing::C;
using testing::M;
using testing::SectionScreenTest;

Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

// ---- The figures, hand-worked -----------------------------------------------

TEST(TransferFigures, YearsHeldAndYearsBefore1995) {
  struct Case {
    Date acquisition, transfer;
    int held, before_1995;
  } cases[] = {
      {D(1990, 3, 15), D(2018, 5, 10), 29, 5},  // 28 years, and the day came
      {D(2018, 5, 10), D(2018, 5, 10), 1, 0},   // the same day
      {D(2018, 6, 1), D(2018, 5, 10), 1, 0},    // acquired after the transfer
      {D(2017, 5, 11), D(2018, 5, 10), 1, 0},   // the day not yet come
      {D(2017, 5, 9), D(2018, 5, 10), 2, 0},
      {D(1992, 6, 1), D(2018, 5, 10), 26, 3},   // 1994 - 1992, plus 1
      {D(1992, 12, 31), D(2018, 5, 10), 26, 2}, // 31 December: no plus 1
      {D(1994, 12, 31), D(2018, 5, 10), 24, 0},
      {D(1995, 1, 1), D(2018, 5, 10), 24, 0},
      {Date(), D(2018, 5, 10), 1, 0},           // no acquisition date
  };
  for (const auto& c : cases) {
    EXPECT_EQ(YearsHeld(c.acquisition, c.transfer), c.held) << c.acquisition.ToDmy(true);
    EXPECT_EQ(YearsBefore1995(c.acquisition), c.before_1995) << c.acquisition.ToDmy(true);
  }
}

TEST(TransferFigures, ReductionRatesByKindAndYears) {
  struct Case {
    char kind;
    int years;
    Money reduction;  // of 1000.00
  } cases[] = {
      {'5', 6, C(85680)}, {'7', 1, C(14280)}, {'5', 7, M(1000)},   // 14.28 % a year up to 6
      {'0', 3, C(75000)}, {'6', 2, C(50000)}, {'8', 4, M(1000)},   // 25 % up to 3
      {'3', 5, C(55550)}, {'4', 8, C(88880)}, {'3', 9, M(1000)},   // 11.11 % up to 8
      {'1', 5, Money()},  {'2', 20, Money()},                      // business assets: none
      {'9', 0, M(1000)},  {'D', 1, M(1000)},                       // the whole amount
      {'0', 0, Money()},                                            // held since 1995
  };
  for (const auto& c : cases)
    EXPECT_EQ(F_REDUCI2(c.kind, c.years, M(1000)), c.reduction) << c.kind << " " << c.years;
}

// A whole transfer as the recomputation after the transfer date sees it.
TEST(TransferFigures, HandWorkedTransfers) {
  struct Case {
    const char* what;
    char kind;
    Date acquisition, transfer;
    Money v1, v2, v3, v28;
    Money v4, v5, v6, v11, v12, v15;
    int v19, v20;
  } cases[] = {
      // 100,000.00 gained on a flat held since 15-03-1990: 5 years before
      // 1995, 5,789 of the 10,283 days up to 19-01-2006 give 56,296.80,
      // reduced by 5 x 11.11 % = 31,272.87.
      {"flat since 1990", '3', D(1990, 3, 15), D(2018, 5, 10), M(200000), Money(), M(100000),
       Money(), Money(), Money(), M(100000), C(5629680), C(3127287), C(6872713), 29, 5},
      // The same with 150,000.00 of the 200,000.00 entitled: 3/4 of it.
      {"flat, partial", '3', D(1990, 3, 15), D(2018, 5, 10), M(200000), M(150000), M(100000),
       Money(), Money(), Money(), M(100000), C(4222260), C(2345465), C(7654535), 29, 5},
      // Listed shares since 1992 (3 years): the gain up to the 2005 value,
      // 8,000.00 - 4,000.00, reduced by 75 %.
      {"shares since June 1992", '0', D(1992, 6, 1), D(2018, 3, 1), M(10000), Money(), M(4000),
       M(8000), Money(), Money(), M(6000), M(4000), M(3000), M(3000), 26, 3},
      // Bought on 31-12-1992: 2 years, 50 %.
      {"shares since 31-12-1992", '0', D(1992, 12, 31), D(2018, 3, 1), M(10000), Money(),
       M(4000), M(8000), Money(), Money(), M(6000), M(4000), M(2000), M(4000), 26, 2},
      // Since 1989: more than 3 years, the whole gain before the cut-off.
      {"shares since 1989", '0', D(1989, 2, 1), D(2018, 3, 1), M(10000), Money(), M(4000),
       M(8000), Money(), Money(), M(6000), M(4000), M(4000), M(2000), 30, 6},
      // Worth more in 2005 than now: the whole reducible gain counts.
      {"shares, 2005 value above", '0', D(1993, 1, 10), D(2018, 3, 1), M(10000), Money(),
       M(4000), M(12000), Money(), Money(), M(6000), M(6000), M(3000), M(3000), 26, 2},
      // Bought after 1994: nothing reduced.
      {"shares since 1996", '0', D(1996, 4, 1), D(2018, 3, 1), M(10000), Money(), M(4000),
       M(8000), Money(), Money(), M(6000), Money(), Money(), M(6000), 22, 0},
      // A loss: the loss to integrate starts equal to it, no gain figures.
      {"sold at a loss", '3', D(1990, 3, 15), D(2018, 5, 10), M(3000), Money(), M(5000),
       Money(), M(2000), M(2000), Money(), Money(), Money(), Money(), 29, 0},
  };
  for (const auto& c : cases) {
    shell::Amounts v;
    v.Reset(30);
    v[1] = c.v1;
    v[2] = c.v2;
    v[3] = c.v3;
    v[28] = c.v28;
    ASSERT_TRUE(RecomputeTransfer(v, c.kind, c.acquisition, c.transfer, kLeftTransferDate));
    EXPECT_EQ(v[4], c.v4) << c.what;
    EXPECT_EQ(v[5], c.v5) << c.what;
    EXPECT_EQ(v[6], c.v6) << c.what;
    EXPECT_EQ(v[10], c.v6) << c.what;  // nothing deducted from the gain
    EXPECT_EQ(v[11], c.v11) << c.what;
    EXPECT_EQ(v[12], c.v12) << c.what;
    EXPECT_EQ(v[14], c.v15) << c.what;
    EXPECT_EQ(v[15], c.v15) << c.what;
    EXPECT_EQ(v[21], c.v5) << c.what;
    EXPECT_EQ(v[22], c.v15) << c.what;
    EXPECT_EQ(v[19], M(c.v19)) << c.what;
    if (c.v6 > Money()) EXPECT_EQ(v[20], M(c.v20)) << c.what;
    EXPECT_EQ(v[17], M(c.acquisition.DaysAfter2018())) << c.what;
    EXPECT_EQ(v[18], M(c.transfer.DaysAfter2018())) << c.what;
  }
}

TEST(TransferFigures, DeductionsAndOvertypedFigures) {
  shell::Amounts v;
  v.Reset(30);
  v[1] = M(10000);
  v[3] = M(4000);
  v[28] = M(8000);
  const Date acq = D(1992, 6, 1), tr = D(2018, 3, 1);
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, kLeftTransferDate));
  // 1,000.00 exempt leaves 5,000.00 reducible; the part before the cut-off
  // (4,000.00) still fits.
  v[7] = M(1000);
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, 7));
  EXPECT_EQ(v[10], M(5000));
  EXPECT_EQ(v[11], M(4000));
  EXPECT_EQ(v[12], M(3000));
  EXPECT_EQ(v[15], M(2000));
  // 2,500.00 more exempt: the part before the cut-off cannot pass 2,500.00.
  v[16] = M(2500);
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, 16));
  EXPECT_EQ(v[10], M(2500));
  EXPECT_EQ(v[11], M(2500));
  EXPECT_EQ(v[12], C(187500));
  // V11 typed above V10 is refused; at V10 it is taken and the reduction follows.
  v[11] = M(2600);
  EXPECT_FALSE(RecomputeTransfer(v, '0', acq, tr, 11));
  v[11] = M(2000);
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, 11));
  EXPECT_EQ(v[12], M(1500));
  // A reduction typed stands; above V10 it is refused.
  v[12] = M(1000);
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, 12));
  EXPECT_EQ(v[12], M(1000));
  EXPECT_EQ(v[15], M(1500));
  v[12] = M(2501);
  EXPECT_FALSE(RecomputeTransfer(v, '0', acq, tr, 12));
  v[12] = M(1000);
  // Deducted after the reduction, not below 0.
  v[13] = M(2000);
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, 13));
  EXPECT_EQ(v[14], Money());
  EXPECT_EQ(v[22], Money());
  // Now sold at a loss: every gain figure is cleared.
  v[1] = M(3000);
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, 1));
  EXPECT_EQ(v[5], M(1000));
  for (int i = 6; i <= 16; ++i) EXPECT_EQ(v[i], Money()) << "V" << i;
  // A loss to integrate typed over stands while later fields are left, and
  // starts again from the loss when the values change.
  v[5] = M(400);
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, 5));
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, 13));
  EXPECT_EQ(v[5], M(400));
  EXPECT_EQ(v[21], M(400));
  v[1] = M(3500);
  ASSERT_TRUE(RecomputeTransfer(v, '0', acq, tr, 1));
  EXPECT_EQ(v[5], M(500));
}

TEST(TransferFigures, GainsNotFromTransfers) {
  shell::Amounts v;
  v.Reset(30);
  v[13] = M(1000);
  v[14] = M(200);
  v[10] = M(50);
  v[12] = M(1500);
  v[16] = M(100);
  v[20] = M(500);
  v[21] = M(100);
  v[22] = M(20);
  RecomputeGainsF2(v);
  EXPECT_EQ(v[15], M(1150));
  EXPECT_EQ(v[24], M(2550));
  EXPECT_EQ(v[23], M(580));
  v[16] = M(5000);
  RecomputeGainsF2(v);
  EXPECT_EQ(v[24], Money());  // not below 0
}

// ---- The screens -----------------------------------------------------------

class GainsScreenTest : public SectionScreenTest {
 protected:
  std::vector<store::ItemRecord> Items(const char* apartado, int decl = 1) {
    return Group(decl, apartado, 30);
  }
};

// The flat of the hand-worked case, typed as an operator would: the kind
// with its situation window, the deferred mark, the dates, the values, the
// window of the transfers reduced up to 2016; the figures follow.
TEST_F(GainsScreenTest, TransferOfAFlatHeldSince1990) {
  Open("G2");
  Keys({"+"});
  Type({"PISO CALLE MAYOR", "!3", "!2", "!+"});            // description, kind, situation, mark
  Type({"120", "!150390", "!100518", "", ""});             // V29, dates, V19, V28
  Type({"200000", "150000", "50000", "100000"});           // V1, V2, window V30, V3
  Type({"", "", "", "", "", ""});                          // V7, V16, V25, V8, V26, V9
  Type({"", "", "", ""});                                  // V11, V12, V24, V13
  Keys({"<F10>", "<Enter>"});                               // the screen; ¿ CORRECTO ?
  LeaveAll();
  Run();
  const std::string kind_name = At(5, 57, 12, 0), situation = At(5, 70, 9, 0),
                    mark = At(6, 57, 12, 0);
  const std::string v11 = At(18, 36, 11, 0), v12 = At(18, 67, 11, 0), v15 = At(21, 67, 11, 0),
                    v19 = At(8, 75, 3, 0);
  EXPECT_EQ(kind_name, "INM.NO AFECT");
  EXPECT_EQ(situation, "P.VASCO  ");
  EXPECT_EQ(mark, "OPE.APLAZADA");
  EXPECT_EQ(v11, "  42,222.60");
  EXPECT_EQ(v12, "  23,454.65");
  EXPECT_EQ(v15, "  76,545.35");
  EXPECT_EQ(v19, " 29");
  auto items = Items("F3");
  ASSERT_EQ(items.size(), 1u);
  const auto& v = items[0].values;
  auto V = [&v](int i) { return v[static_cast<size_t>(i - 1)]; };
  EXPECT_EQ(items[0].texto.substr(0, 32), "PISO CALLE MAYOR              3+");
  EXPECT_EQ(V(29), M(120));
  EXPECT_EQ(V(17), M(-10154));  // 15-03-1990 as days after 01-01-2018
  EXPECT_EQ(V(18), M(129));     // 10-05-2018
  EXPECT_EQ(V(19), M(29));
  EXPECT_EQ(V(20), M(5));
  EXPECT_EQ(V(27), M(2));
  EXPECT_EQ(V(30), M(50000));
  EXPECT_EQ(V(6), M(100000));
  EXPECT_EQ(V(10), M(100000));
  EXPECT_EQ(V(11), C(4222260));
  EXPECT_EQ(V(12), C(2345465));
  EXPECT_EQ(V(15), C(7654535));
  EXPECT_EQ(V(22), C(7654535));
  EXPECT_EQ(At(21, 67, 11), "  76,545.35");  // the summary
  EXPECT_EQ(At(5, 11, 17), " RESUMEN DE TODOS");

  // Shown again, the dates come back from the days kept.
  Open("G2");
  Keys({"1", "<Enter>"});
  Keys({"<F10>", "-"});  // ¿ CORRECTO ?: the element as shown
  LeaveAll();
  Run();
  const std::string dates = At(8, 36, 8, 2) + " " + At(8, 54, 8, 2);
  EXPECT_EQ(dates, "15-03-90 10-05-18");
}

// Every field refuses what it cannot take and keeps the cursor until a good
// value comes; only the good values are stored.
TEST_F(GainsScreenTest, BadValuesAreRefusedFieldByField) {
  struct Step {
    const char* field;
    std::vector<std::string> keys;  // bad values first, then the good one
  } steps[] = {
      {"description", {"ACCIONES BANCO"}},
      {"kind", {"!X", "!?", "!0"}},
      {"deferred mark", {"!x", "!1", "! "}},
      {"V29", {""}},
      {"acquisition date", {"!010692"}},
      {"transfer date", {"!010318"}},
      {"V19 at least 1", {"0", "27"}},
      {"V28", {"8000"}},
      {"V1", {"10000"}},
      {"V2", {""}},
      {"V3", {"4000"}},
      {"V7..V9", {"", "", "", "", "", ""}},
      {"V11 above V10 (6,000.00)", {"6000.01", "3000"}},
      {"V12 above V10", {"7000", "2000"}},
      {"V24, V13", {"", ""}},
  };
  Open("G2");
  Keys({"+"});
  for (const auto& s : steps) Type(s.keys);
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Items("F3");
  ASSERT_EQ(items.size(), 1u);
  const auto& v = items[0].values;
  auto V = [&v](int i) { return v[static_cast<size_t>(i - 1)]; };
  EXPECT_EQ(items[0].texto.substr(30, 2), "0 ");
  EXPECT_EQ(V(27), Money());  // no situation for shares
  EXPECT_EQ(V(10), M(6000));
  EXPECT_EQ(V(11), M(3000));
  EXPECT_EQ(V(12), M(2000));
  EXPECT_EQ(V(15), M(4000));
  EXPECT_EQ(V(19), M(27));

  // Revised with the description blanked: shown cleared, then deleted.
  Open("G2");
  Keys({"1", "<Enter>", "+"});
  for (int i = 0; i < 20; ++i) Keys({"<Del>"});
  Keys({"<Enter>", "<F10>", "<Enter>"});
  LeaveAll();
  Run();
  EXPECT_TRUE(Items("F3").empty());
  EXPECT_EQ(At(9, 67, 11, 1), "       0.00");  // V1 shown cleared before the confirmation
  EXPECT_EQ(At(5, 11, 8), " NINGUNO");
}

// A sale at a loss: the loss to integrate is offered starting at the loss;
// the gain figures are not offered and stay 0.
TEST_F(GainsScreenTest, SaleAtALoss) {
  Open("G2");
  Keys({"+"});
  Type({"FONDO EUROPA", "!8", "! "});
  Type({"", "!010310", "!010618", "", "", "3000", "", "5000"});
  Keys({"<F10>"});  // in V5, which shows the loss
  Type({"1500", "", "", "", ""});  // V5 typed over; V11, V12, V24, V13
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  const std::string offered = At(12, 67, 11, 0);
  EXPECT_EQ(offered, "   2,000.00");
  auto items = Items("F3");
  ASSERT_EQ(items.size(), 1u);
  const auto& v = items[0].values;
  auto V = [&v](int i) { return v[static_cast<size_t>(i - 1)]; };
  EXPECT_EQ(V(4), M(2000));
  EXPECT_EQ(V(5), M(1500));
  EXPECT_EQ(V(21), M(1500));
  for (int i : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 22}) EXPECT_EQ(V(i), Money()) << i;
}

// Losses of several earlier years, in two elements: stored in their
// columns and summed on the summary.
TEST_F(GainsScreenTest, PendingLossesOfSeveralYears) {
  Open("G3");
  Keys({"+"});
  Type({"PERDIDAS ANTERIORES", "", "", ""});  // V2, V3, V7
  Type({"500", "700", "300", ""});            // 2014 to 2017 against savings gains
  Type({""});                                 // V15
  Type({"", "", "", "", ""});                 // V17..V21
  Type({"", "", "250", "", "", "", "", "90"}); // V23..V26, V27..V30
  Keys({"<Enter>"});
  Keys({"+"});
  Type({"OTRAS PENDIENTES", "", "", "1000", "", "", "40.5", "60"});  // V7; 2016, 2017
  for (int i = 0; i < 14; ++i) Type({""});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Items("F4");
  ASSERT_EQ(items.size(), 2u);
  auto V = [&items](size_t e, int i) { return items[e].values[static_cast<size_t>(i - 1)]; };
  EXPECT_EQ(V(0, 11), M(500));
  EXPECT_EQ(V(0, 12), M(700));
  EXPECT_EQ(V(0, 13), M(300));
  EXPECT_EQ(V(0, 25), M(250));
  EXPECT_EQ(V(0, 30), M(90));
  EXPECT_EQ(V(1, 7), M(1000));
  EXPECT_EQ(V(1, 13), C(4050));
  EXPECT_EQ(V(1, 14), M(60));
  EXPECT_EQ(At(14, 31, 11), "     500.00");
  EXPECT_EQ(At(14, 43, 11), "     700.00");
  EXPECT_EQ(At(14, 55, 11), "     340.50");
  EXPECT_EQ(At(14, 67, 11), "      60.00");
  EXPECT_EQ(At(10, 67, 11), "   1,000.00");
}

TEST_F(GainsScreenTest, GainsNotFromTransfersShowTheirTotals) {
  Open("G1");
  Keys({"+"});
  Type({"PREMIO SORTEO", "300", "1500", "1000", "200", "50", "100"});  // V11 V12 V13 V14 V10 V16
  Type({"80", "400", "500", "100", "20"});                              // V18 V19 V20 V21 V22
  Type({"", "", "", "", "", "", "35"});                                 // V6 V25 V26 V7 V17 V8 V9
  Keys({"<F10>", "<Enter>"});
  LeaveAll();
  Run();
  const std::string shown = At(8, 67, 11, 0) + At(10, 67, 11, 0) + At(13, 67, 11, 0) +
                            At(10, 39, 11, 0) + At(14, 39, 11, 0) + At(14, 67, 11, 0);
  EXPECT_EQ(shown, "   1,150.00   2,550.00     580.00     500.00     180.00     980.00");
  auto items = Items("F2");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].values[24 - 1], M(2550));
  EXPECT_EQ(items[0].values[23 - 1], M(580));
  EXPECT_EQ(items[0].values[9 - 1], M(35));
  EXPECT_EQ(At(10, 67, 11), "   2,550.00");  // the summary
}

// ---- The computation of what was typed ----------------------------------------

// The value of slot `n` of A_LIQUI in the JSON of the calc command.
Money Slot(const std::string& json, int n) {
  size_t at = json.find("\"A_LIQUI\":[");
  EXPECT_NE(at, std::string::npos);
  std::istringstream in(json.substr(at + 11));
  std::string item;
  for (int i = 1; i <= n; ++i) std::getline(in, item, ',');
  Money m;
  EXPECT_TRUE(Money::Parse(item, &m)) << item;
  return m;
}

// A declarant with a sale of shares at a gain, another at a loss, losses
// pending from 2014 to 2016, a prize and an imputation of international
// fiscal transparency, all typed at the screens:
//   savings:  gains 4,000.00 - losses 1,000.00 = 3,000.00, less the pending
//             500.00 + 700.00 + 300.00 = 1,500.00
//   general:  the prize 1,500.00 (gains) + the imputation 2,000.00 - 500.00
//             = 1,500.00 (income) = 3,000.00
TEST_F(GainsScreenTest, TheComputationIntegratesAndOffsetsWhatWasTyped) {
  Open("G2");
  Keys({"+"});
  Type({"ACCIONES TELEFONICA", "!0", "! ", "", "!010310", "!150618", "", "", "10000", "",
        "6000", "", "", "", "", "", "", "", "", "", ""});
  Keys({"<Enter>"});
  Keys({"+"});
  Type({"ACCIONES BANCO", "!0", "! ", "", "!010311", "!150918", "", "", "2000", "", "3000",
        "", "", "", "", ""});
  Keys({"<Enter>", "-", "-"});
  Open("G3");
  Keys({"+"});
  Type({"PENDIENTES", "", "", "", "500", "700", "300"});
  for (int i = 0; i < 15; ++i) Type({""});
  Keys({"<Enter>", "-", "-"});
  Open("G1");
  Keys({"+"});
  Type({"PREMIO", "", "1500"});
  for (int i = 0; i < 16; ++i) Type({""});
  Keys({"<Enter>", "-", "-"});
  Open("F2");
  Keys({"+", "<Enter>"});  // no wealth item
  Type({"SOCIEDAD EXTRANJERA", "2000", "500"});
  Keys({"<Enter>", "-", "-", "-"});
  Run();
  auto items = Items("F3");
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[0].values[15 - 1], M(4000));
  ASSERT_EQ(items[1].values[5 - 1], M(1000));
  EXPECT_TRUE(areas().FlushAll(true).ok());

  char* buf = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&buf, &len);
  ASSERT_NE(out, nullptr);
  const int rc = calc::CalcCommand(dir_.path(), {std::to_string(kFamily), "1"}, out, stderr);
  std::fclose(out);
  const std::string json(buf, len);
  std::free(buf);
  ASSERT_EQ(rc, 0) << json;
  EXPECT_EQ(Slot(json, 93), M(4000));    // savings gains
  EXPECT_EQ(Slot(json, 95), M(1000));    // savings losses
  EXPECT_EQ(Slot(json, 35), M(3000));    // their balance
  EXPECT_EQ(Slot(json, 147), M(500));    // pending 2014, offset
  EXPECT_EQ(Slot(json, 37), M(1500));    // savings base
  EXPECT_EQ(Slot(json, 27), M(1500));    // general gains
  EXPECT_EQ(Slot(json, 25), M(1500));    // general income
  EXPECT_EQ(Slot(json, 28), M(3000));    // general base
}

}  // namespace
}  // namespace declarix::income
