#include "forms/page_kit.h"

#include <algorithm>
#include <cctype>

#include "calc/figures.h"

namespace declarix::forms::kit {

std::string Slice(std::string_view text, int from, int len) {
  std::string out(static_cast<size_t>(len), ' ');
  for (int i = 0; i < len; ++i) {
    const size_t at = static_cast<size_t>(from - 1 + i);
    if (at < text.size()) out[static_cast<size_t>(i)] = text[at];
  }
  return out;
}

bool Blank(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }

std::string PaddedNif(std::string_view raw) {
  std::string t = Trim(raw);
  if (!t.empty() && t.size() < 9) t.insert(0, 9 - t.size(), '0');
  return t;
}

void NifBox(SubmissionLine& l, std::string_view raw, bool include) {
  F_IMPR(l, PaddedNif(raw), 9, include);
}

Money Half(Money m) { return calc::StateHalf(m); }

void HalfAndRest(SubmissionLine& l, Money m) {
  F_IMPR(l, Half(m));
  F_IMPR(l, m - Half(m));
}

Money Positive(Money m) { return m > Money() ? m : Money(); }

Date TextDate(std::string_view text) {
  Date d;
  if (text.size() == 8 && text.find('-') != std::string_view::npos) {
    if (Date::FromDmy(text, &d)) return d;
    return Date();
  }
  if (text.size() == 8) {
    for (char c : text)
      if (!std::isdigit(static_cast<unsigned char>(c))) return Date();
    const int day = (text[0] - '0') * 10 + (text[1] - '0');
    const int month = (text[2] - '0') * 10 + (text[3] - '0');
    const int year = std::stoi(std::string(text.substr(4, 4)));
    if (Date::IsValidYmd(year, month, day)) return Date::FromYmd(year, month, day);
  }
  return Date();
}

void DateBox(SubmissionLine& l, Date d) {
  if (d.empty()) {
    F_IMPR(l, "00000000", 8);
  } else {
    F_IMPR(l, d);
  }
}

void AccountBox(SubmissionLine& l, const std::string& account) {
  if (account.empty()) {
    l.Blanks(kAccountBox);
    return;
  }
  l.Raw("ES");
  F_IMPR(l, account, kAccountWidth);
  l.Blanks(kAccountBox - 2 - kAccountWidth);
}

GatherScope Scope(const FormReturn& r) { return GatherScope{r.family, r.menudecla, r.mode, &r.s}; }

namespace {

void AddSheet(const SlotSheet& s, Values& v) {
  for (int k = 1; k <= SlotSheet::kSlots; ++k)
    for (int n = 1; n <= SlotSheet::kValues; ++n) v[static_cast<size_t>(n)] += s.Elem(k, n);
}

// False when no declarant of `declarants` (nor the couple, for a spouse)
// has an item of the section: its gatherers would find nothing.
bool Present(const GatherScope& g, std::string_view declarants, std::string_view apartado) {
  const bool common = !g.menudecla.empty() && g.menudecla[0] == '0' &&
                      declarants.find_first_of("12") != std::string_view::npos;
  for (const calc::Item& it : g.family.items) {
    if (apartado.size() == 1 ? !StartsWithCode(it.apartado, apartado) : !SameCode(it.apartado, apartado))
      continue;
    const char d = static_cast<char>('0' + it.declarant);
    if (declarants.find(d) != std::string_view::npos || (common && d == '0')) return true;
  }
  return false;
}

// The slot arrays of a sheet without items (as the gatherers clear them).
const SlotSheet& EmptySheet(const GatherScope& g) {
  static const calc::FamilyData kNoItems;
  auto make = [](const char* mode) {
    SlotSheet s;
    F_IMPRLIN(GatherScope{kNoItems, "", mode}, "1", "  ", 1, "", 1, &s);
    return s;
  };
  static const SlotSheet kCodes = make("6");
  static const SlotSheet kWords = make("2");
  return g.mode == "6" || g.mode == "7" ? kCodes : kWords;
}

}  // namespace

int CountItems(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter) {
  return Present(g, declarants, apartado) ? F_CONTAELE(g, declarants, apartado, slots, filter) : 0;
}

int CountPersons(const GatherScope& g, std::string_view declarants, std::string_view apartado,
                 int slots, std::string_view filter) {
  return Present(g, declarants, apartado) ? F_CONTADEC(g, declarants, apartado, slots, filter) : 0;
}

std::vector<ListedItem> AllItems(const GatherScope& g, std::string_view declarants,
                                 std::string_view apartado, std::string_view filter) {
  std::vector<ListedItem> out;
  if (!Present(g, declarants, apartado)) return out;
  // Up to 8 items fit one sheet of 8 slots, with nothing overflowing.
  constexpr int kMost = 8;
  SlotSheet s;
  F_IMPRLIN(g, declarants, apartado, kMost, filter, 1, &s);
  const int count = s.MLISTAELE;
  out.resize(static_cast<size_t>(count));
  for (int k = 1; k <= count; ++k) {
    ListedItem& it = out[static_cast<size_t>(k - 1)];
    const SlotSheet* from = &s;
    int slot = k;
    SlotSheet one;
    if (count > kMost) {
      one = ItemOf(g, declarants, apartado, filter, k);
      from = &one;
      slot = 1;
    }
    it.code = from->A_DECLA[static_cast<size_t>(slot)];
    it.text = from->A_TEXTO[static_cast<size_t>(slot)];
    for (int n = 1; n <= SlotSheet::kValues; ++n) it.v[static_cast<size_t>(n)] = from->Elem(slot, n);
  }
  return out;
}

Values Totals(const GatherScope& g, std::string_view declarants, std::string_view apartado,
              std::string_view filter) {
  // One slot on sheet 1: the first item in slot 1, every later one in the
  // overflow accumulator; nothing else is filled.
  Values v{};
  if (!Present(g, declarants, apartado)) return v;
  SlotSheet s;
  F_IMPRLIN(g, declarants, apartado, 1, filter, 1, &s);
  AddSheet(s, v);
  return v;
}

SlotSheet ItemOf(const GatherScope& g, std::string_view declarants, std::string_view apartado,
                 std::string_view filter, int k) {
  // One item per sheet gives the item's values in slot 1, but for the
  // sections whose summary label goes into the last slot of a sheet
  // ("OD", "DA", "J1", ...) the items after it relabel that slot. The
  // labels are therefore taken from a sheet of `n` slots on which the item
  // is not in the last one.
  if (!Present(g, declarants, apartado)) return EmptySheet(g);
  SlotSheet out;
  F_IMPRLIN(g, declarants, apartado, 1, filter, k, &out);
  if (out.MLISTAELE <= k) return out;  // nothing after it
  int n = 2;
  while (n < 8 && k % n == 0) ++n;
  SlotSheet labels;
  F_IMPRLIN(g, declarants, apartado, n, filter, (k - 1) / n + 1, &labels);
  const size_t at = static_cast<size_t>((k - 1) % n + 1);
  out.A_REGIM[1] = labels.A_REGIM[at];
  out.A_DECLA[1] = labels.A_DECLA[at];
  out.A_TEXTO[1] = labels.A_TEXTO[at];
  return out;
}

SlotSheet PersonOf(const GatherScope& g, std::string_view declarants, std::string_view apartado,
                   std::string_view filter, int sheet) {
  if (!Present(g, declarants, apartado)) return EmptySheet(g);
  SlotSheet s;
  F_IMPRDEC(g, declarants, apartado, 1, filter, sheet, &s);
  return s;
}

SixSlots GatherSix(const GatherScope& g, std::string_view declarants, std::string_view apartado) {
  SixSlots out;
  for (std::string& t : out.text) t = std::string(60, ' ');
  const std::vector<ListedItem> items = AllItems(g, declarants, apartado, apartado);
  out.count = static_cast<int>(items.size());
  for (size_t k = 1; k <= items.size(); ++k) {
    const size_t slot = std::min<size_t>(k, 6);
    for (size_t n = 1; n <= SlotSheet::kValues; ++n) out.v[slot][n] += items[k - 1].v[n];
    if (k <= 6) out.text[slot] = items[k - 1].text;
  }
  // Item 6 and later summed in slot 6 under the summary text.
  if (items.size() > 6) out.text[6] = "RESUMEN DE RESTANTES" + std::string(40, ' ');
  return out;
}

Money SixSlots::Total(int n) const {
  Money t;
  for (size_t k = 1; k <= 6; ++k) t += v[k][static_cast<size_t>(n)];
  return t;
}

Money Entry(const std::vector<Money>& a, int position) {
  return position >= 1 && position <= static_cast<int>(a.size())
             ? a[static_cast<size_t>(position - 1)]
             : Money();
}

Money EntryOfOwner(const std::vector<Money>& a, std::string_view owner, std::string_view menuvis) {
  if (owner.empty() || owner[0] < '2' || owner[0] > '9') return Money();
  std::string decls(menuvis);
  if (!decls.empty() && decls[0] == '0') decls.erase(0, 1);
  if (decls.size() <= 1) return Entry(a, 1);  // one declarant: always labelled "2"
  const size_t at = decls.find(static_cast<char>(owner[0] - 1));
  return at == std::string::npos ? Money() : Entry(a, static_cast<int>(at) + 1);
}

}  // namespace declarix::forms::kit
