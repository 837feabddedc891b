#include "forms/page_kit.h"

#include <cctype>

namespace declarix::forms::kit {

std::string Trim(std::string_view t) {
  const size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = t.find_last_not_of(' ');
  return std::string(t.substr(b, e - b + 1));
}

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

void NifBox(SubmissionLine& l, std::string_view raw) { F_IMPR(l, PaddedNif(raw), 9); }

Money Half(Money m) { return MulRate(m, 1, 2); }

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

}  // namespace

Values Totals(const GatherScope& g, std::string_view declarants, std::string_view apartado,
              std::string_view filter) {
  // One slot on sheet 1: the first item in slot 1, every later one in the
  // overflow accumulator; nothing else is filled.
  SlotSheet s;
  F_IMPRLIN(g, declarants, apartado, 1, filter, 1, &s);
  Values v{};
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
  SlotSheet s;
  F_IMPRDEC(g, declarants, apartado, 1, filter, sheet, &s);
  return s;
}

SixSlots GatherSix(const GatherScope& g, std::string_view declarants, std::string_view apartado) {
  SixSlots out;
  for (std::string& t : out.text) t = std::string(60, ' ');
  const Values total = Totals(g, declarants, apartado, apartado);
  Values listed{};
  for (int k = 1; k <= 6; ++k) {
    const SlotSheet s = ItemOf(g, declarants, apartado, apartado, k);
    out.count = s.MLISTAELE;
    if (s.MLISTAELE < k) break;
    const size_t i = static_cast<size_t>(k);
    if (k < 6) {
      out.text[i] = s.A_TEXTO[1];
      for (size_t n = 1; n <= SlotSheet::kValues; ++n) {
        out.v[i][n] = s.Elem(1, static_cast<int>(n));
        listed[n] += out.v[i][n];
      }
      continue;
    }
    // Item 6, or the sum of items 6 and later under the summary text.
    out.text[i] = s.MLISTAELE == 6 ? s.A_TEXTO[1] : "RESUMEN DE RESTANTES" + std::string(40, ' ');
    for (size_t n = 1; n <= SlotSheet::kValues; ++n) out.v[i][n] = total[n] - listed[n];
  }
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
