// Pages 3 to 8 of the income return: records 05 (real estate and other
// capital income), 06 (activities in direct estimation), 07 (activities by
// modules), 08 (agricultural activities by modules), 09 (income attributed
// by entities) and 10 (imputed income and gains not from transfers).
//
// Lengths of the boxes between the sheet box and the closing tag (the
// agency's record design): 05 1,403; 06 1,079; 07 1,131; 08 1,286;
// 09 1,174; 10 1,210.
//
// Record 05, one sheet per declarant with other capital income ("C2"), per
// let property ("B " filter "1"), per three properties of use key 7
// (filter "4") and per three of use keys 4 to 6 (filter "3"):
//   | #      | width     | box                                               |
//   |--------|-----------|---------------------------------------------------|
//   | 1      | 2         | "00"                                              |
//   | 2-14   | 1 13x3 1 13x8 | C2: owner, values 8 9 10, 26, 11 12, S, 23,   |
//   |        |           | S-23, 15, S-23-15, slot 13 (sheet 1)              |
//   | 15-32  | 3 1 5 5 1 1 1 20 20 1 65 5 3 13 20 1 20 1 | the let property: |
//   |        |           | sheet number, owner, % ownership and usufruct,    |
//   |        |           | nature, use, situation, cadastre, ex-spouse's     |
//   |        |           | NIF, foreign mark, address, % and days at         |
//   |        |           | disposal, imputed income, tenant's NIF, foreign   |
//   |        |           | mark, a second tenant (empty)                     |
//   | 33-49  | 13 each   | income, expenses, net yield, reductions, minimum  |
//   |        |           | yield, net reduced yield; slots 101, 103 (sheet 1)|
//   | 50     | 3         | "000"                                             |
//   |        | 3 x 49    | filter "4": owner, NIF, %, nature, situation,     |
//   |        |           | cadastre, non-resident mark                       |
//   |        | 3 x 33    | filter "3": owner, % ownership and usufruct,      |
//   |        |           | nature, situation, cadastre                       |
//   |        | 600       | blanks                                            |
// Records 06 to 10: one activity, entity or item per sheet; the box
// sequences are written out in the routines below.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "calc/slots.h"
#include "forms/boxes.h"
#include "forms/gather.h"
#include "forms/pages.h"
#include "platform/table/workareas.h"
#include "store/schema.h"

