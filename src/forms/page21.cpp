// Page 21: regional deductions (records 24 to 29) and the rental annex.
//
// The record of the family's group of regions holds one block per region of
// the group, in code order, each followed by the regional total (slot 90):
//   tag 24: 1, 2, 3   tag 25: 4, 5   tag 26: 6, 7, 8   tag 27: 9, 10, 11
//   tag 28: 12, 13, 16 (14 and 15 have no block)   tag 29: 17
// Only the family's own block carries values; the others write their boxes
// empty (amounts 0, texts blank, dates "00000000", flags "0").
// E[n] is the total of value n of the "DA" items of the return's persons.
//
// Block 6 writes its total before E[10], the deduction generated this year
// for the next two, which is not part of the total (as the record design
// places it). Block 8 (Castilla y León) carries its total inside: the
// deductions 10 to 19 are applied within what the total leaves after the
// deductions 1 to 9, and the applied and unapplied parts are written.
//
// Regions 18 to 20 have no regional deductions: their record 29 is written
// empty, with the blanks where the design reserves them.
#include "forms/page21.h"

#include <algorithm>

#include "calc/slots.h"
#include "forms/page_kit.h"
#include "forms/submission_format.h"

namespace declarix::forms {

namespace {

using namespace calc::liq;

constexpr int kRental = 29;  // the record of block 17 and of the rental annex

// What a block writes: the family's own values, or nothing.
struct Block {
  explicit Block(SubmissionLine& line) : l(line) {}

  SubmissionLine& l;
  bool own = false;
  kit::Values E{};   // zeros when not own
  RegionalIds ids;   // blanks when not own
  Money total;       // slot 90, 0 when not own

