// A couple holding items of every section that form pages 3 to 8 and 13 to
// 16 read, built in memory, and helpers that cut a page's records out of a
// submission line and read a box by its position in the agency's record
// design (positions from 1, counted from the "<" of the opening tag, so the
// first box after the sheet box is at 13).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calc/slots.h"
#include "forms/ficheren.h"
#include "forms/forms_fixture.h"
#include "forms/submission_format.h"

namespace declarix::forms::fixture {

// A text of 70 characters with `piece` from position `pos` (from 1).
struct TextBuilder {
  std::string t = std::string(70, ' ');
  TextBuilder& At(size_t pos, std::string_view piece) {
    t.replace(pos - 1, piece.size(), piece);
    return *this;
  }
  operator std::string() const { return t; }
};

inline Money Eur(int64_t cents) { return Money::FromCents(cents); }

// An amount box as the file writes it: 13 characters, "N" for negatives.
inline std::string Amount(int64_t cents) {
  char buf[32];
  if (cents < 0) {
    std::snprintf(buf, sizeof buf, "N%012lld", static_cast<long long>(-cents));
  } else {
    std::snprintf(buf, sizeof buf, "%013lld", static_cast<long long>(cents));
  }
  return buf;
}
inline std::string Pad(std::string t, size_t n) {
  t.resize(n, ' ');
  return t;
}
inline const std::string kZero = Amount(0);

// The records of one page in a submission line: the sheet box and the whole
// record from its opening tag to its closing tag.
struct PageRecord {
  char sheet = ' ';
  std::string record;  // "<T100nn000>" ... "</T100nn000>"
  // The box at `pos` (design position) of `len` characters.
  std::string Box(size_t pos, size_t len) const { return record.substr(pos - 1, len); }
};

// Every sheet of a page at the design's length, the continuation sheets
// marked "C", and the reserved 600 blanks before the closing tag.
inline void ExpectLengths(const std::vector<PageRecord>& recs, size_t length) {
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].record.size(), length) << "sheet " << i + 1;
    EXPECT_EQ(recs[i].sheet, i == 0 ? ' ' : 'C') << "sheet " << i + 1;
    EXPECT_EQ(recs[i].record.substr(length - 612, 600), std::string(600, ' '));
  }
}
inline std::vector<PageRecord> RecordsOf(const std::string& line, int tag) {
  std::vector<PageRecord> out;
  const std::string open = OpenTag(tag), close = CloseTag(tag);
  for (size_t at = line.find(open); at != std::string::npos; at = line.find(open, at + 1)) {
    const size_t end = line.find(close, at);
    if (end == std::string::npos) break;
    PageRecord r;
    r.sheet = line[at + open.size()];
    r.record = line.substr(at, end + close.size() - at);
    out.push_back(r);
  }
  return out;
}

// The records a page routine writes for every sheet it asks for, each
// wrapped in its tags as the file writer wraps it.
inline std::vector<PageRecord> WritePage(MemoryReturn& m, PageRoutine routine, int page,
                                         int decl) {
  SubmissionLine line;
  PageState p{line};
  const FormReturn r = m.Return(decl);
  const int tag = PageTag(page, m.s.MCOMUNIDAD);
  for (p.MPAGACTU = 1; p.MPAGACTU <= p.MPAGCOMP; ++p.MPAGACTU) {
    line.Raw(OpenTag(tag));
    line.Raw(p.MPAGACTU > 1 ? "C" : " ");
    routine(r, p);
    line.Raw(CloseTag(tag));
  }
  EXPECT_FALSE(line.overflowed());
  return RecordsOf(line.text(), tag);
}

