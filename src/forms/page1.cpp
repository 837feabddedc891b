// Page 1 of the income return: record 01 (result type, declarant, address,
// dwellings, spouse, representative, period, region), record 02 (children
// and other dependants, deceased, custody, ascendants, assistance) and,
// for a complementary return, record 03 (its codes).
//
// Record 01 (2,032 characters of boxes; record 02 2,397; record 03 617):
//   | #   | width | box                                                    |
//   |-----|-------|--------------------------------------------------------|
//   | 1   | 1     | kind of result: I, U, N, R, D                          |
//   | 2-9 | 9 80 6 1 1 8 1 1 | NIF, name, "20180A", sex, civil status,     |
//   |     |       | birth, disability, change of address                   |
//   | 10  | 410   | address of the family (domestic or foreign)            |
//   | 11  | 2     | blanks                                                 |
//   | 12  | 1     | kind of the family's identity number: 0, 1, 2          |
//   | 13  | 8x32  | dwellings ("B " filter "2", six slots)                 |
//   | 14  | 9     | landlord's NIF of the first rented dwelling            |
//   | 15  | 20    | its description when that NIF is empty                 |
//   | 16-23 | 9 80 1 8 1 1 1 1 | spouse                                   |
//   | 24  | 408   | empty foreign address                                  |
//   | 25-28 | 2 2 1 12 | spouse's country, kind of NIF, blanks             |
//   | 29-30 | 9 32 | representative                                          |
//   | 31-35 | 8 1 2 13 634 | period, kind of return, region, 0, blanks     |
#include <array>

#include "forms/boxes.h"
#include "forms/gather.h"
#include "forms/page_kit.h"
#include "forms/pages.h"
#include "forms/submission_format.h"
#include "store/family.h"
#include "store/schema.h"