namespace declarix::forms {

TaxTable ReadTaxTable(table::WorkAreas* areas) {
  TaxTable out;
  table::Table* t = areas ? areas->At(store::kAreaTabla) : nullptr;
  if (!t) return out;
  const int clave = t->FieldPos("CLAVE");
  for (Status st = t->GoTop(); st.ok() && !t->Eof(); st = t->Skip(1)) {
    TaxRow& row = out.rows.emplace_back();
    for (int f = 1; f <= t->FieldCount(); ++f) {
      std::string v;
      if (!t->GetString(f, &v).ok()) v = {};
      row.fields.push_back(std::move(v));
      row.types.push_back(t->structure()[static_cast<size_t>(f - 1)].type);
    }
    row.clave = boxes::Trim(row.Field(clave));
  }
  return out;
}

namespace {

using namespace calc::liq;
using boxes::Blank;
using boxes::CadastralBox;
using boxes::Hundredths;
using boxes::SheetTotal;
using boxes::SituationCode;
using boxes::Text;
using boxes::Trim;
using boxes::ZeroPadded9;

constexpr int kReservedPage = 600;

GatherScope Scope(const FormReturn& r) { return GatherScope{r.family, r.menudecla, r.mode, &r.s}; }

// A whole number kept in an amount (a code or a count).
int64_t Whole(Money m) { return DivRoundHalfAway(m.cents(), 100); }

bool Is(Money m, std::initializer_list<int> values) {
  for (int v : values)
    if (m == Money::Units(v)) return true;
  return false;
}

// Amount boxes of the values `ns` of slot k.
void Values(SubmissionLine& l, const SlotSheet& s, int k, std::initializer_list<int> ns) {
  for (int n : ns) F_IMPR(l, s.Elem(k, n));
}

// An amount written on sheet 1 only.
void Total(SubmissionLine& l, const PageState& p, Money m) { F_IMPR(l, p.MPAGACTU == 1 ? m : Money()); }

// A section gathered with one slot on sheet 1: value n summed over all its
// items.
Money SectionTotal(const FormReturn& r, std::string_view apartado, int n) {
  SlotSheet s;
  F_IMPRLIN(Scope(r), r.menuvis, apartado, 1, apartado, 1, &s);
  return SheetTotal(s, n);
}

// ---- The tax-table file (work area 4) ---------------------------------------

// The rows of RENTABLA whose CLAVE is `clave`, in table order.
std::vector<TaxRow> TaxRows(const FormReturn& r, std::string_view clave) {
  std::vector<TaxRow> out;
  const TaxTable read = r.tabla ? TaxTable() : ReadTaxTable(r.s.areas);
  for (const TaxRow& row : (r.tabla ? *r.tabla : read).rows)
    if (row.clave == clave) out.push_back(row);
  return out;
}

// ---- Page 3 -------------------------------------------------------------------

// Use of a let property (box 20) from value 5 and the rental income value 9.
const char* UseCode(Money v5, Money v9) {
  const bool income = v9 > Money();
  if (Is(v5, {1, 4})) return income ? "1" : "4";
  if (Is(v5, {2, 5})) return "2";
  if (Is(v5, {3})) return income ? "3" : "5";
  if (Is(v5, {8})) return "6";
  return "0";
}

void OtherCapitalIncome(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  SlotSheet c;
  F_IMPRDEC(Scope(r), r.menuvis, "C2", 1, "", p.MPAGACTU, &c);
  auto v = [&c](int n) { return c.Elem(1, n); };
  F_IMPR(l, c.A_DECLA[1], 1);
  Values(l, c, 1, {8, 9, 10});
  // Income from assigned copyrights: a mark, whatever the declarant's
  // items add up to.
  F_IMPR(l, v(26).is_zero() ? "0" : "1", 1);
  Values(l, c, 1, {11, 12});
  const Money sum = v(8) + v(9) + v(10) + v(11) + v(12);
  F_IMPR(l, sum);
  F_IMPR(l, v(23));
  F_IMPR(l, sum - v(23));
  F_IMPR(l, v(15));
  F_IMPR(l, sum - v(23) - v(15));
  Total(l, p, r.Slot(kCapitalC2Net));
}

void LetProperty(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  SlotSheet b;
  F_IMPRLIN(Scope(r), r.menuvis, "B ", 1, "1", p.MPAGACTU, &b);
  auto v = [&b](int n) { return b.Elem(1, n); };
  const std::string& text = b.A_TEXTO[1];
  const bool held = b.A_DECLA[1] != "0";
  const Money v5 = v(5);
  const std::string tenant = Text(text, 61, 70);
  const bool no_nif = Blank(tenant);
  F_IMPR(l, int64_t{held ? p.MPAGACTU : 0}, 3);
  F_IMPR(l, b.A_DECLA[1], 1);
  F_IMPR(l, Hundredths(v(4)), 5);
  F_IMPR(l, Hundredths(v(23)), 5);
  F_IMPR(l, v(21), 1);
  F_IMPR(l, UseCode(v5, v(9)), 1);
  F_IMPR(l, SituationCode(v(7)), 1);
  F_IMPR(l, CadastralBox(text), 20);
  // The former spouse's NIF (use 8), marked foreign when only the text
  // 23-42 holds it.
  const bool ex_spouse = Is(v5, {8});
  if (ex_spouse) {
    F_IMPR(l, no_nif ? Text(text, 23, 42) : ZeroPadded9(tenant), 20);
  } else {
    l.Blanks(20);
  }
  F_IMPR(l, ex_spouse && no_nif ? "1" : "0", 1);
  F_IMPR(l, Text(text, 23, 42), 65);
  const bool at_disposal = Is(v5, {2, 3, 5});
  F_IMPR(l, at_disposal ? Hundredths(v(20)) : int64_t{0}, 5);
  F_IMPR(l, at_disposal ? Whole(v(3)) : int64_t{0}, 3);
  F_IMPR(l, v(1));
  // The tenant's NIF.
  const bool let = Is(v5, {1, 3, 4});
  const bool foreign_tenant = let && no_nif && v(9) > Money();
  if (!let) {
    l.Blanks(20);
  } else if (foreign_tenant) {
    F_IMPR(l, Text(text, 23, 42), 20);
  } else if (LeadingNumber(tenant) > 0) {
    F_IMPR(l, ZeroPadded9(tenant), 20);
  } else {
    F_IMPR(l, tenant, 20);
  }
  F_IMPR(l, foreign_tenant ? "1" : "0", 1);
  l.Blanks(20);
  F_IMPR(l, "0", 1);
  Values(l, b, 1, {9, 22, 12, 11, 24, 25, 26, 27, 28, 29});
  F_IMPR(l, v(9) - v(22) - v(12) - v(13));
  Values(l, b, 1, {16, 18, 14, 19});
  Total(l, p, r.Slot(kRealEstateNet));
  Total(l, p, r.Slot(kRealEstateV19));
  F_IMPR(l, "000", 3);
}

}  // namespace

void IMPRRO3(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = Scope(r);
  p.MPAGCOMP = std::max({p.MPAGCOMP, F_CONTADEC(g, r.menuvis, "C2", 1, ""),
                         F_CONTAELE(g, r.menuvis, "B ", 1, "1"),
                         F_CONTAELE(g, r.menuvis, "B ", 3, "4"),
                         F_CONTAELE(g, r.menuvis, "B ", 3, "3")});
  F_IMPR(l, "00", 2);
  OtherCapitalIncome(r, p);
  LetProperty(r, p);
  // Property let through entities (use key 7), three per sheet.
  SlotSheet b;
  F_IMPRLIN(g, r.menuvis, "B ", 3, "4", p.MPAGACTU, &b);
  for (int k = 1; k <= 3; ++k) {
    const std::string& text = b.A_TEXTO[static_cast<size_t>(k)];
    const std::string nif = Text(text, 61, 70);
    F_IMPR(l, b.A_DECLA[static_cast<size_t>(k)], 1);
    F_IMPR(l, Blank(nif) ? Text(text, 23, 42) : Trim(nif), 20);
    F_IMPR(l, Hundredths(b.Elem(k, 4)), 5);
    F_IMPR(l, b.Elem(k, 21), 1);
    F_IMPR(l, SituationCode(b.Elem(k, 7)), 1);
    F_IMPR(l, CadastralBox(text), 20);
    F_IMPR(l, Blank(Text(text, 23, 42)) ? "0" : Blank(Text(text, 61, 69)) ? "1" : "0", 1);
  }
  // Urban property used in activities (use keys 4 to 6), three per sheet.
  F_IMPRLIN(g, r.menuvis, "B ", 3, "3", p.MPAGACTU, &b);
  for (int k = 1; k <= 3; ++k) {
    const std::string& text = b.A_TEXTO[static_cast<size_t>(k)];
    F_IMPR(l, b.A_DECLA[static_cast<size_t>(k)], 1);
    F_IMPR(l, Hundredths(b.Elem(k, 4)), 5);
    F_IMPR(l, Hundredths(b.Elem(k, 23)), 5);
    F_IMPR(l, b.Elem(k, 21), 1);
    F_IMPR(l, SituationCode(b.Elem(k, 7)), 1);
    F_IMPR(l, CadastralBox(text), 20);
  }
  l.Blanks(kReservedPage);
}

// ---- Page 4: activities in direct estimation ("D1" normal, "D2" simplified) ---

void IMPRRO4(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = Scope(r);
  // "D1" items come before "D2" items, one per sheet.
  const int normal = F_CONTAELE(g, r.menuvis, "D1", 1, "D1");
  p.MPAGCOMP = std::max(p.MPAGCOMP, normal + F_CONTAELE(g, r.menuvis, "D2", 1, "D2"));
  SlotSheet a;
  if (p.MPAGACTU <= normal) {
    F_IMPRLIN(g, r.menuvis, "D1", 1, "D1", p.MPAGACTU, &a);
  } else {
    F_IMPRLIN(g, r.menuvis, "D2", 1, "D2", p.MPAGACTU - normal, &a);
  }
  auto v = [&a](int n) { return a.Elem(1, n); };
  const std::string& text = a.A_TEXTO[1];
  const bool d1 = a.A_REGIM[1] == "D1";
  const bool d2 = a.A_REGIM[1] == "D2";
  const char kind = text.size() >= 60 ? text[59] : ' ';
  F_IMPR(l, "0", 1);
  F_IMPR(l, a.A_DECLA[1], 1);
  F_IMPR(l, std::string(1, kind), 1);
  if (kind == '1' || kind == '4' || kind == '5') {
    const bool long_code = Trim(Text(text, 28, 32)).size() > 4;
    F_IMPR(l, Text(text, 28, 30) + (long_code ? "." + Text(text, 32, 32) : "  "), 5);
  } else {
    l.Blanks(5);
  }
  F_IMPR(l, d1 ? "1" : d2 ? "2" : "0", 1);
  F_IMPR(l, (kind >= '2' && kind <= '5') && Text(text, 59, 59) == "+" ? "1" : "0", 1);
  F_IMPR(l, Text(text, 58, 58) == "+" ? "1" : "0", 1);
  Values(l, a, 1, {1, 2, 3, 31});
  const Money income = v(1) + v(2) + v(3) + v(31);
  F_IMPR(l, income);
  Money expenses;
  for (int n : {5, 6, 7, 8, 32, 9, 10, 11, 33, 12, 13, 14, 15, 16}) expenses += v(n);
  for (int n : d2 ? std::array<int, 3>{17, 18, 19} : std::array<int, 3>{18, 19, 20}) expenses += v(n);
  Values(l, a, 1, {5, 6, 7, 8, 32, 9, 10, 11, 33, 12, 13, 14, 15, 16});
  if (d2) {
    Values(l, a, 1, {17, 18, 19});
  } else {
    Values(l, a, 1, {18, 19, 20});
  }
  F_IMPR(l, expenses);
  F_IMPR(l, d1 ? v(17) : Money());
  F_IMPR(l, d1 ? expenses + v(17) : Money());
  F_IMPR(l, d2 ? income - expenses : Money());
  F_IMPR(l, d2 ? v(21) : Money());
  F_IMPR(l, d2 ? expenses + v(21) : Money());
  F_IMPR(l, income - expenses - (d1 ? v(17) : d2 ? v(21) : Money()));
  F_IMPR(l, v(26));
  F_IMPR(l, v(30) + v(24) + v(23) + v(29));
  auto total = [&r](int n) { return SectionTotal(r, "D1", n) + SectionTotal(r, "D2", n); };
  const Money t24 = total(24), t23 = total(23), t29 = total(29);
  Total(l, p, r.Slot(kBusinessD12Net) + t24 + t29 + t23);
  Total(l, p, t24);
  Total(l, p, t23);
  Total(l, p, t29);
  Total(l, p, r.Slot(kBusinessD12Net));
  l.Blanks(kReservedPage);
}

// ---- Page 5: activities by modules ("D4") --------------------------------------

std::string F_IMPMODUL(const FormReturn& r, std::string_view epigraph_text) {
  std::string key = Trim(epigraph_text);
  key.resize(6, ' ');
  const std::string head = key.substr(0, 3);
  if (head == "314" || head == "315" || head == "463" || head == "468") key = head + ".";
  std::string names;
  for (const TaxRow& row : TaxRows(r, "3")) {
    if (Trim(row.Field(2)) != Trim(key)) continue;
    for (int f = 4; f <= 10; ++f) {
      if (row.Type(f) != 'C') continue;
      if (boxes::DecimalValue(row.Field(f + 7), 4) == 0) continue;
      std::string name = Trim(row.Field(f));
      name.resize(15, ' ');
      names += name;
    }
    break;
  }
  return names;
}

namespace {

// The activity of section `ap` on this sheet (one per sheet); the page
// needs as many sheets as the section has activities.
SlotSheet ActivitySheet(const FormReturn& r, const GatherScope& g, PageState& p, const char* ap) {
  p.MPAGCOMP = std::max(p.MPAGCOMP, F_CONTAELE(g, r.menuvis, ap, 1, ap));
  SlotSheet a;
  F_IMPRLIN(g, r.menuvis, ap, 1, ap, p.MPAGACTU, &a);
  return a;
}

}  // namespace

void IMPRRO5(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = Scope(r);
  const SlotSheet a = ActivitySheet(r, g, p, "D4");
  auto v = [&a](int n) { return a.Elem(1, n); };
  const std::string& text = a.A_TEXTO[1];
  F_IMPR(l, "0", 1);
  std::string e = Text(text, 28, 33);
  e.resize(6, ' ');
  if (e.substr(0, 3) == "453") e = "453. ";
  F_IMPR(l, a.A_DECLA[1], 1);
  F_IMPR(l, e.substr(0, 3) + (Trim(e).size() > 4 ? "." + e.substr(4, 1) : ""), 5);
  F_IMPR(l, Text(text, 60, 60) == "+" ? "1" : "0", 1);
  const std::string names = a.A_REGIM[1] == "D4" ? F_IMPMODUL(r, Text(text, 28, 33)) : "";
  for (int m = 1; m <= 7; ++m) {
    F_IMPR(l, boxes::Slice(names, static_cast<size_t>(15 * m - 14), 14), 24);
    F_IMPR(l, Hundredths(v(m)), 9);
    F_IMPR(l, Hundredths(v(m + 10)), 11);
  }
  Money modules;
  for (int n = 11; n <= 17; ++n) modules += v(n);
  F_IMPR(l, modules);
  F_IMPR(l, v(19));
  F_IMPR(l, v(20));
  const Money reduced = modules - v(19) - v(20);
  F_IMPR(l, reduced);
  F_IMPR(l, Hundredths(v(18)), 4);
  F_IMPR(l, Hundredths(v(8)), 4);
  F_IMPR(l, Hundredths(v(9)), 4);
  // The yield after the indices, to tell whether the excess index applies.
  const __int128 indexed = static_cast<__int128>(reduced.cents()) * v(18).cents() * v(8).cents() *
                           v(9).cents();
  const Money x1 = Money::FromCents(DivRoundHalfAway(indexed, 1000000));
  const Money x = MulRate(x1, v(10).cents(), 100);
  F_IMPR(l, x.is_zero() || x >= v(22) ? "0000" : "0130", 4);
  F_IMPR(l, Hundredths(v(10)), 4);
  Values(l, a, 1, {22, 21, 31, 23, 27});
  F_IMPR(l, v(22) - v(21) - v(31) - v(23) + v(27));
  F_IMPR(l, v(26));
  F_IMPR(l, v(30) + v(24));
  const Money t24 = SectionTotal(r, "D4", 24);
  Total(l, p, r.Slot(kBusinessD4Net) + t24);
  Total(l, p, t24);
  Total(l, p, r.Slot(kBusinessD4Net));
  l.Blanks(kReservedPage);
}

// ---- Page 6: agricultural activities by modules ("D5") ------------------------

std::array<int64_t, 17> F_IMPAGRIC(const FormReturn& r, std::string_view text) {
  std::array<int64_t, 17> index{};
  if (Blank(Text(text, 33, 33)) && Text(text, 34, 34) == "+") {
    index.fill(boxes::DecimalValue(boxes::Slice(text, 55, 70), 4));
    return index;
  }
  const int field = Text(text, 33, 33) == "+" ? 12 : 11;
  size_t i = 0;
  for (const TaxRow& row : TaxRows(r, "7")) {
    if (i >= index.size()) break;
    index[i++] = boxes::DecimalValue(row.Field(field), 4);
  }
  return index;
}

namespace {

// An index kept in ten-thousandths, with three decimals in five
// characters ("0.560").
std::string IndexText(int64_t ten_thousandths) {
  const int64_t t = DivRoundHalfAway(ten_thousandths, 10);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%03lld", t < 0 ? "-" : "", static_cast<long long>(std::abs(t) / 1000),
                static_cast<long long>(std::abs(t) % 1000));
  return buf;
}

// A reduction index of the text: 0 when it is one of `neutral`
// (hundredths), otherwise in hundredths.
int64_t IndexBox(std::string_view piece, std::initializer_list<int64_t> neutral) {
  const int64_t n = boxes::DecimalValue(piece, 2);
  for (int64_t x : neutral)
    if (n == x) return 0;
  return n;
}

}  // namespace

