// Pages 1 and 2 of the income return and the gatherers they rest on:
// record lengths, the boxes the agency reads by position, and the cases
// where a rule is easy to get wrong (links of dependants, house numbers,
// shares of common dwellings, sheets of a couple).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calc/figures.h"
#include "calc/minimos.h"
#include "calc/slots.h"
#include "forms/ficheren.h"
#include "forms/forms_fixture.h"
#include "forms/gather.h"
#include "forms/submission_format.h"
#include "platform/os/cp850.h"
#include "store/family.h"
#include "store/schema.h"

namespace declarix::forms {
namespace {

using namespace money_literals;
using namespace calc::liq;
using fixture::MemoryReturn;

constexpr size_t kRecord01 = 2032, kRecord02 = 2397, kRecord03 = 617;

// Offsets of record 01.
constexpr size_t kAddress = 108, kHouseKind = kAddress + 60, kDwelling = 521;

using store::lista::ChildLine;
using store::lista::ChildLineField;
using store::lista::ChildPerson;
using store::lista::ChildPersonField;
using store::lista::Person;

void SetAt(ListaRecord& r, int pos, std::string_view v) { ASSERT_TRUE(r.SetAt(pos, v)); }

// Page 1 split into its records: 01's boxes, 02's boxes, 03's boxes ("" when absent).
struct Page1 {
  std::string r01, r02, r03;
};
Page1 Split(const std::string& text) {
  Page1 p;
  const std::string close01 = CloseTag(1) + OpenTag(2) + " ";
  size_t a = text.find(close01);
  EXPECT_NE(a, std::string::npos);
  p.r01 = text.substr(0, a);
  std::string rest = text.substr(a + close01.size());
  const std::string close02 = CloseTag(2) + OpenTag(3) + " ";
  size_t b = rest.find(close02);
  if (b == std::string::npos) {
    p.r02 = rest;
  } else {
    p.r02 = rest.substr(0, b);
    p.r03 = rest.substr(b + close02.size());
  }
  return p;
}

MemoryReturn Single() {
  MemoryReturn m;
  m.records.head.Set("DECLADNI", " 12345678Z");
  m.records.head.Set("DECLANOM", "PEREZ GIL ANA");
  m.Record(1).Set("DECLADNI", " 12345678Z");
  m.Record(1).Set("DECLANOM", "PEREZ GIL ANA");
  m.Record(1).Set("DECLASEX", "2");
  m.records.head.Set("ELEDECLAR", "I");
  m.records.head.Set("COMUNIDAD", " 9");
  m.records.head.Set("CODIGPOS", "28001");
  m.records.head.Set("NUMERVIA", "12");
  return m;
}

TEST(Page1, RecordLengthsAndDeclarantBoxes) {
  MemoryReturn m = Single();
  m.Record(1).Set("DECLANAC", "19700510");
  m.records.head.Set("MUNIC", "MADRID");
  m.records.head.Set("PROVI", "MADRID");
  m.s.A_LIQUI[kResult] = 120.00_eur;
  const Page1 p = Split(m.Page(IMPR1, 1));
  EXPECT_EQ(p.r01.size(), kRecord01);
  EXPECT_EQ(p.r02.size(), kRecord02);
  EXPECT_EQ(p.r03, "");
  EXPECT_EQ(p.r01.substr(0, 108), "I" "12345678Z" + std::string("PEREZ GIL ANA") +
                                      std::string(67, ' ') + "20180A" "M" "1" "10051970" "0" "0");
  // Postal code, "00000", municipality, province code.
  EXPECT_EQ(p.r01.substr(kAddress + 156, 42), "2800100000MADRID" + std::string(24, ' ') + "28");
  EXPECT_EQ(p.r01.substr(kAddress + 410 + 2, 1), "1");  // the family's NIF is a DNI
  EXPECT_EQ(p.r01.substr(kRecord01 - 634 - 13 - 2 - 1 - 8, 11), "00000000" "1" "09");
}

TEST(Page1, HouseNumbers) {
  struct Case {
    const char* numervia;
    const char* boxes;  // kind, number, qualifier
  } cases[] = {
      {"KM12", "KM 00012   "}, {"KM 12", "KM 00000   "}, {"K7", "KM 00007   "},
      {"S/N", "S/N00000   "},  {"12B", "NUM00012   "},  {"15BA", "NUM00015BIS"},
      {"3DX", "NUM00003DUP"},  {"X", "OTR00000   "},   {"", "OTR00000   "},
  };
  for (const auto& c : cases) {
    MemoryReturn m = Single();
    m.records.head.Set("NUMERVIA", c.numervia);
    EXPECT_EQ(Split(m.Page(IMPR1, 1)).r01.substr(kHouseKind, 11), c.boxes) << c.numervia;
  }
}

TEST(Page1, ForeignAddressKeepsItsLength) {
  MemoryReturn m = Single();
  m.Record(1).Set("DECLAPAIC", "FR");
  m.records.head.Set("CODIGVIA", "RUE");
  m.records.head.Set("NOMBRVIA", "DE LA PAIX");
  m.records.head.Set("MUNIC", "PARIS");
  const std::string r01 = Split(m.Page(IMPR1, 1)).r01;
  ASSERT_EQ(r01.size(), kRecord01);
  const std::string address = r01.substr(kAddress, 410);
  EXPECT_EQ(address.substr(218, 50), "RUE DE LA PAIX 12" + std::string(33, ' '));
  EXPECT_EQ(address.substr(408), "FR");
}

TEST(Page1, CommonDwellingOnAJointReturn) {
  MemoryReturn m = Single();
  m.Record(2).Set("DECLANOM", "LOPEZ");
  m.records.head.Set("CONYUCLA", "+");
  m.records.head.Set("ELEDECLAR", "C");
  std::string text = "  CALLE MAYOR 1";
  text.resize(60, ' ');
  m.Item(0, "B ", {{4, 100.00_eur}, {6, 1.00_eur}, {7, 1.00_eur}}, text);
  m.Item(2, "B ", {{4, 50.00_eur}, {6, 2.00_eur}, {7, 3.00_eur}}, "  PLAZA");
  // A rented home with its landlord's NIF in characters 61-70.
  std::string rented = "  ALQUILADA";
  rented.resize(60, ' ');
  rented += "B1234567  ";
  m.Item(1, "B ", {{23, 100.00_eur}, {6, 3.00_eur}, {7, 5.00_eur}}, rented);
  const std::string r01 = Split(m.Page(IMPR1, 0)).r01;
  const std::string d = r01.substr(kDwelling, 8 * 32);
  EXPECT_EQ(d.substr(0, 32), "1" "05000" "05000" "1" "CALLE MAYOR 1" + std::string(7, ' '));
  EXPECT_EQ(d.substr(32, 32), "3" "10000" "00000" "3" "ALQUILADA" + std::string(11, ' '));
  EXPECT_EQ(d.substr(64, 32), "2" "00000" "05000" "4" + std::string(20, ' '));
  EXPECT_EQ(d.substr(96, 32), "0" "00000000000" + std::string(20, ' '));
  EXPECT_EQ(r01.substr(kDwelling + 256, 29), "0B1234567" + std::string(20, ' '));
}

// A child who files: every item gathered for it is labelled "2", and its
// own dwelling share goes to the declarant's box.
TEST(Page1, ChildsOwnDwellingShare) {
  MemoryReturn m = Single();
  m.Record(3).Set("DECLANOM", "PEREZ HIJO");
  m.Item(3, "B ", {{4, 100.00_eur}, {6, 1.00_eur}, {7, 1.00_eur}}, "  CALLE LUNA 2");
  const std::string r01 = Split(m.Page(IMPR1, 3)).r01;
  EXPECT_EQ(r01.substr(kDwelling, 32), "1" "10000" "00000" "1" "CALLE LUNA 2" + std::string(8, ' '));
}

TEST(Page1, SingleParentWithTwoChildren) {
  MemoryReturn m = Single();
  ListaRecord& h = m.records.head;
  SetAt(h, ChildLineField(1, ChildLine::kNom), "PEREZ LUIS");
  SetAt(h, ChildLineField(1, ChildLine::kDni), " 11111111H");
  SetAt(h, ChildLineField(1, ChildLine::kRel), "3");  // family code 3
  SetAt(h, ChildLineField(1, ChildLine::kCon), "1");
  SetAt(h, ChildPersonField(1, Person::kNac), "20100101");
  SetAt(h, ChildLineField(2, ChildLine::kNom), Cp850(u8"PEREZ MARÍA"));
  SetAt(h, ChildLineField(2, ChildLine::kRel), "1");
  SetAt(h, ChildLineField(2, ChildLine::kCon), "1");
  SetAt(h, ChildPersonField(2, Person::kNac), "20120202");
  SetAt(h, ChildPersonField(2, ChildPerson::kFal), "20180601");  // died in the year
  h.Set("CUSTODNIF", "22222222J");
  h.Set("CUSTODNOM", "GIL ROSA");
  const Page1 p = Split(m.Page(IMPR1, 1));
  ASSERT_EQ(p.r02.size(), kRecord02);
  EXPECT_EQ(p.r02.substr(0, 90), "11111111H" "PEREZ LUIS" + std::string(50, ' ') + "01012010" +
                                     "00000000" "0" "301" "3");
  EXPECT_EQ(p.r02.substr(90, 90), "         " "PEREZ MARIA" + std::string(49, ' ') + "02022012" +
                                      "00000000" "0" "100" "1");
  for (int e = 2; e < 12; ++e)
    EXPECT_EQ(p.r02.substr(90 * e, 90), std::string(69, ' ') + "00000000000000000 00 ") << e;
  EXPECT_EQ(p.r02.substr(1080, 20), "02" "01062018" "00" "00000000");
  EXPECT_EQ(p.r02.substr(1100, 1 + 36), "0" + std::string(36, ' '));
  EXPECT_EQ(p.r02.substr(1137, 70), "22222222J" "GIL ROSA" + std::string(52, ' ') + "0");
}

TEST(Page1, ComplementaryCodeOpensRecord03) {
  MemoryReturn m = Single();
  std::string text(70, ' ');
  text[32] = 'F';
  m.Item(1, "DC", {}, text);
  m.Record(1).Set("CUOTA", MemoryReturn::Amount(15.00_eur));
  SubmissionLine line;
  PageState p{line};
  FormReturn r = m.Return(1);
  IMPR1(r, p);
  EXPECT_EQ(p.MPAGINA, "1C");
  const Page1 parts = Split(line.text());
  ASSERT_EQ(parts.r03.size(), kRecord03);
  EXPECT_EQ(parts.r03.substr(0, 17), "0" "00000000000000" "1" "0");
  // Another declarant's code does not count.
  MemoryReturn other = Single();
  other.Item(2, "DC", {}, text);
  EXPECT_EQ(Split(other.Page(IMPR1, 1)).r03, "");
}

TEST(Page1, KindOfResult) {
  struct Case {
    Money result;
    char fraccionar;
    bool account;
    const char* kind;
  } cases[] = {{10.00_eur, '+', false, "I"}, {10.00_eur, '-', true, "U"},
               {Money(), '+', false, "N"},   {-(10.00_eur), '-', true, "R"},
               {-(10.00_eur), '+', false, "D"}};
  for (const auto& c : cases) {
    MemoryReturn m = Single();
    m.s.A_LIQUI[kResult] = c.result;
    m.Record(1).Set("FRACCIONAR", std::string(1, c.fraccionar));
    if (c.account) m.Item(1, "  ", {}, "2100", "BA");
    EXPECT_EQ(m.Page(IMPR1, 1).substr(0, 1), c.kind);
  }
}

// ---- Page 2 -------------------------------------------------------------------

TEST(Page2, ACoupleWithWorkIncomeGetsTwoSheets) {
  MemoryReturn m = Single();
  m.Record(2).Set("DECLANOM", "LOPEZ");
  m.records.head.Set("CONYUCLA", "+");
  m.records.head.Set("ELEDECLAR", "C");
  m.Item(1, "A ", {{4, 30000.00_eur}, {2, 4500.00_eur}, {10, 1905.00_eur}});
  m.Item(2, "A ", {{4, 12000.00_eur}, {10, 762.00_eur}});
  m.Item(0, "C1", {{8, 801.00_eur}, {23, 1.01_eur}});
  m.s.A_LIQUI[kWorkMoney] = 42000.00_eur;
  m.s.A_LIQUI[kWorkExpenses] = 2667.00_eur;
  m.s.A_LIQUI[kWorkNet] = 35333.00_eur;
  calc::ApplyWorkAllowances(m.s, Money());  // the net work income, as computed
  m.s.A_LIQUI[kCapitalC1Net] = 799.99_eur;
  m.s.A_PAGINA[1] = m.s.A_PAGINA[2] = Money::Units(1);
  std::string line;
  ASSERT_TRUE(BuildSubmissionLine(m.Return(0), &line).ok());
  const size_t first = line.find(OpenTag(4));
  const size_t second = line.find(OpenTag(4), first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(line.find(OpenTag(4), second + 1), std::string::npos);
  const size_t len = 3 + 13 * 15 + 13 * 7 + 1 + 13 * 15 + 1 + 26 + 600;
  const std::string s1 = line.substr(first + 11, 1 + len);
  const std::string s2 = line.substr(second + 11, 1 + len);
  EXPECT_EQ(line.substr(first + 12 + len, 12), CloseTag(4));
  EXPECT_EQ(s1.substr(0, 4), " " "0" "2" "0");
  EXPECT_EQ(s2.substr(0, 4), "C" "0" "3" "0");
  EXPECT_EQ(s1.substr(4, 13), "0000003000000");  // value 4 of the first declarant
  EXPECT_EQ(s2.substr(4, 13), "0000001200000");
  // Totals on the first sheet only.
  const size_t totals = 4 + 13 * 15;
  EXPECT_EQ(s1.substr(totals, 13), "0000003933300");  // 42000 - 2667
  EXPECT_EQ(s2.substr(totals, 13 * 7), std::string(13 * 7, '0'));
  // The common deposit at half for each spouse.
  const size_t c1 = totals + 13 * 7;
  EXPECT_EQ(s1.substr(c1, 14), "2" "0000000040050");
  EXPECT_EQ(s2.substr(c1, 14), "3" "0000000040050");
  EXPECT_EQ(s1.substr(c1 + 1 + 13 * 14, 13), "0000000079999");
  EXPECT_EQ(s2.substr(c1 + 1 + 13 * 14, 13), std::string(13, '0'));
}

// Every page the computation can flag has its routine: a missing one would
// make every return that flags it unfileable.
TEST(PageCatalogue, EveryPageHasItsRoutine) {
  for (int page = 1; page <= kPageD; ++page)
    EXPECT_NE(PageRoutineOf(page), nullptr) << "page " << page << " has no routine";
}

TEST(PageCatalogue, AFlaggedPageWithoutItsRoutineGivesNoFile) {
  MemoryReturn m = Single();
  m.s.MCOMUNIDAD = 9;
  for (int p : {2, 3, 4, 21}) m.s.A_PAGINA[static_cast<size_t>(p)] = Money::Units(1);
  ScopedPageCatalogue without(
      [](int page) { return page == 3 || page == 21 ? nullptr : fixture::WithStandIns(page); });
  std::string line = "unchanged";
  const Status st = BuildSubmissionLine(m.Return(1), &line);
  EXPECT_TRUE(st.IsInvalidArgument());
  EXPECT_EQ(st.message(), "FALTAN PAGINAS 3 21");
  EXPECT_EQ(line, "unchanged");
  EXPECT_EQ(MissingPages(m.Return(1)), (std::vector<int>{3, 21}));
}

TEST(PageCatalogue, FlaggedPagesInPageOrder) {
  MemoryReturn m = Single();
  m.s.MCOMUNIDAD = 9;
  for (int p : {2, 3, 11, 17, 21}) m.s.A_PAGINA[static_cast<size_t>(p)] = Money::Units(1);
  ScopedPageCatalogue stand_ins(fixture::WithStandIns);
  std::string line;
  ASSERT_TRUE(BuildSubmissionLine(m.Return(1), &line).ok());
  std::string tags;
  for (size_t at = line.find("<T100", 1); at != std::string::npos; at = line.find("<T100", at + 1))
    tags += line.substr(at + 5, 2) + " ";
  EXPECT_EQ(tags, "01 02 04 05 13 19 27 35 ");
}

// ---- Gatherers ----------------------------------------------------------------

TEST(Gather, SheetsOfItemsWithTheirOverflow) {
  MemoryReturn m;
  for (int i = 1; i <= 5; ++i)
    m.Item(1, "B ", {{1, Money::Units(i)}}, "  INMUEBLE " + std::to_string(i));
  GatherScope g{m.family, "1", "6", &m.s};
  SlotSheet s;
  F_IMPRLIN(g, "1", "B ", 2, "", 1, &s);
  EXPECT_EQ(s.Elem(1, 1), 1.00_eur);
  EXPECT_EQ(s.Elem(2, 1), 2.00_eur);
  EXPECT_EQ(s.Elem(9, 1), 12.00_eur);  // items 3 to 5
  EXPECT_EQ(s.A_REGIM[3], "00");
  EXPECT_EQ(s.A_TEXTO[3].substr(0, 20), "RESUMEN DE RESTANTES");
  F_IMPRLIN(g, "1", "B ", 2, "", 3, &s);
  EXPECT_EQ(s.Elem(1, 1), 5.00_eur);
  EXPECT_EQ(s.A_REGIM[2], "  ");
  EXPECT_EQ(F_CONTAELE(g, "1", "B ", 2, ""), 3);
  EXPECT_EQ(F_CONTAELE(g, "1", "C1", 2, "C1"), 0);
}

TEST(Gather, CommonItemsOfOneSpouseAreHalvedExceptCodes) {
  MemoryReturn m;
  m.Item(0, "B ", {{1, 1000.01_eur}, {5, 3.00_eur}, {6, 2.00_eur}, {20, 50.00_eur}, {8, 0.03_eur}});
  m.Item(1, "B ", {{1, 10.00_eur}});
  GatherScope g{m.family, "012", "6", &m.s};
  SlotSheet s;
  F_IMPRLIN(g, "1", "B ", 6, "", 1, &s);
  EXPECT_EQ(s.Elem(1, 1), 500.01_eur);  // 500.005 half away from zero
  EXPECT_EQ(s.Elem(1, 8), 0.02_eur);
  EXPECT_EQ(s.Elem(1, 5), 3.00_eur);
  EXPECT_EQ(s.Elem(1, 6), 2.00_eur);
  EXPECT_EQ(s.Elem(1, 20), 50.00_eur);
  EXPECT_EQ(s.A_DECLA[1], "2");
  // The couple together: whole amounts, owners by declarant.
  F_IMPRLIN(g, "012", "B ", 6, "", 1, &s);
  EXPECT_EQ(s.Elem(1, 1), 1000.01_eur);
  EXPECT_EQ(s.A_DECLA[1], "1");
  EXPECT_EQ(s.A_DECLA[2], "2");
  // The spouse alone does not see the first declarant's own item.
  EXPECT_EQ(F_CONTAELE(g, "2", "B ", 1, ""), 1);
  // Declarant by declarant: the common item at half for each.
  F_IMPRDEC(g, "012", "B ", 2, "", 1, &s);
  EXPECT_EQ(s.Elem(1, 1), 510.01_eur);
  EXPECT_EQ(s.Elem(2, 1), 500.01_eur);
  EXPECT_EQ(s.A_DECLA[2], "3");
  EXPECT_EQ(F_CONTADEC(g, "012", "B ", 1, ""), 2);
}

}  // namespace
}  // namespace declarix::forms