namespace declarix::forms {

namespace {

constexpr int kNameWidth = 80;
constexpr int kDwellings = 8;
constexpr int kDwellingSlots = 6;
constexpr int kDependants = 12;
constexpr int kAscendants = 4;

namespace lista = store::lista;
using lista::ChildLine;
using lista::ChildPerson;
using lista::DependantLine;
using lista::DependantPerson;
using lista::Person;

int ChildPos(int n, int k) { return lista::ChildLineField(n, k); }
int ChildPersonPos(int n, int k) { return lista::ChildPersonField(n, k); }
int DepPos(int n, int k) { return lista::DependantLineField(n, k); }
int DepPersonPos(int n, int k) { return lista::DependantPersonField(n, k); }

using boxes::Slice;
using kit::kReservedPage;
using kit::Trim;

char First(std::string_view s) { return s.empty() ? ' ' : s[0]; }

// A NIF box (the kit's), blanks when the NIF is one of `none`.
void Nif(SubmissionLine& l, std::string_view nif, std::initializer_list<const char*> none = {}) {
  for (const char* n : none) {
    if (Trim(nif) == n) {
      l.Blanks(9);
      return;
    }
  }
  kit::NifBox(l, nif);
}

// "0" empty, "1" when its leading number is positive, "2" otherwise.
const char* NifKind(std::string_view nif) {
  if (Trim(nif).empty()) return "0";
  return LeadingNumber(nif) > 0 ? "1" : "2";
}

const char* Disability(char c) {
  static const char* codes[] = {"0", "1", "2", "3", "4"};
  return c >= '1' && c <= '4' ? codes[c - '0'] : "0";
}

// The domestic part of an address abroad: blanks, its codes zeroed.
void ForeignAddressHead(SubmissionLine& l) {
  l.Blanks(5);
  l.Raw("00000");
  l.Blanks(53);
  l.Raw("00000");
  l.Blanks(88);
  l.Raw("0000000000");
  l.Blanks(30);
  l.Raw("00");
}

// Field 10: the family's address, 410 characters.
void Address(SubmissionLine& l, const ListaRecord& fam, bool foreign, std::string_view country) {
  const std::string numer = Trim(fam.S("NUMERVIA"));
  if (foreign) {
    ForeignAddressHead(l);
    l.Blanks(20);
    std::string whole;
    for (const std::string& part :
         {fam.T("CODIGVIA"), Trim(Slice(fam.S("NOMBRVIA"), 1, 29)), numer, fam.T("ESCALVIA"),
          fam.T("PISOVIA"), fam.T("PUERTVIA")}) {
      if (part.empty()) continue;
      if (!whole.empty()) whole += ' ';
      whole += part;
    }
    F_IMPR(l, whole, 50);
    l.Blanks(40);
    F_IMPR(l, Slice(fam.S("MUNIC"), 1, 17), 30);
    F_IMPR(l, fam.S("CODIGPOS"), 10);
    F_IMPR(l, Slice(fam.S("PROVI"), 1, 13), 30);
    l.Blanks(30);
    F_IMPR(l, country, 2);
    return;
  }
  F_IMPR(l, fam.S("CODIGVIA"), 5);
  l.Raw("00000");
  F_IMPR(l, Slice(fam.S("NOMBRVIA"), 1, 29), 50);
  // House number: a number, a kilometre, "S/N" or another form.
  const int64_t number = LeadingNumber(numer);
  int64_t shown = 0;
  const char* kind = "OTR";
  if (number > 0) {
    kind = "NUM";
    shown = number;
  } else if (!numer.empty() && numer[0] == 'K') {
    kind = "KM ";
    auto digit = [&](size_t i) { return i < numer.size() && numer[i] >= '0' && numer[i] <= '9'; };
    if (digit(1)) {
      shown = LeadingNumber(numer.substr(1));
    } else if (digit(2)) {
      shown = LeadingNumber(numer.substr(2));
    }
  } else if (!numer.empty() && numer[0] == 'S') {
    kind = "S/N";
  }
  l.Raw(kind);  // a fixed code: "S/N" keeps its slash
  F_IMPR(l, shown, 5);
  const char q = numer.size() >= 2 ? numer[numer.size() - 2] : ' ';
  const char* qualifier = q == 'B' ? "BIS" : q == 'D' ? "DUP" : q == 'M' ? "MOD" : q == 'A' ? "ANT" : "   ";
  F_IMPR(l, qualifier, 3);
  l.Blanks(6);
  F_IMPR(l, fam.S("ESCALVIA"), 3);
  F_IMPR(l, fam.S("PISOVIA"), 3);
  F_IMPR(l, fam.S("PUERTVIA"), 3);
  l.Blanks(70);
  const int64_t postal = LeadingNumber(fam.S("CODIGPOS"));
  F_IMPR(l, postal, 5);
  l.Raw("00000");
  F_IMPR(l, Slice(fam.S("MUNIC"), 1, 17), 30);
  F_IMPR(l, postal / 1000, 2);
  F_IMPR(l, Slice(fam.S("PROVI"), 1, 13), 20);
  l.Blanks(192);
}

// Fields 13 to 15: the dwellings.
void Dwellings(SubmissionLine& l, const FormReturn& r) {
  GatherScope g{r.family, r.menudecla, r.mode, &r.s};
  const bool couple = r.Joint() || r.declarant == 1 || r.declarant == 2;
  SlotSheet sheet;
  F_IMPRLIN(g, couple ? "012" : r.menuvis, "B ", kDwellingSlots, "2", 1, &sheet);
  int rented = 0;
  for (int e = 1; e <= kDwellings; ++e) {
    const size_t k = static_cast<size_t>(e);
    if (e > kDwellingSlots || sheet.A_REGIM[k] != "B ") {
      l.Raw(e == 1 ? "4" : "0");
      l.Raw("00000000000");
      l.Blanks(20);
      continue;
    }
    const Money v6 = sheet.Elem(e, 6), v7 = sheet.Elem(e, 7);
    if (v6 == Money::Units(3) && rented == 0) rented = e;
    F_IMPR(l, v6, 1);
    const Money basis = sheet.Elem(e, 4) > Money() ? sheet.Elem(e, 4) : sheet.Elem(e, 23);
    const std::string& code = sheet.A_DECLA[k];
    // Shares are percentages in hundredths: the cents of the basis.
    if (code == "1") {
      const int64_t half = MulRate(basis, 1, 2).cents();
      F_IMPR(l, half, 5);
      F_IMPR(l, half, 5);
    } else if ((First(code) - '0') - 1 == r.declarant || (r.Joint() && code == "2") ||
               (!couple && code == "2")) {
      // Gathered for one declarant (a child), every item is labelled "2"
      // and is the declarant's own.
      F_IMPR(l, basis.cents(), 5);
      l.Raw("00000");
    } else {
      l.Raw("00000");
      F_IMPR(l, basis.cents(), 5);
    }
    F_IMPR(l, boxes::SituationCode(v7), 1);
    if (v7 < Money::Units(3) || v7 == Money::Units(5)) {
      F_IMPR(l, Slice(sheet.A_TEXTO[k], 3, 20), 20);
    } else {
      l.Blanks(20);
    }
  }
  if (rented == 0) {
    l.Blanks(9 + 20);
    return;
  }
  const std::string& text = sheet.A_TEXTO[static_cast<size_t>(rented)];
  const std::string landlord = Trim(Slice(text, 61, 10));
  Nif(l, landlord);
  if (landlord.empty()) {
    F_IMPR(l, Slice(text, 23, 20), 20);
  } else {
    l.Blanks(20);
  }
}

// The complementary-return code: text character 33 of the first "DC" item
// that has one (the declarant's, or the whole family's for a joint return).
char ComplementaryCode(const FormReturn& r) {
  for (const calc::Item& it : r.family.items) {
    if (it.apartado != "DC") continue;
    if (!r.Joint() && it.declarant != r.declarant) continue;
    if (it.Text(33) != ' ') return it.Text(33);
  }
  return ' ';
}

bool Special(char fam) { return fam == '3' || fam == '4' || fam == '6' || fam == '7'; }

// The link of a dependant: by the person's cohabitation code.
std::string Link(const FormReturn& r, bool spouse, char fam, char con) {
  const bool special = Special(fam);
  const char* mine = special ? "301" : "100";
  const char* other = special ? "401" : "200";
  if (!spouse) return mine;
  if (r.declarant == 2) std::swap(mine, other);
  if (con == '1') return mine;
  if (con == '2') return other;
  return " 00";
}

}  // namespace

void IMPR1(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const ListaRecord& ret = r.ReturnRecord();
  const ListaRecord& fam = r.records.head;
  const bool couple_return = r.Joint() || r.declarant == 1 || r.declarant == 2;
  const ReturnResult res = ResultOf(r);
  // 1. Kind of result.
  const char* kind = "N";
  if (res.P > Money()) {
    kind = res.account.empty() ? "I" : "U";
  } else if (res.P < Money()) {
    kind = res.fraccionar == '-' ? "R" : "D";
  }
  F_IMPR(l, kind, 1);
  // 2-9. The declarant.
  Nif(l, ret.S("DECLADNI"));
  F_IMPR(l, ret.S("DECLANOM"), kNameWidth);
  F_IMPR(l, "20180A", 6);
  F_IMPR(l, ret.C("DECLASEX") == '1' ? "H" : "M", 1);
  const char* civil = "1";
  if (couple_return) {
    const char regim = fam.C("REGIMMAT");
    if (fam.C("CONYUCLA") != ' ') {
      civil = "2";
    } else if (regim == '3') {
      civil = "3";
    } else if (regim == '4') {
      civil = "4";
    }
  }
  F_IMPR(l, civil, 1);
  kit::DateBox(l, ret.D("DECLANAC"));
  F_IMPR(l, Disability(ret.C("DECLADIS")), 1);
  F_IMPR(l, ret.C("DECLACAM") == '+' ? "1" : "0", 1);
  // 10-12. Address.
  const std::string country = ret.T("DECLAPAIC");
  Address(l, fam, !country.empty(), country);
  l.Blanks(2);
  F_IMPR(l, NifKind(fam.S("DECLADNI")), 1);
  // 13-15. Dwellings.
  Dwellings(l, r);
  // 16-28. The spouse.
  const bool spouse = ret.C("CONYUCLA") != ' ';
  Nif(l, ret.S("CONYUDNI"));
  F_IMPR(l, ret.S("CONYUNOM"), kNameWidth);
  F_IMPR(l, !spouse ? " " : ret.C("CONYUSEX") == '1' ? "H" : "M", 1);
  kit::DateBox(l, spouse ? ret.D("CONYUNAC") : Date());
  F_IMPR(l, Disability(ret.C("CONYUDIS")), 1);
  const std::string spouse_country = ret.T("CONYUPAIC");
  F_IMPR(l,
         couple_return && fam.C("CONYUCLA") == '-' && !spouse_country.empty() ? "1" : "0", 1);
  F_IMPR(l, ret.C("CONYUBOR") == '+' ? "1" : "0", 1);
  F_IMPR(l, ret.C("CONYUCAM") == '+' ? "1" : "0", 1);
  // 24. The spouse's foreign address, empty.
  ForeignAddressHead(l);
  l.Blanks(20 + 190);
  F_IMPR(l, spouse_country, 2);
  F_IMPR(l, !spouse_country.empty() && ret.C("CONYUBOR") == '+' ? spouse_country : "", 2);
  F_IMPR(l, NifKind(ret.S("CONYUDNI")), 1);
  l.Blanks(12);
  // 29-35. Representative, period, kind of return, region.
  Nif(l, fam.S("REPRESDNI"));
  F_IMPR(l, fam.S("REPRESNOM"), 32);
  const Date period = fam.D("PERIODO");
  kit::DateBox(l, !period.empty() && period < Date::FromYmd(2018, 12, 31) ? period : Date());
  F_IMPR(l, r.Joint() ? "2" : "1", 1);
  const ListaRecord* own = r.declarant == 2 ? r.records.Declarant(2) : nullptr;
  F_IMPR(l, (own ? *own : fam).N("COMUNIDAD"), 2);
  F_IMPR(l, Money());
  l.Blanks(634);
  // Record 01 ends here; record 02 follows.
  l.Raw(CloseTag(1));
  l.Raw(OpenTag(2));
  l.Raw(" ");
  p.MPAGINA = "1B";
  IMPR1B(r, p);
}

void IMPR1B(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const ListaRecord& fam = r.records.head;
  const bool couple_return = r.Joint() || r.declarant == 1 || r.declarant == 2;
  const bool spouse = fam.C("CONYUCLA") != ' ';
  int written = 0;
  bool custody = false;
  std::array<std::pair<int, Date>, 2> deceased{};
  int deaths = 0;
  auto entry = [&](std::string_view dni, std::string_view name, Date birth, Date adopt, char dis,
                   char con, char code, Date death) {
    ++written;
    Nif(l, dni, {"NO"});
    F_IMPR(l, name, 60, true, true);
    F_IMPR(l, birth);
    kit::DateBox(l, adopt);
    F_IMPR(l, Disability(dis), 1);
    const std::string link = Link(r, spouse, code, con);
    if (link == "301" || link == "401") custody = true;
    F_IMPR(l, link, 3);
    const bool none = code == '0' || code == '6' || code == '7' ||
                      ((code == '3' || code == '4') && spouse);
    F_IMPR(l, none ? " " : std::string(1, code), 1);
    if (!death.empty() && deaths < 2) deceased[static_cast<size_t>(deaths++)] = {written, death};
  };
  // 1. Descendants and other dependants.
  if (couple_return) {
    for (int n = 1; n <= lista::kChildren; ++n) {
      const char con = First(fam.At(ChildPos(n, ChildLine::kCon)));
      if (Trim(fam.At(ChildPos(n, ChildLine::kNom))).empty() || con == '-') continue;
      entry(fam.At(ChildPos(n, ChildLine::kDni)), fam.At(ChildPos(n, ChildLine::kNom)),
            fam.DateAt(ChildPersonPos(n, Person::kNac)),
            fam.DateAt(ChildPersonPos(n, ChildPerson::kAdo)),
            First(fam.At(ChildPos(n, ChildLine::kDis))), con,
            First(fam.At(ChildPos(n, ChildLine::kRel))),
            fam.DateAt(ChildPersonPos(n, ChildPerson::kFal)));
    }
    for (int n = 1; n <= lista::kDependants; ++n) {
      const char con = First(fam.At(DepPos(n, DependantLine::kCon)));
      const char code = First(fam.At(DepPos(n, DependantLine::kRel)));
      if (Trim(fam.At(DepPos(n, DependantLine::kNom))).empty() || con == '-' || code == '5')
        continue;
      entry(fam.At(DepPos(n, DependantLine::kDni)), fam.At(DepPos(n, DependantLine::kNom)),
            fam.DateAt(DepPersonPos(n, DependantPerson::kNac)),
            fam.DateAt(DepPersonPos(n, DependantPerson::kAdo)),
            First(fam.At(DepPos(n, DependantLine::kDis))), con, code,
            fam.DateAt(DepPersonPos(n, DependantPerson::kFal)));
    }
  }
  for (int e = written; e < kDependants; ++e) {
    l.Blanks(69);
    l.Raw("00000000000000000");
    l.Raw(" 00 ");
  }
  // 2. Deceased dependants.
  for (const auto& [number, date] : deceased) {
    F_IMPR(l, int64_t{number}, 2);
    kit::DateBox(l, date);
  }
  // 3. Non-resident family deduction of a child.
  bool bor = false;
  for (int n = 1; n <= lista::kChildren; ++n)
    bor = bor || First(fam.At(ChildPersonPos(n, Person::kBor))) == '+';
  F_IMPR(l, bor ? "1" : "0", 1);
  // 4. Children who file, on a joint return.
  int filers = 0;
  if (r.Joint()) {
    for (int n = 1; n <= lista::kChildren && filers < 4; ++n) {
      if (First(fam.At(ChildPos(n, ChildLine::kCla))) != '+') continue;
      Nif(l, fam.At(ChildPos(n, ChildLine::kDni)));
      ++filers;
    }
  }
  l.Blanks(9 * (4 - filers));
  // 5. Custody.
  if (custody) {
    const std::string nif = Trim(fam.S("CUSTODNIF"));
    Nif(l, nif, {"NO TIENE"});
    F_IMPR(l, fam.S("CUSTODNOM"), 60);
    F_IMPR(l, nif == "NO TIENE" && !fam.T("CUSTODNOM").empty() ? "1" : "0", 1);
  } else {
    l.Blanks(69);
    l.Raw("0");
  }
  for (int i = 0; i < 3; ++i) {
    l.Blanks(69);
    l.Raw("0");
  }
  l.Blanks(24);
  // 6. Ascendants.
  int asc = 0;
  std::array<std::pair<std::string, Date>, 2> asc_dead{};
  int asc_deaths = 0;
  for (int n = 1; n <= lista::kDependants && asc < kAscendants; ++n) {
    const char con = First(fam.At(DepPos(n, DependantLine::kCon)));
    if (First(fam.At(DepPos(n, DependantLine::kRel))) != '5' ||
        Trim(fam.At(DepPos(n, DependantLine::kNom))).empty() || con == '-')
      continue;
    if (!r.Joint() && con != static_cast<char>('0' + r.declarant)) continue;
    ++asc;
    Nif(l, fam.At(DepPos(n, DependantLine::kDni)), {"NO"});
    F_IMPR(l, fam.At(DepPos(n, DependantLine::kNom)), 60, true, true);
    F_IMPR(l, fam.DateAt(DepPersonPos(n, DependantPerson::kNac)));
    F_IMPR(l, Disability(First(fam.At(DepPos(n, DependantLine::kDis)))), 1);
    const char* link = " ";
    if (r.Joint() || r.declarant == 1) {
      link = con == '1' ? "1" : con == '2' ? "2" : " ";
    } else if (r.declarant == 2) {
      link = con == '1' ? "2" : con == '2' ? "1" : " ";
    }
    F_IMPR(l, link, 1);
    const int64_t red = fam.NumberAt(DepPos(n, DependantLine::kNum));
    F_IMPR(l, red > 0 ? std::to_string(red + 1).substr(0, 1) : " ", 1);
    const Date death = fam.DateAt(DepPersonPos(n, DependantPerson::kFal));
    if (!death.empty() && asc_deaths < 2)
      asc_dead[static_cast<size_t>(asc_deaths++)] = {std::string(fam.At(DepPos(n, DependantLine::kDni))),
                                                     death};
  }
  for (int e = asc; e < kAscendants; ++e) {
    l.Blanks(69);
    l.Raw("000000000");
    l.Blanks(2);
  }
  for (const auto& [dni, date] : asc_dead) {
    Nif(l, dni);
    kit::DateBox(l, date);
  }
  // 7. Assignment of tax.
  const char asi = fam.C("DECLAASI");
  l.Raw(asi == '+' || asi == '1' ? "X " : asi == '2' ? " X" : asi == '3' ? "XX" : "  ");
  // 8. Reserved.
  l.Blanks(kReservedPage);
  // 9. The complementary-return code opens record 03.
  const char code = ComplementaryCode(r);
  if (code == ' ') {
    p.MPAGINA = "1B";
    return;
  }
  p.MPAGINA = "1C";
  l.Raw(CloseTag(2));
  l.Raw(OpenTag(3));
  l.Raw(" ");
  IMPR1C(r, p, code);
}

void IMPR1C(const FormReturn& r, PageState& p, char code) {
  SubmissionLine& l = p.line;
  const Money cuota = r.ReturnRecord().M("CUOTA");
  F_IMPR(l, code != ' ' && code != '0' && cuota < Money() ? "1" : "0", 1);
  for (char c : std::string_view("123456789ABCDE")) F_IMPR(l, c == code ? "1" : "0", 1);
  F_IMPR(l, code == 'F' && cuota >= Money() ? "1" : "0", 1);
  F_IMPR(l, code == '0' ? "1" : "0", 1);
  l.Blanks(kReservedPage);
}

}  // namespace declarix::forms