  Money e(int n) const { return E[static_cast<size_t>(n)]; }
  void Amounts(int from, int to) {
    for (int n = from; n <= to; ++n) F_IMPR(l, e(n));
  }
  void Zeros(int count) {
    for (int i = 0; i < count; ++i) F_IMPR(l, Money());
  }
  void Text(const std::string& t, int width) { F_IMPR(l, t, width); }
  void Flag(bool one) { F_IMPR(l, one ? "1" : "0", 1); }
};

bool Blank(const std::string& t) { return kit::Blank(t); }

// Municipality code of La Rioja (block 16): the number kept as the second
// NIF, without leading zeros, left-aligned in 4 characters ("0000" when
// there is none; a longer number keeps its first four digits).
std::string Municipality(const Block& b) {
  const int64_t n = b.own ? LeadingNumber(kit::Trim(b.ids.M_NIF2)) : 0;
  if (n <= 0) return "0000";
  std::string t = std::to_string(n);
  t.resize(4, ' ');
  return t;
}

// Block 8: the deductions 10 to 19 applied within what the total leaves.
void CastillaLeon(Block& b) {
  Money sum9;
  for (int n = 1; n <= 9; ++n) sum9 += b.e(n);
  Money room = std::max(Money(), b.total - sum9);
  Money S, U, Q;
  for (int n = 1; n <= 19; ++n) {
    Money applied;
    if (n >= 10) {
      if (b.e(n) > room) {
        applied = room;
        room = Money();
      } else if (b.e(n) > Money()) {
        applied = b.e(n);
        room -= b.e(n);
      }
      if (n >= 12) {
        S += b.e(n);
        if (applied < b.e(n)) U += b.e(n) - applied;
      }
      if (n == 11) Q = applied < b.e(11) ? b.e(11) - applied : Money();
    }
    if (n == 16 || n == 19) b.Text(b.e(n) > Money() ? b.ids.M_NIF2 : "", 9);
    if (n == 8) kit::DateBox(b.l, b.e(8) > Money() ? kit::TextDate(kit::Slice(b.ids.M_NIF3, 1, 8))
                                                   : Date());
    if (n == 11) b.Zeros(2);
    F_IMPR(b.l, b.e(n));
    if (n == 11) F_IMPR(b.l, applied);
  }
  F_IMPR(b.l, S - U);
  F_IMPR(b.l, b.e(20));
  F_IMPR(b.l, b.total);
  F_IMPR(b.l, Money());
  F_IMPR(b.l, Q);
  F_IMPR(b.l, U);
}

// Block 17 (Comunitat Valenciana), without its total.
void Valencia(Block& b) {
  b.Amounts(1, 13);
  const bool rent = b.e(14) > Money();
  b.Text(rent ? (Blank(b.ids.M_NIF2) ? b.ids.M_NONIF : b.ids.M_NIF2) : "", 20);
  b.Amounts(14, 14);
  b.Flag(rent && Blank(b.ids.M_NIF2));
  b.Amounts(15, 22);
  b.Text(b.ids.M_NIF3.substr(0, 9), 9);
  b.Amounts(23, 23);
  b.l.Blanks(9);
  b.Zeros(1);
  b.Amounts(24, 24);
  b.Zeros(1);
  b.Amounts(25, 26);
  b.Zeros(6);
  b.Amounts(27, 27);
}

// One region's block followed by its total.
void WriteBlock(Block& b, int region) {
  switch (region) {
    case 1:
      b.Amounts(1, 9);
      b.Text(b.e(10) > Money() ? b.ids.M_NIF3 : "", 11);
      b.Amounts(10, 10);
      b.Text(b.e(11) > Money() ? b.ids.M_NIF3 : "", 11);
      b.Amounts(11, 12);
      b.Amounts(14, 15);
      break;
    case 2: b.Amounts(1, 17); break;
    case 3: b.Amounts(1, 15); break;
    case 4:
      b.Amounts(1, 10);
      b.Zeros(3);
      b.l.Blanks(20);
      b.Flag(false);
      b.Zeros(2);
      b.Amounts(11, 11);
      break;
    case 5:
      b.Amounts(1, 12);
      b.Amounts(16, 16);
      b.Text(b.e(16) > Money() ? b.ids.M_NIF3 : "", 20);
      b.Flag(b.e(16) > Money() && Blank(b.ids.M_NIF3));
      b.l.Blanks(20);
      b.Flag(false);
      b.Amounts(13, 13);
      b.Zeros(11);
      b.Amounts(14, 14);
      break;
    case 6:
      b.Amounts(1, 3);
      b.Text(b.ids.M_NIF2, 9);
      b.Amounts(9, 9);
      b.Amounts(4, 8);
      F_IMPR(b.l, b.total);
      b.Amounts(10, 10);
      return;
    case 7: b.Amounts(1, 13); break;
    case 8: CastillaLeon(b); return;
    case 9:
      b.Amounts(1, 9);
      b.Amounts(11, 11);
      break;
    case 10:
      b.Amounts(1, 10);
      b.Amounts(12, 12);
      break;
    case 11:
      b.Amounts(1, 12);
      b.Text(b.e(12) > Money() ? b.ids.M_NIF3 : "", 20);
      b.Zeros(4);
      b.Amounts(13, 13);
      break;
    case 12: b.Amounts(1, 13); break;
    case 13: b.Amounts(1, 9); break;
    case 16:
      b.Amounts(1, 3);
      F_IMPR(b.l, Municipality(b), 4);
      b.Amounts(4, 5);
      F_IMPR(b.l, "0000", 4);
      b.Zeros(2);
      b.l.Blanks(9);
      F_IMPR(b.l, "0000", 4);
      b.Amounts(6, 6);
      F_IMPR(b.l, "0000", 4);
      b.Zeros(2);
      b.l.Blanks(9);
      b.Zeros(2);
      F_IMPR(b.l, "0000", 4);
      b.Zeros(1);
      F_IMPR(b.l, "0000", 4);
      b.Zeros(2);
      b.Amounts(7, 7);
      break;
    case 17: Valencia(b); break;
    default: return;
  }
  F_IMPR(b.l, b.total);
}

// The family's own rental deduction among its regional amounts.
Money OwnRentalDeduction(const kit::Values& E, int region) {
  static constexpr int kRentalValue[] = {0, 4, 11, 5, 10, 16, 1, 12, 6, 4, 10, 6, 5, 0, 0, 0, 0, 13};
  if (region < 1 || region > 17) return Money();
  const int n = kRentalValue[region];
  return n ? E[static_cast<size_t>(n)] : Money();
}

std::vector<int> BlocksOfGroup(int tag) {
  switch (tag) {
    case 24: return {1, 2, 3};
    case 25: return {4, 5};
    case 26: return {6, 7, 8};
    case 27: return {9, 10, 11};
    case 28: return {12, 13, 16};
    default: return {17};
  }
}

// The annex boxes after block 17 and its total: the two landlords, their
// amounts, the total paid, the amounts with a right to the deduction and
// the deduction; 600 blanks; the closing tag.
void RentalAnnex(SubmissionLine& l, const RentalData& d, Money amount) {
  F_IMPR(l, d.M_NIF1, 20);
  F_IMPR(l, d.M_NONIF1, 1);
  F_IMPR(l, d.M_VAL291);
  F_IMPR(l, d.M_NIF2, 20);
  F_IMPR(l, d.M_NONIF2, 1);
  F_IMPR(l, d.M_VAL292);
  F_IMPR(l, d.M_VAL291 + d.M_VAL292);
  F_IMPR(l, d.M_VAL30);
  F_IMPR(l, amount);
  l.Blanks(kit::kReservedPage);
  l.Raw(CloseTag(kRental));
}

// Declarants for reading the "DA" items whole: one spouse with the couple's
// common items is asked for together with them, so nothing is halved.
std::string WholeDeclarants(const FormReturn& r) {
  if (!r.menudecla.empty() && r.menudecla[0] == '0' && (r.menuvis == "1" || r.menuvis == "2"))
    return "0" + r.menuvis;
  return r.menuvis;
}

}  // namespace

RegionalIds F_NIF_CA(const FormReturn& r) {
  RegionalIds ids;
  const kit::SixSlots six = kit::GatherSix(kit::Scope(r), r.menuvis, "DA");
  ids.M_NONIF = kit::Slice(six.text[1], 1, 20);
  bool nif1 = false, nif2 = false, nif3 = false;
  for (size_t k = 1; k <= 6; ++k) {
    const std::string& t = six.text[k];
    if (!nif1 && !Blank(kit::Slice(t, 21, 10))) {
      ids.M_NIF1 = kit::PaddedNif(kit::Slice(t, 21, 10));
      nif1 = true;
    }
    if (!nif2 && !Blank(kit::Slice(t, 31, 10))) {
      ids.M_NIF2 = kit::PaddedNif(kit::Slice(t, 31, 10));
      nif2 = true;
    }
    if (!nif3 && !Blank(kit::Slice(t, 41, 20))) {
      ids.M_NIF3 = kit::Slice(t, 41, 20);
      nif3 = true;
    }
  }
  return ids;
}

RentalData F_VAL_DA(const FormReturn& r) {
  RentalData d;
  const GatherScope g = kit::Scope(r);
  const std::string who = WholeDeclarants(r);
  int landlords = 0;
  for (const kit::ListedItem& it : kit::AllItems(g, who, "DA", "DA")) {
    const Money v29 = it.v[29], v30 = it.v[30];
    if (v29.is_zero() && v30.is_zero()) continue;
    if (v29 > Money() && landlords < 2) {
      const std::string& t = it.text;
      const std::string nif = kit::Slice(t, 21, 10);
      std::string text = Blank(nif) ? kit::Slice(t, 1, 20) : kit::PaddedNif(nif) + std::string(11, ' ');
      const std::string flag = Blank(nif) ? "1" : "0";
      if (landlords == 0) {
        d.M_NIF1 = text;
        d.M_NONIF1 = flag;
        d.M_VAL291 = v29;
      } else {
        d.M_NIF2 = text;
        d.M_NONIF2 = flag;
        d.M_VAL292 = v29;
      }
      ++landlords;
    }
    d.M_VAL30 += v30;
  }
  return d;
}

void F_IMP_DA(const FormReturn& r, PageState& p, int region, Money amount) {
  SubmissionLine& l = p.line;
  if (region < 17) {
    l.Blanks(kit::kReservedPage);
    l.Raw(CloseTag(PageTag(21, region)));
  }
  const RentalData d = F_VAL_DA(r);
  if (region < 17) {
    if ((d.M_VAL291 + d.M_VAL292 + d.M_VAL30 + amount).is_zero()) return;
    if (region == 2 || region == 13 || region == 16) return;
    l.Raw(OpenTag(kRental));
    l.Raw(" ");
    Block empty(l);
    WriteBlock(empty, 17);
  }
  RentalAnnex(l, d, amount);
}

void IMPRRO21(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const int region = r.s.MCOMUNIDAD;
  if (region >= 18) {
    // No regional deductions: the record of block 17 and the annex, empty.
    Block empty(l);
    WriteBlock(empty, 17);
    RentalAnnex(l, RentalData(), Money());
    return;
  }
  const GatherScope g = kit::Scope(r);
  const kit::Values E = kit::Totals(g, r.menuvis, "DA", "DA");
  const RegionalIds ids = F_NIF_CA(r);
  for (int block : BlocksOfGroup(PageTag(21, region))) {
    Block b(l);
    if (block == region) {
      b.own = true;
      b.E = E;
      b.ids = ids;
      b.total = r.Slot(kRegionalDeductions);
    }
    WriteBlock(b, block);
  }
  F_IMP_DA(r, p, region, OwnRentalDeduction(E, region));
}

}  // namespace declarix::forms