void IMPRRO6(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = Scope(r);
  const SlotSheet a = ActivitySheet(r, g, p, "D5");
  auto v = [&a](int n) { return a.Elem(1, n); };
  const std::string& text = a.A_TEXTO[1];
  F_IMPR(l, "0", 1);
  const std::array<int64_t, 17> index = F_IMPAGRIC(r, text);
  F_IMPR(l, a.A_DECLA[1], 1);
  F_IMPR(l, LeadingNumber(Text(text, 28, 28)), 1);
  F_IMPR(l, Text(text, 60, 60) == "+" ? "1" : "0", 1);
  Money revenue;
  for (int n = 1; n <= 16; ++n) {
    const Money value = v(n);
    revenue += value;
    const int64_t idx = index[static_cast<size_t>(n - 1)];
    F_IMPR(l, Hundredths(value), 11);
    if (value.is_zero()) {
      l.Blanks(6);
    } else {
      F_IMPR(l, IndexText(idx), 6);
    }
    F_IMPR(l, DivRoundHalfAway(static_cast<__int128>(value.cents()) * idx, 10000), 11);
  }
  F_IMPR(l, Hundredths(revenue), 11);
  F_IMPR(l, Hundredths(v(18)), 11);
  F_IMPR(l, int64_t{0}, 11);
  F_IMPR(l, Hundredths(v(19)), 11);
  F_IMPR(l, Hundredths(v(18) - v(19)), 11);
  for (int i = 0; i < 4; ++i) {
    const size_t from = static_cast<size_t>(35 + 4 * i);
    F_IMPR(l, IndexBox(boxes::Slice(text, from, 4), {100}), 4);
  }
  F_IMPR(l, int64_t{0}, 4);
  const std::string labour = Text(text, 20, 23);
  F_IMPR(l, IndexBox(labour, {100, 80}), 4);
  F_IMPR(l, IndexBox(labour, {100, 95}), 4);
  F_IMPR(l, IndexBox(Text(text, 51, 54), {100}), 4);
  F_IMPR(l, IndexBox(Text(text, 24, 27), {100}), 4);
  F_IMPR(l, v(20));
  F_IMPR(l, v(17));
  F_IMPR(l, v(20) - v(17));
  F_IMPR(l, v(29));
  F_IMPR(l, v(22));
  F_IMPR(l, v(20) - v(17) - v(29) - v(22));
  F_IMPR(l, v(26));
  F_IMPR(l, v(30) + v(31));
  const Money t31 = SectionTotal(r, "D5", 31);
  Total(l, p, r.Slot(kBusinessD5Net) + t31);
  Total(l, p, t31);
  Total(l, p, r.Slot(kBusinessD5Net));
  l.Blanks(kReservedPage);
}

