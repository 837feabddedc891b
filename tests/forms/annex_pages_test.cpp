// Pages 9 to 12 and 17 to 24 of the income return: every record of the
// length the agency's design gives it, and the boxes worked by hand where a
// rule is easy to get wrong (order of amounts, kinds and situations,
// totals on the first sheet only, the split of plans between two persons,
// the suspended payment, the six slots of the deductions, the regional
// blocks and the rental annex, the apportionment of pending amounts over
// the persons of several sheets).

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "calc/slots.h"
#include "forms/ficheren.h"
#include "forms/design_lengths.h"
#include "forms/forms_fixture.h"
#include "forms/page21.h"
#include "forms/submission_format.h"

namespace declarix::forms {
namespace {

using namespace money_literals;
using namespace calc::liq;
using fixture::MemoryReturn;

const std::string Z(13, '0');

// The 13-character box of an amount written by hand: "150.00" -> 0000000015000.
std::string A(const char* euros) {
  Money m;
  EXPECT_TRUE(Money::Parse(euros, &m));
  std::string digits = std::to_string(m.cents() < 0 ? -m.cents() : m.cents());
  if (m.cents() < 0) return "N" + std::string(12 - digits.size(), '0') + digits;
  return std::string(13 - digits.size(), '0') + digits;
}

// Box widths of a record: {width, how many} pairs.
std::vector<int> W(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> out;
  for (auto [w, n] : runs) out.insert(out.end(), static_cast<size_t>(n), w);
  return out;
}

// The boxes of a record, numbered from 1 as the tables number them; the
// widths must cover the record exactly.
std::vector<std::string> Boxes(const std::string& text, const std::vector<int>& widths) {
  const int total = std::accumulate(widths.begin(), widths.end(), 0);
  EXPECT_EQ(static_cast<int>(text.size()), total);
  std::vector<std::string> out{""};
  size_t at = 0;
  for (int w : widths) {
    out.push_back(at < text.size() ? text.substr(at, static_cast<size_t>(w)) : "");
    at += static_cast<size_t>(w);
  }
  return out;
}

size_t Data(int tag) { return design::Boxes(tag); }

MemoryReturn Single(int region = 9) {
  MemoryReturn m;
  m.Record(1).Set("DECLANOM", "PEREZ GIL ANA");
  m.records.head.Set("ELEDECLAR", "I");
  m.s.MCOMUNIDAD = region;
  return m;
}

MemoryReturn Couple() {
  MemoryReturn m = Single();
  m.Record(2).Set("DECLANOM", "LOPEZ RUIZ LUIS");
  m.records.head.Set("CONYUCLA", "+");
  m.records.head.Set("ELEDECLAR", "C");
  return m;
}

// An item text with its kind at position 31 (and more from 32 on).
std::string Kind(std::string head, char kind, std::string tail = "") {
  head.resize(30, ' ');
  return head + kind + tail;
}

// ---- Lengths -----------------------------------------------------------------

TEST(AnnexPages, EveryRecordHasTheDesignLengthEmptyAndFull) {
  for (bool full : {false, true}) {
    MemoryReturn m = Single(17);
    if (full) {
      for (int n = 1; n <= 248; ++n) m.s.A_LIQUI[static_cast<size_t>(n)] = Money::Units(n);
      m.Item(1, "F3", {{1, 10.00_eur}, {15, 5.00_eur}}, Kind("ACCIONES", '0'));
      m.Item(1, "F3", {{30, 7.00_eur}}, Kind("FONDO", '8'));
      m.Item(1, "F3", {{15, 7.00_eur}, {27, 1.00_eur}}, Kind("1234567890ABCDEFGHIJ", '3'));
      m.Item(1, "F4", {{2, 1.00_eur}, {7, 2.00_eur}, {23, 3.00_eur}, {17, 4.00_eur}});
      m.Item(1, "DC", {}, Kind("DOBLE", '2'));
      m.Item(1, "OD", {{2, 100.00_eur}, {5, 10.00_eur}, {6, 600.00_eur}}, "CASA");
      m.Item(1, "DA", {{1, 10.00_eur}, {29, 300.00_eur}}, "ARRENDADOR");
      m.Item(1, "J1", {{1, 100.00_eur}, {13, 10.00_eur}, {30, 5.00_eur}});
      m.Item(1, "F5", {{1, 1.00_eur}, {13, 1.00_eur}, {7, 1.00_eur}});
    }
    struct Case {
      PageRoutine routine;
      int tag;
    };
    for (Case c : {Case{IMPRRO9, 11}, Case{IMPRRO10, 12}, Case{IMPRRO11, 13}, Case{IMPRRO12, 14},
                   Case{IMPRRO17, 19}, Case{IMPRRO18, 20}, Case{IMPRRO19, 21},
                   Case{IMPRRO22, 32}, Case{IMPRRO23, 33}, Case{IMPRRO24, 34}}) {
      EXPECT_EQ(m.Page(c.routine, 1).size(), Data(c.tag)) << "tag " << c.tag << " full " << full;
    }
    // Page 20: record 22, its closing, record 23 opened with a blank sheet box.
    const std::string p20 = m.Page(IMPRRO20, 1);
    ASSERT_EQ(p20.size(), Data(22) + 12 + 12 + Data(23));
    EXPECT_EQ(p20.substr(Data(22), 24), CloseTag(22) + OpenTag(23) + " ");
    // Page 21 of region 17: record 29, closed by the routine itself.
    const std::string p21 = m.Page(IMPRRO21, 1);
    ASSERT_EQ(p21.size(), Data(29) + 12);
    EXPECT_EQ(p21.substr(Data(29)), CloseTag(29));
    EXPECT_EQ(p21.substr(Data(29) - 600, 600), std::string(600, ' '));
  }
}

// ---- Page 9 ------------------------------------------------------------------

const std::vector<int> kPage9 = W({{2, 1}, {1, 1}, {13, 1}, {1, 1}, {9, 1}, {13, 13}, {3, 1},
                                   {1, 1}, {11, 1}, {9, 1}, {13, 13}, {3, 1},
                                   {1, 1}, {11, 1}, {9, 1}, {13, 13}, {3, 1}, {600, 1}});

TEST(Page9, FundsAmountsInTheirOrderAndTotalsOnTheFirstSheet) {
  MemoryReturn m = Single();
  m.Item(1, "F3",
         {{1, 1000.00_eur}, {25, 10.00_eur}, {2, 20.00_eur}, {3, 30.00_eur}, {6, 60.00_eur},
          {8, 80.00_eur}, {11, 110.00_eur}, {12, 120.00_eur}, {15, 150.00_eur}, {4, 40.00_eur},
          {5, 5.00_eur}},
         Kind("A12345678 FONDO", '8'));
  m.Item(1, "F3", {{1, 500.00_eur}, {15, 50.00_eur}, {5, 7.00_eur}}, Kind("B7654321", '8'));
  m.Item(1, "F3", {{1, 300.00_eur}, {15, 30.00_eur}}, Kind("TELEFONICA SA ORDINARIAS", '0'));
  m.s.A_LIQUI[kGainsF3Kind0] = 30.00_eur;
  m.s.A_LIQUI[kLossesF3Kind0] = 1.50_eur;
  int sheets = 0;
  const auto b = Boxes(m.Page(IMPRRO9, 1, 1, &sheets), kPage9);
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(b[1], "00");
  EXPECT_EQ(b[2] + b[3], "0" + Z);  // no transfer under the transitional rule
  EXPECT_EQ(b[4] + b[5], "2A12345678");
  const char* order[] = {"1000.00", "10.00", "20.00", "30.00", "60.00", "80.00",
                         "110.00",  "120.00", "150.00", "40.00", "5.00"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(b[static_cast<size_t>(6 + i)], A(order[i])) << i;
  EXPECT_EQ(b[17], A("200.00"));
  EXPECT_EQ(b[18], A("12.00"));
  EXPECT_EQ(b[19], "000");
  EXPECT_EQ(b[20] + b[21] + b[22], "2TELEFONICA SA ORDINA");
  EXPECT_EQ(b[23], A("300.00"));
  EXPECT_EQ(b[34] + b[35], A("30.00") + A("1.50"));
  EXPECT_EQ(b[37] + b[38].substr(0, 1), "0 ");  // no subscription rights

  const auto c = Boxes(m.Page(IMPRRO9, 1, 2), kPage9);
  EXPECT_EQ(c[4] + c[5], "2B7654321 ");
  EXPECT_EQ(c[6], A("500.00"));
  EXPECT_EQ(c[17] + c[18], Z + Z);
  EXPECT_EQ(c[20] + c[21], "0" + std::string(11, ' '));  // one listed share only
  EXPECT_EQ(c[34] + c[35], Z + Z);
}

// ---- Page 10 -----------------------------------------------------------------

const std::vector<int> kPage10 =
    W({{2, 1}, {1, 1}, {1, 1}, {1, 1}, {20, 1}, {8, 2}, {13, 13}, {13, 1}, {4, 1}, {13, 3},
       {13, 4}, {1, 1}, {13, 3}, {3, 1}, {1, 1}, {13, 1}, {13, 1}, {1, 1}, {13, 2}, {1, 1},
       {13, 2}, {600, 1}});

TEST(Page10, KindSituationAndCadastralReference) {
  struct Case {
    char kind;
    Money situation;
    const char* code;
    const char* place;
    bool reference;
  } cases[] = {
      {'3', 4.00_eur, "1", "5", false},  // a property abroad
      {'3', 5.00_eur, "1", "3", true},   // in Navarre
      {'3', 0.00_eur, "1", "0", true},
      {'1', 1.00_eur, "6", "1", true},   // business property
      {'2', 1.00_eur, "7", "0", false},  // situation only for properties
      {'5', 1.00_eur, "3", "0", false},
  };
  for (const Case& c : cases) {
    MemoryReturn m = Single();
    m.Item(1, "F3", {{27, c.situation}, {18, 31.00_eur}, {17, -365.00_eur}},
           Kind("1234567DF3813N0001AB", c.kind));
    const auto b = Boxes(m.Page(IMPRRO10, 1), kPage10);
    EXPECT_EQ(b[2] + b[3] + b[4], std::string("2") + c.code + c.place) << c.kind;
    EXPECT_EQ(b[5], c.reference ? "1234567DF3813N0001AB" : std::string(20, ' ')) << c.kind;
    EXPECT_EQ(b[6] + b[7], "0102201801012017");
  }
}

TEST(Page10, BusinessKindsApartAndTheirTotals) {
  MemoryReturn m = Single();
  m.Item(1, "F3", {{5, 10.00_eur}, {15, 100.00_eur}, {11, 1.00_eur}, {20, 12.00_eur}},
         Kind("PISO", '3'));
  m.Item(1, "F3",
         {{5, 20.00_eur}, {15, 200.00_eur}, {24, 2.00_eur}, {13, 3.00_eur}, {10, 9.00_eur},
          {20, 12.00_eur}},
         Kind("NAVE", '1', "+"));
  m.Item(1, "F3", {{15, 50.00_eur}}, Kind("JOYAS", '4'));
  int sheets = 0;
  const auto b = Boxes(m.Page(IMPRRO10, 1, 1, &sheets), kPage10);
  EXPECT_EQ(sheets, 3);
  EXPECT_EQ(b[21] + b[22], A("1.00") + "0012");
  EXPECT_EQ(b[30], "0");
  EXPECT_EQ(b[31] + b[32] + b[33], A("30.00") + A("150.00") + A("200.00"));
  const auto c = Boxes(m.Page(IMPRRO10, 1, 2), kPage10);
  EXPECT_EQ(c[21] + c[22] + c[23], Z + "0000" + Z);
  EXPECT_EQ(c[26] + c[27] + c[28] + c[29], A("2.00") + A("3.00") + A("6.00") + A("200.00"));
  EXPECT_EQ(c[30], "1");  // deferred imputation
  EXPECT_EQ(c[31] + c[32] + c[33], Z + Z + Z);
}

// ---- Page 11 -----------------------------------------------------------------

const std::vector<int> kPage11 = W({{1, 1}, {1, 1}, {13, 2}, {11, 1}, {104, 1}, {13, 1},
                                    {1, 1}, {2, 1}, {1, 1}, {2, 1}, {1, 1}, {13, 16}, {600, 1}});

TEST(Page11, LossesAboveGainsAndTheOperationsOfNonResidentEntities) {
  MemoryReturn m = Single();
  m.Item(1, "DC", {}, Kind("FUSION", '3'));
  m.Item(1, "DC", {}, Kind("CANJE", '1'));
  m.s.A_LIQUI[kGeneralGainsF2] = 100.00_eur;
  m.s.A_LIQUI[kGeneralLosses] = 300.00_eur;
  m.s.A_LIQUI[kSavingsGains] = 50.00_eur;
  m.s.A_LIQUI[kSavingsLosses] = 80.00_eur;
  m.s.A_LIQUI[kCapitalC1Net] = -40.00_eur;
  m.s.A_LIQUI[kGeneralTaxableBase] = 9000.00_eur;
  int sheets = 0;
  // Boxes as numbered in the table: 8 is the 7 characters of boxes 7 to 11 here.
  const auto b = Boxes(m.Page(IMPRRO11, 1, 1, &sheets), kPage11);
  EXPECT_EQ(sheets, 1);  // two operations fit one sheet
  EXPECT_EQ(b[5], "00" + std::string(9, ' '));
  EXPECT_EQ(b[6], std::string(104, '0'));
  EXPECT_EQ(b[8] + b[9] + b[10] + b[11] + b[12], "2032010");
  EXPECT_EQ(b[13], A("100.00"));
  EXPECT_EQ(b[14], A("300.00"));
  EXPECT_EQ(b[15], Z);                // no positive balance
  EXPECT_EQ(b[16], A("200.00"));      // the excess of losses
  EXPECT_EQ(b[20], A("30.00"));       // negative savings balance
  EXPECT_EQ(b[21] + b[22], Z + A("40.00"));
  EXPECT_EQ(b[28], A("9000.00"));
}

TEST(Page11, AThirdOperationGoesOnTheNextSheet) {
  MemoryReturn m = Single();
  for (char digit : {'1', '2', '4'}) m.Item(1, "DC", {}, Kind("CANJE", digit));
  m.s.A_LIQUI[kGeneralTaxableBase] = 100.00_eur;
  int sheets = 0;
  const auto a = Boxes(m.Page(IMPRRO11, 1, 1, &sheets), kPage11);
  const auto b = Boxes(m.Page(IMPRRO11, 1, 2), kPage11);
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(a[8] + a[9] + a[10] + a[11] + a[12], "2012020");
  EXPECT_EQ(b[8] + b[9] + b[10] + b[11] + b[12], "2040000");
  EXPECT_EQ(a[28], A("100.00"));
  EXPECT_EQ(b[28], Z);  // totals on the first sheet only
}

// ---- Page 12 -----------------------------------------------------------------

TEST(Page12, ACoupleContributingToPlansGetsOneSheetEach) {
  MemoryReturn m = Couple();
  m.s.A_PLAN1 = {6000.00_eur, 2000.00_eur};
  m.s.A_PLAN = {0.00_eur, 0.00_eur};
  m.s.A_PLAN4 = {0.00_eur, 0.00_eur};
  m.s.A_PLAN7 = {0.00_eur, 0.00_eur};
  m.s.A_PLAND = {0.00_eur, 0.00_eur};
  m.s.A_PLAND1 = {0.00_eur, 0.00_eur};
  m.s.A_DEDU = {8000.00_eur, 8000.00_eur};
  m.s.A_LIQUI[kPlanReduction] = 4000.00_eur;
  m.s.A_LIQUI[kSavingsTaxableBase] = 500.00_eur;
  m.Item(1, "J1", {{1, 6000.00_eur}}, std::string(45, ' ') + "1234567L");
  const std::vector<int> widths =
      W({{13, 24}, {1, 1}, {13, 5}, {13, 2}, {2, 1}, {1, 1}, {9, 1}, {13, 5}, {600, 1}});
  int sheets = 0;
  const auto a = Boxes(m.Page(IMPRRO12, 0, 1, &sheets), widths);
  const auto b = Boxes(m.Page(IMPRRO12, 0, 2), widths);
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(a[23], A("500.00"));
  EXPECT_EQ(b[23], Z);
  EXPECT_EQ(a[25], "2");
  EXPECT_EQ(b[25], "3");
  EXPECT_EQ(a[28], A("6000.00"));  // contributions of the person
  EXPECT_EQ(b[28], A("2000.00"));
  EXPECT_EQ(a[30], A("3000.00"));  // reduced part: 4000 shared 6000 : 2000
  EXPECT_EQ(b[30], A("1000.00"));
  EXPECT_EQ(a[31], A("4000.00"));
  EXPECT_EQ(b[31], Z);
  EXPECT_EQ(a[34] + a[35], "0" "01234567L");  // NIF of the first J1 item
  EXPECT_EQ(b[34] + b[35], "0" + std::string(9, ' '));
}

// ---- Page 17 -----------------------------------------------------------------

const std::vector<int> kPage17 = W({{13, 6}, {13, 1}, {34, 1}, {13, 4}, {34, 1}, {22, 1}, {600, 1}});

TEST(Page17, ARectificationWithItsReceiptNumber) {
  MemoryReturn m = Single();
  m.Item(1, "DC", {{26, 300.00_eur}}, std::string(33, ' ') + "1001234567890");
  m.Item(1, "  ", {}, "21000418450200051332", "BA");
  m.s.A_LIQUI[kPreviousSelfAssessment] = 300.00_eur;
  m.s.A_LIQUI[kResult] = 500.00_eur;
  const auto b = Boxes(m.Page(IMPRRO17, 1), kPage17);
  EXPECT_EQ(b[1] + b[2] + b[3], Z + Z + Z);
  EXPECT_EQ(b[4] + b[5], A("300.00") + Z);
  EXPECT_EQ(b[6], A("200.00"));
  EXPECT_EQ(b[7], "1001234567890");
  EXPECT_EQ(b[8], "ES21000418450200051332  " + std::string(10, ' '));
}

TEST(Page17, AComplementaryReturnAfterARefund) {
  MemoryReturn m = Single();
  m.s.A_LIQUI[kPreviousSelfAssessment] = -100.00_eur;
  m.s.A_LIQUI[kResult] = 50.00_eur;
  const auto b = Boxes(m.Page(IMPRRO17, 1), kPage17);
  EXPECT_EQ(b[1] + b[2] + b[3], Z + A("100.00") + A("150.00"));
  EXPECT_EQ(b[4] + b[5] + b[6] + b[7], Z + Z + Z + Z);
  EXPECT_EQ(b[8], std::string(34, ' '));
}

TEST(Page17, PaymentSuspendedAgainstTheSpousesRefund) {
  struct Case {
    const char *own, *other;
    std::string boxes;  // boxes 9 to 12
    bool account;
  } cases[] = {
      {"500.00", "-200.00", A("200.00") + A("300.00") + Z + Z, false},
      {"500.00", "-800.00", A("500.00") + Z + Z + Z, false},
      {"-300.00", "100.00", Z + Z + A("100.00") + A("200.00"), true},
      {"-300.00", "500.00", Z + Z + A("300.00") + Z, true},
      {"0.00", "-50.00", Z + Z + Z + Z, false},
  };
  for (const Case& c : cases) {
    MemoryReturn m = Couple();
    m.records.head.Set("SUSPENDE", "+");
    m.Record(1).Set("CUOTA", c.own);
    m.Record(2).Set("CUOTA", c.other);
    m.Item(1, "  ", {}, "21000418450200051332", "BA");
    const auto b = Boxes(m.Page(IMPRRO17, 1), kPage17);
    EXPECT_EQ(b[9] + b[10] + b[11] + b[12], c.boxes) << c.own << " " << c.other;
    EXPECT_EQ(b[13].substr(0, 2), c.account ? "ES" : "  ") << c.own;
  }
}

// ---- Page 18 -----------------------------------------------------------------

const std::vector<int> kPage18 = W({{13, 14}, {13, 1}, {9, 1}, {8, 1}, {20, 1}, {5, 1}, {9, 1},
                                    {13, 1}, {9, 1}, {13, 1}, {13, 2}, {20, 1}, {1, 1}, {20, 1},
                                    {1, 1}, {13, 6}, {600, 1}});

std::string OdText(const char* description, const char* date, const char* nif,
                   const char* account = "") {
  std::string t = description;
  t.resize(12, ' ');
  t += date;
  t.resize(20, ' ');
  t += nif;
  t.resize(30, ' ');
  t += account;
  return t;
}

TEST(Page18, SixSlotsOfDeductionsTheSixthASummaryWithoutNif) {
  MemoryReturn m = Single();
  for (int k = 1; k <= 7; ++k) {
    // Items 6 and 7 alone have a NIF, a loan and rent paid.
    const bool late = k >= 6;
    m.Item(1, "OD",
           {{5, Money::Units(100 * k)}, {2, late ? 10.00_eur : Money()},
            {6, late ? 20.00_eur : Money()}, {29, late ? 50.00_eur : Money()}},
           OdText("EMPRESA", late ? "15-06-10" : "", late ? "B12345678" : ""));
  }
  m.s.A_LIQUI[kDeductionOd5] = 840.00_eur;  // 30 % of 2800
  const auto b = Boxes(m.Page(IMPRRO18, 1), kPage18);
  // They are summed in the sixth slot, which is no item: no company, no
  // loan, no landlord; the totals keep their amounts.
  EXPECT_EQ(b[20] + b[21] + b[22] + b[23], std::string(9, ' ') + Z + std::string(9, ' ') + Z);
  EXPECT_EQ(b[24] + b[25], A("2800.00") + A("840.00"));
  EXPECT_EQ(b[17] + b[18] + b[19], "00000000" + std::string(20, ' ') + "00000");
  EXPECT_EQ(b[26] + b[27] + b[30], std::string(20, ' ') + "0" + Z);
  EXPECT_EQ(b[32], A("40.00"));

  MemoryReturn n = Single();
  n.Item(1, "OD", {{5, 100.00_eur}}, OdText("UNO", "", "A123"));
  n.Item(1, "OD", {{5, 200.00_eur}}, OdText("DOS", "", ""));
  n.Item(1, "OD", {{5, 300.00_eur}}, OdText("TRES", "", "12345678Z"));
  const auto c = Boxes(n.Page(IMPRRO18, 1), kPage18);
  EXPECT_EQ(c[20] + c[21], "00000A123" + A("100.00"));
  EXPECT_EQ(c[22] + c[23], "12345678Z" + A("300.00"));
}

TEST(Page18, DwellingLoanBuilderAndLandlords) {
  MemoryReturn m = Single();
  m.Item(1, "OD", {{2, 9040.00_eur}, {29, 50.00_eur}, {30, 1200.00_eur}},
         OdText("HIPOTECA", "15-06-10", "B7654321", "PRESTAMO 0049-1"));
  m.Item(1, "OD", {{6, 3000.00_eur}}, OdText("CASERO JUAN PEREZ", "", ""));
  m.Item(1, "OD", {{6, 1000.00_eur}}, OdText("CASERA", "", "12345678Z"));
  m.s.A_LIQUI[kDeductionOd2] = 1356.00_eur;
  m.s.A_LIQUI[kRentalDeduction] = 402.01_eur;
  const auto b = Boxes(m.Page(IMPRRO18, 1), kPage18);
  EXPECT_EQ(b[1] + b[2] + b[3], A("9040.00") + A("678.00") + A("678.00"));
  EXPECT_EQ(b[13] + b[14], A("678.00") + A("678.00"));
  EXPECT_EQ(b[15] + b[16], A("1200.00") + "0B7654321");
  EXPECT_EQ(b[17] + b[18] + b[19], "15062010" "PRESTAMO 0049-1     " "05000");
  EXPECT_EQ(b[26] + b[27], "CASERO JUAN         " "1");
  EXPECT_EQ(b[28] + b[29], "12345678Z           " "0");
  EXPECT_EQ(b[30] + b[31] + b[32], A("3000.00") + A("1000.00") + A("4000.00"));
  EXPECT_EQ(b[33] + b[34] + b[35], A("402.01") + A("201.01") + A("201.00"));
}

// ---- Pages 19 and 20 ---------------------------------------------------------

TEST(Page19, DonationsAndOtherAmounts) {
  MemoryReturn m = Single();
  m.Item(1, "OD", {{12, 400.00_eur}, {9, 1000.00_eur}});
  m.Item(1, "M5", {{21, 100.00_eur}, {26, 40.00_eur}, {29, 7.00_eur}});
  m.s.A_LIQUI[kDonationOd12] = 220.00_eur;
  m.s.A_LIQUI[kDeductionOd9] = 150.00_eur;
  const auto b = Boxes(m.Page(IMPRRO19, 1), W({{13, 42}, {600, 1}}));
  EXPECT_EQ(b[1] + b[2], A("400.00") + A("220.00"));
  EXPECT_EQ(b[9] + b[10], A("110.00") + A("110.00"));
  EXPECT_EQ(b[11] + b[12] + b[13] + b[14], A("1000.00") + A("150.00") + A("75.00") + A("75.00"));
  EXPECT_EQ(b[28] + b[29] + b[30] + b[31], A("100.00") + A("40.00") + Z + A("60.00"));
  EXPECT_EQ(b[41] + b[42], A("7.00") + Z);
}

TEST(Page20, BalanceFourBeforeThreeAndTheSecondRecord) {
  MemoryReturn m = Single();
  m.s.A_DED_SDO[3] = 30.00_eur;
  m.s.A_DED_APL[3] = 10.00_eur;
  m.s.A_DED_SDO[4] = 40.00_eur;
  m.s.A_DED_SDO[80] = 8.00_eur;
  m.s.A_DED_SDO[85] = 85.00_eur;
  m.s.A_DED_APL[85] = 5.00_eur;
  m.s.A_LIQUI[kCarriedBusinessApplied] = 10.00_eur;
  m.s.A_LIQUI[kCarriedOtherApplied] = 5.00_eur;
  m.s.A_LIQUI[kDeductionM4V50] = 0.01_eur;
  const std::string text = m.Page(IMPRRO20, 1);
  EXPECT_EQ(text.substr(13 * 6, 13 * 6), A("40.00") + Z + A("40.00") + A("30.00") + A("10.00") +
                                            A("20.00"));
  const std::string r23 = text.substr(Data(22) + 24);
  const auto b = Boxes(r23, W({{13, 66}, {13, 6}, {13, 1}, {13, 24}, {13, 3}, {600, 1}}));
  EXPECT_EQ(b[67], A("8.00"));
  EXPECT_EQ(b[73], A("0.01"));
  EXPECT_EQ(b[74] + b[75] + b[76], A("85.00") + A("5.00") + A("80.00"));
  EXPECT_EQ(b[98] + b[99] + b[100], A("15.01") + A("7.51") + A("7.50"));
}

// ---- Page 21 -----------------------------------------------------------------

std::string DaText(const char* description, const char* nif1, const char* nif2 = "",
                   const char* rest = "") {
  std::string t = description;
  t.resize(20, ' ');
  t += nif1;
  t.resize(30, ' ');
  t += nif2;
  t.resize(40, ' ');
  t += rest;
  return t;
}

TEST(Page21, RegionNineWritesItsBlockAmongZerosAndTheRentalAnnex) {
  MemoryReturn m = Single(9);
  m.Item(1, "DA", {{1, 100.00_eur}, {4, 400.00_eur}, {10, 7.00_eur}, {11, 11.00_eur},
                   {29, 1000.00_eur}, {30, 500.00_eur}},
         DaText("PISO ALQUILADO", "12345678Z"));
  m.s.A_LIQUI[kRegionalDeductions] = 518.00_eur;
  const std::string text = m.Page(IMPRRO21, 1);
  const std::string r27 = text.substr(0, Data(27));
  const auto b = Boxes(r27, W({{13, 11}, {13, 12}, {13, 12}, {20, 1}, {13, 6}, {600, 1}}));
  EXPECT_EQ(b[1], A("100.00"));
  EXPECT_EQ(b[4], A("400.00"));
  EXPECT_EQ(b[10], A("11.00"));   // E[11]; E[10] is in the total only
  EXPECT_EQ(b[11], A("518.00"));  // slot 90 after block 9
  for (int i = 12; i <= 23; ++i) EXPECT_EQ(b[static_cast<size_t>(i)], Z) << i;
  EXPECT_EQ(b[36], std::string(20, ' '));
  EXPECT_EQ(b[42], Z);            // 0 after block 11
  EXPECT_EQ(b[43], std::string(600, ' '));
  EXPECT_EQ(text.substr(Data(27), 24), CloseTag(27) + OpenTag(29) + " ");
  const std::string r29 = text.substr(Data(27) + 24, Data(29));
  EXPECT_EQ(r29.substr(0, 13 * 13), std::string(13 * 13, '0'));  // block 17 empty
  const auto annex = Boxes(r29.substr(Data(29) - 600 - 5 * 13 - 42),
                           W({{20, 1}, {1, 1}, {13, 1}, {20, 1}, {1, 1}, {13, 4}, {600, 1}}));
  EXPECT_EQ(annex[1] + annex[2], "12345678Z           0");
  EXPECT_EQ(annex[3], A("1000.00"));
  EXPECT_EQ(annex[4] + annex[5], std::string(20, ' ') + "0");
  EXPECT_EQ(annex[6] + annex[7] + annex[8] + annex[9],
            Z + A("1000.00") + A("500.00") + A("400.00"));  // E[4]: the rental deduction
  EXPECT_EQ(text.substr(Data(27) + 24 + Data(29)), CloseTag(29));
}

TEST(Page21, RegionSeventeenWithoutRentalAndRegionTwoWithIt) {
  MemoryReturn v = Single(17);
  v.Item(1, "DA", {{1, 20.00_eur}, {27, 3.00_eur}}, DaText("NACIMIENTO", ""));
  v.s.A_LIQUI[kRegionalDeductions] = 23.00_eur;
  const std::string t = v.Page(IMPRRO21, 1);
  ASSERT_EQ(t.size(), Data(29) + 12);
  EXPECT_EQ(t.substr(0, 13), A("20.00"));
  const auto tail = Boxes(t.substr(Data(29) - 600 - 5 * 13 - 42 - 26, 26 + 5 * 13 + 42 + 600),
                          W({{13, 2}, {20, 1}, {1, 1}, {13, 1}, {20, 1}, {1, 1}, {13, 4}, {600, 1}}));
  EXPECT_EQ(tail[1] + tail[2], A("3.00") + A("23.00"));  // E[27], slot 90
  EXPECT_EQ(tail[3] + tail[4] + tail[6] + tail[7], std::string(20, ' ') + "0" +
                                                       std::string(20, ' ') + "0");
  EXPECT_EQ(tail[5] + tail[8] + tail[9] + tail[10] + tail[11], Z + Z + Z + Z + Z);
  EXPECT_EQ(t.substr(Data(29)), CloseTag(29));

  MemoryReturn a = Single(2);
  a.Item(1, "DA", {{11, 50.00_eur}, {29, 600.00_eur}}, DaText("CASERO", "12345678Z"));
  const std::string u = a.Page(IMPRRO21, 1);
  EXPECT_EQ(u.size(), Data(24) + 12);
  EXPECT_EQ(u.substr(Data(24)), CloseTag(24));
}

TEST(Page21, RegionsWithoutRegionalDeductionsWriteAnEmptyRecord) {
  MemoryReturn m = Single(18);
  m.Item(1, "DA", {{1, 20.00_eur}});
  const std::string t = m.Page(IMPRRO21, 1);
  ASSERT_EQ(t.size(), Data(29) + 12);
  EXPECT_EQ(t.substr(0, 13 * 13), std::string(13 * 13, '0'));
  EXPECT_EQ(t.substr(13 * 13, 20), std::string(20, ' '));  // the landlord's NIF stays blank
  EXPECT_EQ(t.substr(Data(29) - 600, 600), std::string(600, ' '));
  EXPECT_EQ(t.substr(Data(29)), CloseTag(29));
}

TEST(Page21, CastillaLeonAppliesTheLaterDeductionsWithinWhatIsLeft) {
  MemoryReturn m = Single(8);
  m.Item(1, "DA",
         {{1, 100.00_eur}, {8, 0.00_eur}, {10, 50.00_eur}, {11, 80.00_eur}, {12, 100.00_eur},
          {13, 40.00_eur}, {16, 5.00_eur}},
         DaText("GUARDERIA", "", "B1234567"));
  m.s.A_LIQUI[kRegionalDeductions] = 300.00_eur;
  const std::string t = m.Page(IMPRRO21, 1);
  // Blocks 6 and 7 empty, block 8 from box 32 of the record (character 334).
  const std::string r = t.substr(0, Data(26));
  EXPECT_EQ(r.substr(0, 13 * 3), std::string(39, '0'));
  const auto b = Boxes(r.substr(334, 13 * 7 + 8 + 13 * 6 + 13 + 13 * 4 + 9 + 13 * 3 + 9 + 13 * 7),
                       W({{13, 7}, {8, 1}, {13, 3}, {13, 4}, {13, 4}, {9, 1}, {13, 3}, {9, 1},
                          {13, 7}}));
  EXPECT_EQ(b[1], A("100.00"));
  EXPECT_EQ(b[8], "00000000");
  EXPECT_EQ(b[14], A("80.00"));        // E[11]
  EXPECT_EQ(b[15], A("80.00"));        // applied in full
  EXPECT_EQ(b[20], "0B1234567");       // NIF before E[16]
  EXPECT_EQ(b[21], A("5.00"));
  EXPECT_EQ(b[24], std::string(9, ' '));
  EXPECT_EQ(b[26], A("70.00"));        // applied of 12 to 19: 70 of E[12]
  EXPECT_EQ(b[28], A("300.00"));       // slot 90
  EXPECT_EQ(b[30] + b[31], Z + A("75.00"));  // unapplied: 30 of E[12], 40 of E[13], 5 of E[16]
}

TEST(Page21, CantabriaWritesItsTotalBeforeTheAmountLeftForLaterYears) {
  MemoryReturn m = Single(6);
  m.Item(1, "DA", {{1, 10.00_eur}, {3, 30.00_eur}, {9, 90.00_eur}, {10, 100.00_eur}},
         DaText("OBRAS", "", "B1234567"));
  m.s.A_LIQUI[kRegionalDeductions] = 130.00_eur;
  const auto b = Boxes(m.Page(IMPRRO21, 1).substr(0, 13 * 3 + 9 + 13 * 8),
                       W({{13, 3}, {9, 1}, {13, 8}}));
  EXPECT_EQ(b[3] + b[4] + b[5], A("30.00") + "0B1234567" + A("90.00"));
  EXPECT_EQ(b[11] + b[12], A("130.00") + A("100.00"));  // total, then E[10]
}

TEST(Page21, LaRiojaMunicipalityCode) {
  for (auto [code, box] : {std::pair{"89", "89  "}, std::pair{"1234", "1234"}}) {
    MemoryReturn m = Single(16);
    m.Item(1, "DA", {{4, 10.00_eur}}, DaText("VIVIENDA", "", code));
    const std::string r = m.Page(IMPRRO21, 1).substr(0, Data(28));
    // Blocks 12 and 13 with their totals: 14 + 10 amounts; then E[1] to E[3].
    EXPECT_EQ(r.substr(13 * 24 + 13 * 3, 4), box);
    EXPECT_EQ(r.substr(13 * 24 + 13 * 3 + 4, 13), A("10.00"));
  }
}

TEST(Page21, RentalDataOfTheFirstTwoLandlordsWholeForOneSpouse) {
  MemoryReturn m = Couple();
  m.Item(0, "DA", {{29, 800.00_eur}, {30, 100.00_eur}}, DaText("CASERO COMUN", ""));
  m.Item(1, "DA", {{1, 5.00_eur}}, DaText("SIN ALQUILER", "99999999R"));
  m.Item(1, "DA", {{29, 300.00_eur}, {30, 50.00_eur}}, DaText("CASERA", "123L"));
  m.Item(1, "DA", {{29, 200.00_eur}}, DaText("TERCERO", "87654321X"));
  const RentalData d = F_VAL_DA(m.Return(1));
  EXPECT_EQ(d.M_NIF1, "CASERO COMUN        ");
  EXPECT_EQ(d.M_NONIF1, "1");
  EXPECT_EQ(d.M_VAL291, 800.00_eur);  // the couple's item, not halved
  EXPECT_EQ(d.M_NIF2, "00000123L" + std::string(11, ' '));
  EXPECT_EQ(d.M_NONIF2, "0");
  EXPECT_EQ(d.M_VAL292, 300.00_eur);
  EXPECT_EQ(d.M_VAL30, 150.00_eur);
  const RegionalIds ids = F_NIF_CA(m.Return(1));
  EXPECT_EQ(ids.M_NONIF, "CASERO COMUN        ");
  EXPECT_EQ(ids.M_NIF1, "99999999R");
}

// ---- Pages 22 to 24 ------------------------------------------------------------

TEST(Page22, PendingExpensesOfALetProperty) {
  MemoryReturn m = Single();
  m.Item(1, "B ", {{5, 1.00_eur}, {30, 100.00_eur}, {31, 200.00_eur}, {22, 150.00_eur}},
         "  1234567DF3813N0001AB");
  m.Item(1, "B ", {{5, 6.00_eur}}, "  NO TIENE");
  const std::string t = m.Page(IMPRRO22, 1);
  EXPECT_EQ(t.substr(0, 3 + 1 + 20), "002" "2" "1234567DF3813N0001AB");
  EXPECT_EQ(t.substr(24, 13 * 11), A("100.00") + A("100.00") + A("200.00") + A("50.00") +
                                       A("150.00") + Z + Z + Z + Z + Z + Z);
}

// The general balances pending from earlier years of two persons, one per
// sheet, with the applied total 197 + 198 running from the first to the
// second.
TEST(Page22, TheAppliedTotalRunsOnToTheNextPersonsSheet) {
  struct Case {
    const char* applied;
    std::string first, second;  // boxes 36 to 46 of each sheet
  } cases[] = {
      // More applied than the first person had: the rest goes on.
      {"450.00", A("100.00") + A("100.00") + A("300.00") + A("300.00") + Z + Z + Z + Z + Z + Z + Z,
       Z + Z + A("200.00") + A("50.00") + A("150.00") + A("50.00") + Z + A("50.00") + Z + Z + Z},
      // Exactly the first person's amounts.
      {"400.00", A("100.00") + A("100.00") + A("300.00") + A("300.00") + Z + Z + Z + Z + Z + Z + Z,
       Z + Z + A("200.00") + Z + A("200.00") + A("50.00") + Z + A("50.00") + Z + Z + Z},
      // Nothing applied.
      {"0.00", A("100.00") + Z + A("300.00") + Z + A("300.00") + Z + Z + Z + Z + Z + Z,
       Z + Z + A("200.00") + Z + A("200.00") + A("50.00") + Z + A("50.00") + Z + Z + Z},
  };
  for (const Case& c : cases) {
    MemoryReturn m = Couple();
    m.Item(1, "F4", {{23, 100.00_eur}, {24, 300.00_eur}});
    m.Item(2, "F4", {{24, 200.00_eur}, {25, 50.00_eur}});
    Money applied;
    ASSERT_TRUE(Money::Parse(c.applied, &applied));
    m.s.A_LIQUI[kPendingAgainstGains] = applied;
    // Boxes before 35: property (3 + 1 + 20 + 12 amounts) and "F5" (3 persons).
    const size_t at = 24 + 13 * 12 + (1 + 13 * 5) * 2 + 1 + 13 * 6;
    int sheets = 0;
    const std::string s1 = m.Page(IMPRRO22, 0, 1, &sheets);
    const std::string s2 = m.Page(IMPRRO22, 0, 2);
    EXPECT_EQ(sheets, 2);
    EXPECT_EQ(s1.substr(at, 1), "2");
    EXPECT_EQ(s2.substr(at, 1), "3");
    EXPECT_EQ(s1.substr(at + 1, 13 * 11), c.first) << c.applied;
    EXPECT_EQ(s2.substr(at + 1, 13 * 11), c.second) << c.applied;
  }
}

TEST(Page23, ThisYearsContributionShowsOnlyWhatWasNotReduced) {
  MemoryReturn m = Single();
  m.Item(1, "J1", {{1, 1000.00_eur}, {2, 500.00_eur}});
  m.s.A_PLAN = {1000.00_eur};
  m.s.A_PLAN1 = {0.00_eur};
  m.s.A_PLAN4 = {500.00_eur};
  m.s.A_PLAN7 = {0.00_eur};
  m.s.A_PLAND = {0.00_eur};
  m.s.A_PLAND1 = {0.00_eur};
  m.s.A_DEDU = {900.00_eur};
  m.s.A_LIQUI[kPlanReduction] = 900.00_eur;
  const std::string t = m.Page(IMPRRO23, 1);
  const size_t at = 1 + 13 * 11 + 13;  // after the capital-income boxes
  EXPECT_EQ(t.substr(at, 1), "2");
  EXPECT_EQ(t.substr(at + 1, 13 * 15),
            A("500.00") + A("500.00") + std::string(13 * 12, '0') + A("600.00"));
}

TEST(Page23, PlansOfTheDisabledPersonListThisYearsContribution) {
  MemoryReturn m = Single();
  m.Item(1, "J1", {{13, 2000.00_eur}}, std::string(45, ' ') + "A123");
  m.Item(1, "J1", {{2, 300.00_eur}});  // a general-plan excess: not in this section
  m.s.A_PLAN2 = {2000.00_eur};
  m.s.A_PLAN3 = {0.00_eur};
  m.s.A_PLAN9 = {0.00_eur};
  m.s.A_PLANP = {0.00_eur};
  m.s.A_LIQUI[kDisabledPlanReduction] = 1500.00_eur;
  const std::string t = m.Page(IMPRRO23, 1);
  // Boxes 1 to 45: 1 + 11 + 1 amounts, 1 + 15, 1 + 2 + 12 + 1.
  const size_t at = 1 + 13 * 12 + 1 + 13 * 15 + 1 + 13 * 15;
  EXPECT_EQ(t.substr(at, 1), "2");
  EXPECT_EQ(t.substr(at + 1, 13 * 15), std::string(13 * 14, '0') + A("500.00"));
  // Relatives' plans: nobody, the NIF box nine "0".
  EXPECT_EQ(t.substr(at + 1 + 13 * 15, 10), "0000000000");
}

TEST(Page24, SportsmenAndPendingGeneralBases) {
  MemoryReturn m = Single();
  m.Item(1, "J1", {{30, 100.00_eur}, {31, 40.00_eur}});
  m.Item(1, "F4", {{27, 10.00_eur}, {31, 5.00_eur}, {28, 20.00_eur}});
  m.s.A_LIQUI[kPlanMReduction] = 60.00_eur;
  m.s.A_LIQUI[kPendingGeneralLosses] = 15.00_eur;
  m.s.A_LIQUI[kGeneralLiquidBase] = -7.00_eur;
  const auto b = Boxes(m.Page(IMPRRO24, 1), W({{1, 1}, {13, 15}, {1, 1}, {13, 11}, {13, 1}, {600, 1}}));
  EXPECT_EQ(b[1], "2");
  EXPECT_EQ(b[2] + b[3], A("40.00") + A("40.00"));
  EXPECT_EQ(b[16], A("80.00"));  // 100 less the 20 left of the applied 60
  EXPECT_EQ(b[17], "2");
  EXPECT_EQ(b[18] + b[19] + b[20] + b[21] + b[22],
            A("15.00") + A("15.00") + A("20.00") + Z + A("20.00"));
  EXPECT_EQ(b[29], A("7.00"));
}

}  // namespace
}  // namespace declarix::forms