// A joint return of a couple (declarants 1 and 2 and their common items)
// with items of every section the pages read:
//   C2   decl 1: values 8 = 1000, 9 = 200, 10 = 50, 11 = 25, 12 = 5,
//                23 = 100, 15 = 30, 26 = 1;  decl 2: value 8 = 300
//   B    filter "1" (let): four properties, the first of decl 1 (50 %
//        owned, use 1, rented for 7200 with 9000 of expenses),
//        the second common (use 8, to the former spouse), two more of decl 2
//        filter "4": a garage of decl 1 let through an entity (use 7)
//        filter "3": a shop of decl 2 used in an activity (use 5)
//   D1   decl 1, a professional activity; D2 decl 2, a business
//   D4   decl 1, two activities by modules; D5 decl 2, farming
//   D6   decl 1, an entity under attribution of income
//   E2 E3 E4 E5 F2   one each; F2 of both spouses
//   J1   protected patrimony of both spouses (A_PLAN0 / A_PLAN8)
//   J2   one compensatory pension; J4 family deductions; DC regularised
struct EverySection : MemoryReturn {
  EverySection() {
    using namespace calc::liq;
    Record(0).Set("ELEDECLAR", "C");
    Record(0).Set("CONYUCLA", "+");
    Record(1).Set("DECLANOM", "PEREZ GIL ANA");
    Record(2).Set("DECLANOM", "RUIZ SOLA LUIS");
    s.MCOMUNIDAD = 12;

    Item(1, "C2", {{8, Eur(100000)}, {9, Eur(20000)}, {10, Eur(5000)}, {11, Eur(2500)},
                   {12, Eur(500)}, {23, Eur(10000)}, {15, Eur(3000)}, {26, Eur(100)}});
    Item(2, "C2", {{8, Eur(30000)}});

    // The let flat: cadastre, address, tenant's NIF.
    Item(1, "B ",
         {{1, Eur(0)}, {3, Eur(0)}, {4, Eur(5000)}, {5, Eur(100)}, {7, Eur(100)}, {9, Eur(720000)},
          {11, Eur(10000)}, {12, Eur(20000)}, {13, Eur(5000)}, {14, Eur(0)}, {16, Eur(1000)},
          {18, Eur(0)}, {19, Eur(-50000)}, {21, Eur(100)}, {22, Eur(30000)}, {23, Eur(0)},
          {24, Eur(40000)}, {25, Eur(50000)}, {26, Eur(60000)}, {27, Eur(70000)},
          {28, Eur(80000)}, {29, Eur(90000)}},
         TextBuilder().At(3, "9872023VH5797S0001WX").At(23, "CALLE MAYOR 1").At(61, "12345678Z"));
    // The former spouse's dwelling: no NIF, so the text 23-42 names it.
    Item(0, "B ", {{4, Eur(10000)}, {5, Eur(800)}, {7, Eur(500)}, {21, Eur(100)}},
         TextBuilder().At(3, "NO CONSTA").At(23, "PLAZA SOL 2"));
    Item(2, "B ", {{4, Eur(10000)}, {5, Eur(200)}, {3, Eur(18300)}, {20, Eur(110)}, {1, Eur(45000)},
                   {7, Eur(200)}, {21, Eur(100)}},
         TextBuilder().At(3, "1111111AA1111A0001AA").At(23, "PLAYA 3"));
    Item(2, "B ", {{4, Eur(10000)}, {5, Eur(300)}, {7, Eur(300)}, {21, Eur(200)}},
         TextBuilder().At(23, "MONTE 4"));
    // The garage let through an entity (use 7), and the shop (use 5).
    Item(1, "B ", {{4, Eur(10000)}, {5, Eur(700)}, {7, Eur(100)}, {21, Eur(100)}},
         TextBuilder().At(3, "2222222BB2222B0001BB").At(23, "COMUNIDAD GARAJES"));
    Item(2, "B ", {{4, Eur(7500)}, {5, Eur(500)}, {7, Eur(400)}, {21, Eur(100)}, {23, Eur(2500)}},
         TextBuilder().At(3, "3333333CC3333C0001CC"));

    // A professional activity in normal direct estimation (kind 5,
    // epigraph 731.1? -> "731" "." "1"), income 60000, expenses.
    Item(1, "D1", {{1, Eur(6000000)}, {2, Eur(100000)}, {5, Eur(50000)}, {17, Eur(20000)},
                   {18, Eur(1000)}, {19, Eur(2000)}, {20, Eur(3000)}, {23, Eur(1100)},
                   {24, Eur(2200)}, {26, Eur(400)}, {29, Eur(3300)}, {30, Eur(4400)}},
         TextBuilder().At(1, "ABOGADO").At(28, "731 1").At(58, "++5"));
    // A business in simplified direct estimation (kind 1).
    Item(2, "D2", {{1, Eur(1000000)}, {5, Eur(200000)}, {17, Eur(7000)}, {18, Eur(8000)},
                   {19, Eur(9000)}, {20, Eur(99999)}, {21, Eur(50000)}, {24, Eur(500)}},
         TextBuilder().At(1, "TIENDA").At(28, "659 4").At(60, "1"));

    // Two activities by modules: the first's yield within the limit, the
    // second's indexed yield above value 22.
    Item(1, "D4", {{1, Eur(200)}, {11, Eur(500000)}, {8, Eur(100)}, {9, Eur(100)}, {10, Eur(100)},
                   {18, Eur(100)}, {19, Eur(10000)}, {20, Eur(0)}, {21, Eur(20000)},
                   {22, Eur(600000)}, {24, Eur(1500)}, {30, Eur(100)}},
         TextBuilder().At(1, "BAR").At(28, "673.2").At(60, "+"));
    Item(1, "D4", {{11, Eur(100000)}, {8, Eur(100)}, {9, Eur(100)}, {10, Eur(100)}, {18, Eur(100)},
                   {22, Eur(50000)}, {24, Eur(2500)}},
         TextBuilder().At(1, "TAXI").At(28, "721.2"));
    // Farming: products 1 and 3, the indices given in the text (34 "+",
    // 0.56 from character 55).
    Item(2, "D5", {{1, Eur(1000000)}, {3, Eur(50000)}, {17, Eur(10000)}, {18, Eur(580000)},
                   {19, Eur(30000)}, {20, Eur(550000)}, {22, Eur(0)}, {29, Eur(2000)},
                   {31, Eur(700)}},
         TextBuilder().At(1, "OLIVAR").At(28, "2").At(20, "0.80").At(24, "1.00").At(34, "+")
             .At(35, "0.90").At(55, "0.56"));
    // An entity under attribution of income, 33.33 %.
    Item(1, "D6", {{1, Eur(3333)}, {2, Eur(100)}, {5, Eur(5000)}, {16, Eur(700)}, {17, Eur(-300)},
                   {27, Eur(900)}, {29, Eur(1100)}, {30, Eur(1200)}},
         TextBuilder().At(1, "HERMANOS CB").At(28, "E12345678").At(37, "X"));

    Item(1, "E2", {{1, Eur(150000)}, {7, Eur(28500)}, {10, Eur(300)}},
         TextBuilder().At(1, "DERECHOS").At(46, "B87654321"));
    Item(2, "E3", {{3, Eur(4000)}}, TextBuilder().At(1, "ENTIDAD").At(11, "IRLANDA"));
    Item(1, "E4", {{1, Eur(9000)}}, TextBuilder().At(1, "CESIONARIA SA").At(31, "EMPLEADORA SL"));
    Item(2, "E5", {{3, Eur(2000)}}, TextBuilder().At(1, "FONDO").At(11, "ISLAS"));
    Item(1, "F2", {{12, Eur(100000)}, {15, Eur(20000)}, {16, Eur(5000)}, {19, Eur(700)},
                   {6, Eur(300)}, {9, Eur(100)}});
    Item(2, "F2", {{12, Eur(50000)}, {23, Eur(400)}, {8, Eur(200)}});

    Item(1, "J1", {{25, Eur(300000)}, {26, Eur(50000)}}, TextBuilder().At(46, "11111111H"));
    Item(2, "J1", {{25, Eur(200000)}}, TextBuilder().At(46, "22222222J"));
    Item(1, "J2", {{1, Eur(600000)}, {2, Eur(60000)}}, TextBuilder().At(1, "GOMEZ RUIZ EVA"));

    // Slots of the vector the pages carry.
    for (auto [slot, cents] : std::initializer_list<std::pair<int, int64_t>>{
             {kCapitalC2Net, 123400}, {kRealEstateNet, 45000}, {kRealEstateV19, -50000},
             {kBusinessD12Net, 3000000}, {kBusinessD4Net, 700000}, {kBusinessD5Net, 500000},
             {kAttributedD6V5, 5000}, {kWithheldD6, 900}, {kImputedE2, 150000},
             {kWithheldE2, 28500}, {kImputedE3, 4000}, {kImputedE4V1, 9000},
             {kImputedE5, 2000}, {kProtectedPatrimony, 550000},
             {kCompensatoryPensions, 660000}, {kGeneralTaxableBase, 10000000},
             {kGeneralLiquidBase, 9000000}, {kPendingGeneralLosses, 100000},
             {kResult, -25000}})
      s.A_LIQUI[static_cast<size_t>(slot)] = Eur(cents);
    // Protected patrimony by person (positions 1 and 2 of the return).
    s.A_PLAN0 = {Eur(50000), Eur(0)};
    s.A_PLAN8 = {Eur(300000), Eur(200000)};
    s.A_PLANM = {Eur(0), Eur(0)};
    s.A_PLAN6 = {Eur(0), Eur(0)};
  }
};

}  // namespace declarix::forms::fixture