// ---- Page 7: income attributed by entities ("D6") ------------------------------

void IMPRRO7(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = Scope(r);
  const SlotSheet a = ActivitySheet(r, g, p, "D6");
  auto v = [&a](int n) { return a.Elem(1, n); };
  const std::string& text = a.A_TEXTO[1];
  // The further sheets, on the first one (a reserved box of one digit:
  // more than nine further sheets write 9).
  F_IMPR(l, int64_t{p.MPAGCOMP > 1 && p.MPAGACTU == 1 ? std::min(p.MPAGCOMP - 1, 9) : 0}, 1);
  const std::string nif = Text(text, 28, 36);
  const std::string name = Text(text, 1, 20);
  F_IMPR(l, a.A_DECLA[1], 1);
  F_IMPR(l, Blank(nif) ? name : nif, 20);
  F_IMPR(l, Blank(name) ? "0" : Blank(nif) ? "1" : "0", 1);
  F_IMPR(l, Hundredths(v(1)), 4);
  Values(l, a, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 11});
  F_IMPR(l, Blank(Text(text, 37, 37)) ? "0" : "1", 1);
  Values(l, a, 1, {12, 13, 31, 32, 33, 34, 15, 16, 17, 18, 19, 20, 21, 22, 35, 23, 24, 25, 29, 30,
                   27});
  for (int n : {kAttributedD6V5, kSavingsCapitalD6V6, kSavingsCapitalD6V7, kAttributedD6V11,
                kAttributedD6V15})
    Total(l, p, r.Slot(n));
  SlotSheet all;
  F_IMPRLIN(g, r.menuvis, "D6", 1, "D6", 1, &all);
  for (int n : {16, 17, 29, 30}) Total(l, p, SheetTotal(all, n));
  Total(l, p, r.Slot(kWithheldD6));
  l.Blanks(kReservedPage);
}

