// The page blocks of the wealth submission file (model 714).
//
// Page 01 (807 characters): result type, declarant, disability, address
// (541), non-resident marks, matrimonial regime, region, complementary
// return, representative, place and date of signature, previous result.
// Pages 02 to 08: the items by class (slots per sheet below), each class
// followed by its total. Page 09: thirty totals. Page 10: the tax. Page 11:
// the payment document.
//
//   | page | sections (slots a sheet)                               |
//   |------|--------------------------------------------------------|
//   | 02   | habitual dwelling (4), urban (7), class A total, B (8) |
//   | 03   | C1 (7), C2 (5), C1 + C2 on every sheet, C3 (12)        |
//   | 04   | D (12), E1 (10), E2 (6)                                |
//   | 05   | F1 (10), F2 (13), F3 (4)                               |
//   | 06   | F4 (4), F6 (3), F5 (3), G (3), H (3)                   |
//   | 07   | I (8), J (6), K (6), L (3)                             |
//   | 08   | M (3), N (3), O (6), DE (11)                           |
#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "calc/slots.h"
#include "forms/fichepat.h"

namespace declarix::forms {

namespace {

using namespace calc::pat;

constexpr int kAccountWidth = 22;
constexpr int kAccountBox = 34;

// Characters from..from+len-1 (from 1) of a text, padded with blanks.
std::string Slice(std::string_view text, size_t from, size_t len) {
  std::string out = from >= 1 && from <= text.size() ? std::string(text.substr(from - 1, len)) : "";
  out.resize(len, ' ');
  return out;
}

char At(std::string_view text, size_t pos) {
  return pos >= 1 && pos <= text.size() ? text[pos - 1] : ' ';
}

Money NotBelowZero(Money m) { return m > Money() ? m : Money(); }

// An amount kept as text inside an item's TEXTO ("  1234.56"); 0 when blank
// or not a number.
Money TextAmount(std::string_view text) {
  Money m;
  return Money::Parse(Trim(text), &m) ? m : Money();
}

// The value of an item as the return counts it: common items at half.
Money Share(const calc::WealthItem& it, Money m) { return it.half ? MulRate(m, 1, 2) : m; }

// ---- Item slots ----------------------------------------------------------------

// One filled slot of `section`.
void ItemSlot(SubmissionLine& l, std::string_view section, const calc::WealthItem& it) {
  const std::string& t = it.texto;
  const Money v = Share(it, it.valor);
  auto unless_no = [&](size_t from, size_t len) {
    const std::string s = Slice(t, from, len);
    return s.compare(0, 3, "NO ") == 0 ? std::string() : s;
  };
  if (section == "AH") {
    const char own = At(t, 1);
    F_IMPR(l, std::string(1, own == 'U' || own == ' ' ? own : 'P'), 1);
    F_IMPR(l, unless_no(3, 20), 20);
    F_IMPR(l, Slice(t, 60, 1), 1);
    F_IMPR(l, Slice(t, 23, 35), 33);
  } else if (section == "AU") {
    const char use = At(t, 2);
    F_IMPR(l, Slice(t, 1, 1), 1);
    F_IMPR(l, std::string(1, use == 'V' || use == 'L' ? use : 'O'), 1);
    F_IMPR(l, unless_no(3, 20), 20);
    F_IMPR(l, Slice(t, 60, 1), 1);
    F_IMPR(l, Slice(t, 23, 35), 33);
  } else if (section == "B ") {
    F_IMPR(l, Slice(t, 1, 21), 21);
    F_IMPR(l, Slice(t, 60, 1), 1);
    F_IMPR(l, Trim(Slice(t, 22, 11)) + Trim(Slice(t, 33, 11)) + Trim(Slice(t, 44, 6)) +
                  Trim(Slice(t, 50, 6)),
           37);
  } else if (section == "C1") {
    F_IMPR(l, Slice(t, 28, 6), 5);
    F_IMPR(l, Slice(t, 34, 20), 28);
    F_IMPR(l, Slice(t, 1, 27), 26);
  } else if (section == "C2" || section == "C3") {
    F_IMPR(l, Slice(t, 28, 6), 5);
    F_IMPR(l, Slice(t, 34, 1), 1);
    F_IMPR(l, Slice(t, 35, 20), 20);
    F_IMPR(l, Slice(t, 60, 1), 1);
    F_IMPR(l, Slice(t, 1, 27), 29);
  } else if (section == "D ") {
    F_IMPR(l, Slice(t, 1, 38), 41);
    F_IMPR(l, Slice(t, 39, 20), 20);
  } else if (section == "F5" || section == "F6") {
    F_IMPR(l, Slice(t, 1, 47), 62);
    for (size_t from : {48, 54}) {
      // Whole hundredths of the percentage, halved for common items.
      F_IMPR(l, Share(it, TextAmount(Slice(t, from, 6))).cents(), 5);
    }
  } else if (section == "H ") {
    F_IMPR(l, Slice(t, 1, 40), 41);
    F_IMPR(l, Slice(t, 41, 1), 1);
    F_IMPR(l, TextAmount(Slice(t, 42, 10)));  // the annuity is not halved
  } else if (section == "K ") {
    F_IMPR(l, Slice(t, 1, 1), 1);
    F_IMPR(l, Slice(t, 2, 20), 20);
    F_IMPR(l, Slice(t, 60, 1), 1);
    F_IMPR(l, Slice(t, 22, 25), 21);
    F_IMPR(l, Share(it, TextAmount(Slice(t, 47, 10))));
  } else {
    F_IMPR(l, Slice(t, 1, 70), 62);
  }
  F_IMPR(l, v);
}

// One empty slot of `section`.
void EmptySlot(SubmissionLine& l, std::string_view section) {
  if (section == "AH") {
    l.Blanks(55);
  } else if (section == "AU" || section == "C2" || section == "C3") {
    l.Blanks(56);
  } else if (section == "B " || section == "C1") {
    l.Blanks(59);
  } else if (section == "D ") {
    l.Blanks(61);
  } else if (section == "F5" || section == "F6") {
    l.Blanks(62);
    F_IMPR(l, int64_t{0}, 5);
    F_IMPR(l, int64_t{0}, 5);
  } else if (section == "H ") {
    l.Blanks(42);
    F_IMPR(l, Money());
  } else if (section == "K ") {
    l.Blanks(43);
    F_IMPR(l, Money());
  } else {
    l.Blanks(62);
  }
  F_IMPR(l, Money());
}

// One part of an item page: a section with its slots and totals, or (no
// slots) totals alone.
struct Part {
  std::string_view section;  // "" for totals alone
  int slots = 0;
  std::vector<Money> totals;
  bool every_sheet = false;  // the totals carry their value on every sheet
};

void ItemPage(const WealthReturn& r, WealthPage& p, const std::vector<Part>& parts) {
  SubmissionLine& l = p.line;
  if (p.MPAGACTU == 1) {
    int sheets = 1;
    for (const Part& part : parts)
      if (part.slots > 0) sheets = F_CONTAVAR(r, sheets, part.slots, part.section);
    p.MPAGCOMP = sheets;
  }
  F_IMPR(l, int64_t{p.MPAGCOMP > 1 ? p.MPAGCOMP - 1 : 0}, 1);
  for (const Part& part : parts) {
    if (part.slots > 0) {
      const std::vector<const calc::WealthItem*> items = SectionItems(r, part.section);
      const size_t first = static_cast<size_t>(p.MPAGACTU - 1) * static_cast<size_t>(part.slots);
      for (size_t k = 0; k < static_cast<size_t>(part.slots); ++k) {
        if (first + k < items.size()) {
          ItemSlot(l, part.section, *items[first + k]);
        } else {
          EmptySlot(l, part.section);
        }
      }
    }
    for (Money m : part.totals) F_IMPR(l, p.MPAGACTU == 1 || part.every_sheet ? m : Money());
  }
}

// ---- Page 01 -------------------------------------------------------------------

const char* NumberKind(const std::string& numer, int64_t* shown) {
  *shown = 0;
  const int64_t number = LeadingNumber(numer);
  if (number > 0) {
    *shown = number;
    return "NUM";
  }
  if (!numer.empty() && numer[0] == 'K') {
    auto digit = [&](size_t i) { return i < numer.size() && numer[i] >= '1' && numer[i] <= '9'; };
    if (digit(1)) {
      *shown = LeadingNumber(numer.substr(1));
    } else if (digit(2)) {
      *shown = LeadingNumber(numer.substr(2));
    }
    return "KM ";
  }
  if (!numer.empty() && numer[0] == 'S') return "S/N";
  return "OTR";
}

void DomesticAddress(SubmissionLine& l, const ListaRecord& fam) {
  const std::string numer = Trim(fam.S("NUMERVIA"));
  F_IMPR(l, fam.S("CODIGVIA"), 5);
  F_IMPR(l, "00000");
  F_IMPR(l, fam.S("NOMBRVIA"), 50);
  int64_t shown = 0;
  F_IMPR(l, NumberKind(numer, &shown), 3);  // "S/N" recoded: "S N"
  F_IMPR(l, shown, 5);
  const char q = numer.size() >= 2 ? numer[numer.size() - 2] : ' ';
  F_IMPR(l, q == 'B' ? "BIS" : q == 'D' ? "DUP" : q == 'M' ? "MOD" : q == 'A' ? "ANT" : "", 3);
  l.Blanks(6);
  F_IMPR(l, fam.S("ESCALVIA"), 3);
  F_IMPR(l, fam.S("PISOVIA"), 3);
  F_IMPR(l, fam.S("PUERTVIA"), 3);
  l.Blanks(70);
  F_IMPR(l, fam.S("CODIGPOS"), 5);
  F_IMPR(l, "00000");
  F_IMPR(l, Slice(fam.S("MUNIC"), 1, 17), 30);
  F_IMPR(l, LeadingNumber(Slice(Trim(fam.S("CODIGPOS")), 1, 2)), 2);
  F_IMPR(l, Slice(fam.S("PROVI"), 1, 13), 20);
  l.Blanks(294);
  l.Blanks(28);
  F_IMPR(l, int64_t{0}, 1);
}

void ForeignAddress(SubmissionLine& l, const ListaRecord& fam, const std::string& country) {
  l.Blanks(5);
  F_IMPR(l, int64_t{0}, 5);
  l.Blanks(53);
  F_IMPR(l, int64_t{0}, 5);
  l.Blanks(88);
  F_IMPR(l, int64_t{0}, 10);
  l.Blanks(30);
  F_IMPR(l, int64_t{0}, 2);
  l.Blanks(20);
  std::string whole;
  for (const char* f : {"CODIGVIA", "NOMBRVIA", "NUMERVIA", "ESCALVIA", "PISOVIA", "PUERTVIA"}) {
    const std::string part = fam.T(f);
    if (part.empty()) continue;
    if (!whole.empty()) whole += ' ';
    whole += part;
  }
  F_IMPR(l, whole, 50);
  l.Blanks(40);
  F_IMPR(l, Slice(fam.S("MUNIC"), 1, 17), 30);
  l.Blanks(100);
  F_IMPR(l, fam.S("CODIGPOS"), 10);
  F_IMPR(l, Slice(fam.S("PROVI"), 1, 13), 30);
  l.Blanks(30);
  F_IMPR(l, country, 2);
  l.Blanks(2);
  l.Blanks(28);
  const std::string dni = fam.T("DECLADNI");
  F_IMPR(l, int64_t{dni.empty() ? 0 : LeadingNumber(dni) > 0 ? 1 : 2}, 1);
}

// The declarant's region, the family's when the record has none.
int64_t Region(const WealthReturn& r) {
  const int64_t own = r.Declarant().N("COMUNIDAD");
  return own != 0 ? own : r.records.head.N("COMUNIDAD");
}

}  // namespace

// ---- WealthReturn --------------------------------------------------------------

const ListaRecord& WealthReturn::Declarant() const {
  const ListaRecord* d = records.Declarant(declarant);
  return d ? *d : records.head;
}

Money WealthReturn::P() const { return NotBelowZero(Declarant().M("CUOTAEFE")); }
Money WealthReturn::R() const { return NotBelowZero(s.MCUOING - P()); }

std::string WealthReturn::Account() const {
  for (const calc::WealthItem& it : items) {
    if (it.half || it.clave != "BA") continue;
    const std::string acc = Trim(Slice(it.texto, 1, kAccountWidth));
    if (!acc.empty()) return Slice(it.texto, 1, kAccountWidth);
  }
  return "";
}

std::vector<const calc::WealthItem*> SectionItems(const WealthReturn& r, std::string_view section) {
  std::vector<const calc::WealthItem*> out;
  for (const calc::WealthItem& it : r.items) {
    if (section == "AH" || section == "AU") {
      if (it.clave != "A ") continue;
      if ((At(it.texto, 2) == 'H') != (section == "AH")) continue;
    } else if (it.clave != section) {
      continue;
    }
    out.push_back(&it);
  }
  return out;
}

int F_CONTAVAR(const WealthReturn& r, int sheets, int slots, std::string_view section) {
  if (slots <= 0) return sheets;
  const int n = static_cast<int>(SectionItems(r, section).size());
  return std::max(sheets, (n + slots - 1) / slots);
}

void IMPPA1(const WealthReturn& r, WealthPage& p) {
  SubmissionLine& l = p.line;
  const ListaRecord& fam = r.records.head;
  const ListaRecord& d = r.Declarant();
  const Money P = r.P(), R = r.R();
  const char ext = fam.C("DECLAEXT");
  const int64_t region = Region(r);
  F_IMPR(l, R <= Money() ? "N" : r.Account().empty() ? "I" : "U", 1);
  std::string nif;
  for (char c : d.S("DECLADNI"))
    if (c != ' ') nif += c;
  if (nif.size() < 9) nif.insert(0, 9 - nif.size(), '0');
  F_IMPR(l, nif, 9);
  F_IMPR(l, d.S("DECLANOM"), 80);
  F_IMPR(l, "20180A");
  const char dis = d.C("DECLADIS");
  const bool dis_region = region == 1 || region == 6 || region == 9 || region == 10 ||
                          region == 11 || region == 12 || region == 17;
  F_IMPR(l, dis_region && dis >= '1' && dis <= '3' ? (dis == '3' ? "65" : "33") : "00", 2);
  F_IMPR(l, region == 17 && dis == '3' ? "1" : "0", 1);
  const std::string country = d.T("DECLAPAIC");
  if ((ext == '+' || ext == '1' || ext == '-' || ext == '2') && !country.empty()) {
    ForeignAddress(l, fam, country);
  } else {
    DomesticAddress(l, fam);
  }
  F_IMPR(l, ext == '+' || ext == '1' ? "1" : "0", 1);
  F_IMPR(l, ext == '-' || ext == '2' ? "1" : "0", 1);
  F_IMPR(l, "00");
  F_IMPR(l, ext == '3' ? "1" : "0", 1);
  l.Blanks(20);
  F_IMPR(l, Money());
  std::string regime;
  if (!d.T("CONYUDNI").empty()) {
    const char g = fam.C("REGIMMAT");
    regime = g == 'G' ? "5" : g == 'S' ? "6" : g == 'O' ? "7" : "";
  }
  F_IMPR(l, regime, 1);
  F_IMPR(l, ext == '+' || ext == '1' ? int64_t{0} : region, 2);
  F_IMPR(l, P > Money() ? "1" : "0", 1);
  F_IMPR(l, fam.S("REPRESDNI"), 9);
  F_IMPR(l, fam.S("REPRESNOM"), 32);
  F_IMPR(l, fam.S("MUNIC"), 20);
  int y = 0, m = 0, dd = 0;
  if (!r.today.empty()) r.today.ToYmd(&y, &m, &dd);
  char day[8];
  std::snprintf(day, sizeof day, "%02d", dd);
  F_IMPR(l, r.today.empty() ? "" : day, 2);
  F_IMPR(l, SpanishMonth(m), 10);
  F_IMPR(l, int64_t{y}, 4);
  l.Blanks(21);
  l.Blanks(13);
  F_IMPR(l, int64_t{0}, 1);
  F_IMPR(l, P > Money() ? P : Money());
}

void IMPPA2(const WealthReturn& r, WealthPage& p) {
  const Session& s = r.s;
  const Money dwelling_taxed = s.MSUMVIVHAB - s.MSUMVIVEXE;
  ItemPage(r, p,
           {{"AH", 4, {s.MSUMVIVHAB, s.MSUMVIVEXE, dwelling_taxed}},
            {"AU", 7, {r.Slot(kKeyA) - dwelling_taxed}},
            {"", 0, {r.Slot(kKeyA)}},
            {"B ", 8, {r.Slot(kKeyB)}}});
}

void IMPPA3(const WealthReturn& r, WealthPage& p) {
  ItemPage(r, p,
           {{"C1", 7, {r.Slot(kKeyC1)}},
            {"C2", 5, {r.Slot(kKeyC2)}},
            {"", 0, {r.Slot(kKeyC1) + r.Slot(kKeyC2)}, true},
            {"C3", 12, {r.Slot(kKeyC3)}}});
}

void IMPPA4(const WealthReturn& r, WealthPage& p) {
  ItemPage(r, p,
           {{"D ", 12, {r.Slot(kKeyD)}}, {"E1", 10, {r.Slot(kKeyE1)}}, {"E2", 6, {r.Slot(kKeyE2)}}});
}

void IMPPA5(const WealthReturn& r, WealthPage& p) {
  ItemPage(r, p,
           {{"F1", 10, {r.Slot(kKeyF1)}}, {"F2", 13, {r.Slot(kKeyF2)}}, {"F3", 4, {r.Slot(kKeyF3)}}});
}

void IMPPA6(const WealthReturn& r, WealthPage& p) {
  ItemPage(r, p,
           {{"F4", 4, {r.Slot(kKeyF4)}},
            {"F6", 3, {r.Slot(kKeyF6)}},
            {"F5", 3, {r.Slot(kKeyF5)}},
            {"G ", 3, {r.Slot(kKeyG)}},
            {"H ", 3, {r.Slot(kKeyH)}}});
}

void IMPPA7(const WealthReturn& r, WealthPage& p) {
  ItemPage(r, p,
           {{"I ", 8, {r.Slot(kKeyI)}},
            {"J ", 6, {r.Slot(kKeyJ)}},
            {"K ", 6, {r.Slot(kKeyK)}},
            {"L ", 3, {r.Slot(kKeyL)}}});
}

void IMPPA8(const WealthReturn& r, WealthPage& p) {
  ItemPage(r, p,
           {{"M ", 3, {r.Slot(kKeyM)}},
            {"N ", 3, {r.Slot(kKeyN)}},
            {"O ", 6, {r.Slot(kKeyO)}},
            {"DE", 11, {r.Slot(kDebts)}}});
}

void IMPPA9(const WealthReturn& r, WealthPage& p) {
  SubmissionLine& l = p.line;
  const Session& s = r.s;
  F_IMPR(l, r.Slot(kKeyA));
  F_IMPR(l, r.Slot(kKeyB));
  F_IMPR(l, r.Slot(kKeyC1) + r.Slot(kKeyC2));
  for (int k = kKeyD; k <= kKeyF4; ++k) F_IMPR(l, r.Slot(k));
  for (int k = kKeyG; k <= kKeyO; ++k) F_IMPR(l, r.Slot(k));
  for (Money m : {s.MTOTBIE, r.Slot(kDebts), s.MBASIMP, s.MDEDGEN, s.MBASLIQ, s.MSUMVIVHAB,
                  s.MSUMVIVEXE, r.Slot(kKeyC3), r.Slot(kKeyF6), r.Slot(kKeyF5), s.MBIENEXTR})
    F_IMPR(l, m);
}

void IMPPA10(const WealthReturn& r, WealthPage& p) {
  SubmissionLine& l = p.line;
  const Session& s = r.s;
  for (Money m : {s.MCUOINT, s.MPATGENER, s.MPATDIVIR, s.MBASAHORRO, s.MLIMIRP, s.MCUOIRP,
                  s.MCUOAHORRO, s.MPARINT, s.MSUMCUO, s.MDEDEXC, s.MDEDLIM, s.MCUOEFE})
    F_IMPR(l, m);
  Money rate;
  if ((s.MCUOEXT > Money() || s.MPOREXT > Money()) && !s.MBASLIQ.is_zero())
    rate = MulDiv(s.MCUOEFE, Money::Units(100), s.MBASLIQ);
  F_IMPR(l, rate.cents(), 4);
  for (Money m : {s.MCUOEXT, s.MPOREXT, s.MDEDEXT, s.MBASCEU, s.MPORCEU, s.MDEDCEU, s.MCUOMIN,
                  s.MBIENVAL, s.MBIENCAT, s.MCUOING})
    F_IMPR(l, m);
  const Money P = r.P();
  F_IMPR(l, P > Money() ? P : Money());
  F_IMPR(l, P > Money() ? NotBelowZero(s.MCUOING - P) : Money());
}

void IMPPAD(const WealthReturn& r, WealthPage& p) {
  SubmissionLine& l = p.line;
  const Session& s = r.s;
  for (Money m : {s.MTOTBIE, s.MBASIMP, s.MBASLIQ, s.MCUOINT, s.MCUOING}) F_IMPR(l, m);
  const Money P = r.P(), R = r.R();
  F_IMPR(l, P > Money() ? R : Money());
  if (R <= Money()) {
    F_IMPR(l, Money());
    F_IMPR(l, int64_t{0}, 1);
    l.Blanks(kAccountBox);
    F_IMPR(l, int64_t{1}, 1);
    return;
  }
  const std::string account = r.Account();
  F_IMPR(l, R);
  F_IMPR(l, account.empty() ? "2" : "3", 1);
  F_IMPR(l, account.empty() ? std::string() : "ES" + Trim(account), kAccountBox);
  F_IMPR(l, int64_t{0}, 1);
}

WealthPageRoutine WealthPageRoutineOf(int page) {
  static constexpr WealthPageRoutine kRoutines[] = {IMPPA1, IMPPA2, IMPPA3, IMPPA4,
                                                    IMPPA5, IMPPA6, IMPPA7, IMPPA8,
                                                    IMPPA9, IMPPA10, IMPPAD};
  return page >= 1 && page <= 11 ? kRoutines[page - 1] : nullptr;
}

}  // namespace declarix::forms