// ---- Page 8: imputed income and gains not from transfers ------------------------

void IMPRRO8(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = Scope(r);
  const std::string& vis = r.menuvis;
  p.MPAGCOMP = std::max({p.MPAGCOMP, F_CONTAELE(g, vis, "E2", 1, "E2"),
                         F_CONTAELE(g, vis, "E3", 1, "E3"), F_CONTAELE(g, vis, "E5", 1, "E5"),
                         F_CONTADEC(g, vis, "E4", 1, ""), F_CONTADEC(g, vis, "F2", 1, "1"),
                         F_CONTADEC(g, vis, "F2", 1, "2"), F_CONTADEC(g, vis, "F2", 1, "3")});
  const int sheet = p.MPAGACTU;
  F_IMPR(l, "0", 1);
  SlotSheet a;
  // Let-out or ceded rights.
  F_IMPRLIN(g, vis, "E2", 1, "E2", sheet, &a);
  F_IMPR(l, a.A_DECLA[1], 1);
  F_IMPR(l, Text(a.A_TEXTO[1], 46, 55), 9);
  F_IMPR(l, a.Elem(1, 10) > Money() ? std::to_string(Whole(a.Elem(1, 10)) % 10) : " ", 1);
  Values(l, a, 1, {1, 2, 3, 4, 5, 7});
  Total(l, p, r.Slot(kImputedE2));
  Total(l, p, r.Slot(kWithheldE2));
  // International fiscal transparency and collective investment in tax
  // havens: the same boxes, slots 120 and 114.
  auto entity = [&](const char* apartado, int slot) {
    F_IMPRLIN(g, vis, apartado, 1, apartado, sheet, &a);
    F_IMPR(l, a.A_DECLA[1], 1);
    F_IMPR(l, Text(a.A_TEXTO[1], 1, 10), 12);
    F_IMPR(l, Text(a.A_TEXTO[1], 11, 20), 12);
    F_IMPR(l, a.Elem(1, 3));
    Total(l, p, r.Slot(slot));
  };
  entity("E3", kImputedE3);
  // Image rights, per declarant.
  F_IMPRDEC(g, vis, "E4", 1, "", sheet, &a);
  F_IMPR(l, a.A_DECLA[1], 1);
  F_IMPR(l, Text(a.A_TEXTO[1], 1, 15), 25);
  F_IMPR(l, Text(a.A_TEXTO[1], 31, 45), 25);
  F_IMPR(l, a.Elem(1, 1));
  Total(l, p, r.Slot(kImputedE4V1));
  entity("E5", kImputedE5);
  // Gains not from transfers ("F2"), per declarant; the sums over the
  // first three declarant columns of all "F2" items on sheet 1.
  SlotSheet cols;
  F_IMPRDEC(g, vis, "F2", 3, "", 1, &cols);
  auto across = [&cols](std::initializer_list<int> ns) {
    Money t;
    for (int k = 1; k <= 3; ++k)
      for (int n : ns) t += cols.Elem(k, n);
    return t;
  };
  F_IMPRDEC(g, vis, "F2", 1, "1", sheet, &a);
  F_IMPR(l, a.A_DECLA[1], 1);
  Values(l, a, 1, {12, 13, 14, 10, 15, 16});
  const Money prizes = across({12, 15}), prize_losses = across({16});
  Total(l, p, prizes);
  Total(l, p, prize_losses);
  Total(l, p, prizes - prize_losses);
  F_IMPRDEC(g, vis, "F2", 1, "2", sheet, &a);
  F_IMPR(l, a.A_DECLA[1], 1);
  Values(l, a, 1, {19, 20, 21, 22, 23});
  Total(l, p, across({19, 23}));
  F_IMPRDEC(g, vis, "F2", 1, "3", sheet, &a);
  F_IMPR(l, a.A_DECLA[1], 1);
  Values(l, a, 1, {6, 25, 26, 7, 17, 8, 9});
  Total(l, p, across({6, 25, 26, 7, 17, 8}));
  Total(l, p, across({9}));
  l.Blanks(kReservedPage);
}

}  // namespace declarix::forms
