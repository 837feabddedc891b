/*
 * Cuts element text pieces out of the 70-character TEXTO and packs them back per section, maps
 * wealth class codes both ways through one table, and reads, totals and searches RENTA18 item
 * records. SumGroup and FindElement walk the table forward from its current or given record and
 * stop at the first key outside the group prefix, so the caller positions the table first;
 * FirstOfGroup gives that starting record. FindExport scans an export table from its top and cuts
 * its three amount fields into 13-character slices. NormaliseImportText then reshapes the imported
 * text for the section.
 */
#include "store/items.h"

#include <algorithm>

#include "store/schema.h"

namespace declarix::store {

namespace {

std::string Fit(std::string s, size_t width) {
  // resize both pads with blanks and cuts: "AB" to width 3 gives "AB ", "ABCD" to width 2 gives
  // "AB".
  s.resize(width, ' ');
  return s;
}

// An empty view counts as blank, since find_first_not_of returns npos when there is nothing to
// find.
bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Letter typed -> code stored, for the classes whose code differs.
struct ClassCode {
  const char* letter;
  const char* stored;
};
// Letters are distinct among letters and stored codes among stored codes, so F_ADAPPA and F_DEVUPA
// undo each other for listed values; unlisted values map to themselves both ways.
constexpr ClassCode kClassCodes[] = {
    {"D ", "C3"}, {"E ", "D "}, {"F1", "E1"}, {"F2", "E2"}, {"G1", "F1"}, {"G2", "F2"},
    {"G3", "F3"}, {"G4", "F4"}, {"H1", "F6"}, {"H2", "F5"}, {"I ", "G "}, {"J ", "H "},
    {"K ", "I "}, {"L ", "J "}, {"M ", "K "}, {"N ", "L "}, {"O ", "M "}, {"P ", "N "},
    {"Q ", "O "},
};

// A number as the element keeps it: units of 10^-2.
Status GetMoney(const table::Table& t, table::FieldRef f, Money* out) {
  int64_t cents = 0;
  Status s = t.GetNumberScaled(f, 2, &cents);
  *out = s.ok() ? Money::FromCents(cents) : Money();
  return s;
}

// The numeric value of a text as the program's VAL() reads it: leading
// blanks, an optional sign, digits; anything after them is ignored. False
// when no digit comes first.
bool LeadingNumber(std::string_view s, int64_t* out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  // The assignment records the sign and steps past it in one move.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  int64_t v = 0;
  size_t digits = 0;
  // At most 15 digits are read, which keeps v well inside int64_t; later digits are ignored like
  // any trailing text. Example: "  12" gives 12, "-3A" gives -3, " +" gives false.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 15; ++i, ++digits)
    v = v * 10 + (s[i] - '0');
  if (digits == 0) return false;
  *out = neg ? -v : v;
  return true;
}

}  // namespace

// ---- Text pieces ----------------------------------------------------------------

std::vector<std::string> SplitText(std::string_view texto, std::span<const TextPiece> layout) {
  int count = 0;
  // The result is sized by the highest piece number, not by the layout's length: a layout holding
  // only piece 3 yields three entries, the first two "".
  for (const auto& p : layout) count = std::max(count, p.number);
  std::vector<std::string> pieces(static_cast<size_t>(count));
  for (const auto& p : layout) {
    // Entries with a number or position below 1 or a negative width are passed over instead of
    // indexing out of range.
    if (p.number < 1 || p.pos < 1 || p.width < 0) continue;
    const size_t from = static_cast<size_t>(p.pos - 1);
    // A piece starting past the end of texto comes out all blanks; one running past the end is cut
    // by substr and padded by Fit. Example: position 28, width 6 on a 30-character text gives
    // positions 28-30 plus three blanks.
    std::string part = from < texto.size() ? std::string(texto.substr(from, p.width)) : "";
    pieces[p.number - 1] = Fit(std::move(part), static_cast<size_t>(p.width));
  }
  return pieces;
}

std::string JoinText(std::string_view apartado, std::vector<std::string> pieces) {
  // Piece numbers beyond the vector read as empty, so a list shorter than a section's recipe still
  // joins without going out of range.
  auto piece = [&pieces](size_t n) -> const std::string& {
    static const std::string kNone;
    return n >= 1 && n <= pieces.size() ? pieces[n - 1] : kNone;
  };
  std::string text;
  if (apartado == "B ") {
    // pieces is taken by value, so blanking piece 3 changes only this copy.
    if (pieces.size() >= 3 && Blank(pieces[0])) pieces[2] = "  ";
    text = piece(3) + piece(1) + piece(2) + "  " + piece(5) + piece(4);
  } else if (apartado == "D5") {
    text = piece(1) + piece(14) + piece(12) + piece(13);
    // With 14 pieces this appends pieces 2 to 11 after 1, 14, 12 and 13.
    for (size_t i = 2; i + 3 <= pieces.size(); ++i) text += piece(i);
  } else if (apartado == "D1" || apartado == "D2") {
    for (size_t i : {1, 2, 3, 6, 5, 4, 7}) text += piece(i);
  } else {
    for (const auto& p : pieces) text += p;
  }
  return Fit(std::move(text), kTextoWidth);
}

std::string LeftAlign(std::string_view text, size_t width) {
  // For an all-blank text b is npos and e goes unused; otherwise the slice runs from the first to
  // the last nonblank. Example: "  ab " at width 4 gives "ab  ".
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  std::string t = b == std::string_view::npos ? "" : std::string(text.substr(b, e - b + 1));
  return Fit(std::move(t), width);
}

// ---- Wealth class codes -----------------------------------------------------------

std::string F_ADAPPA(std::string_view code) {
  // Fitting to two characters first lets "D" match the table's "D "; longer input is cut to its
  // first two characters.
  std::string c = Fit(std::string(code), 2);
  for (const auto& k : kClassCodes)
    if (c == k.letter) return k.stored;
  return c;
}

std::string F_DEVUPA(std::string_view code) {
  std::string c = Fit(std::string(code), 2);
  for (const auto& k : kClassCodes)
    if (c == k.stored) return k.letter;
  return c;
}

// ---- Item records ---------------------------------------------------------------

Status ReadItem(const table::Table& t, int base, int n, ItemRecord* out) {
  Status first;
  // Only the first failure is kept, but reading goes on, so every readable field is filled even
  // when an error is returned.
  auto keep = [&first](Status s) {
    if (!s.ok() && first.ok()) first = s;
  };
  int64_t elemento = 0;
  keep(t.GetNumber("ELEMENTO", &elemento));
  out->elemento = static_cast<int>(elemento);
  keep(t.GetString("CLAVE", &out->clave));
  keep(t.GetString("TEXTO", &out->texto));
  // Padding after the reads gives clave and texto their fixed widths whatever the table returned.
  out->clave = Fit(out->clave, 2);
  out->texto = Fit(out->texto, kTextoWidth);
  keep(GetMoney(t, "VALOR", &out->valor));
  keep(GetMoney(t, "VALORANT", &out->valorant));
  out->values.assign(static_cast<size_t>(n), Money());
  // Amount i is field base+i and lands in values[i-1]: with base 10 and n 3, fields 11, 12 and 13.
  for (int i = 1; i <= n; ++i) keep(GetMoney(t, base + i, &out->values[i - 1]));
  return first;
}

Status SumGroup(table::Table& t, std::string_view prefix, int base, int n, GroupTotals* out) {
  // Reset first, so a pass that ends at once (Eof or a foreign key) reports zero sums, highest 0
  // and count 0.
  out->sums.assign(static_cast<size_t>(n), Money());
  out->highest = 0;
  out->count = 0;
  Status damaged;
  while (!t.Eof()) {
    std::string key = t.CurrentKey();
    // A key shorter than the prefix compares unequal too; the table is left on the first record
    // past the group.
    if (key.compare(0, prefix.size(), prefix) != 0) break;
    for (int i = 1; i <= n; ++i) {
      Money v;
      Status s = GetMoney(t, base + i, &v);
      if (!s.ok() && damaged.ok()) damaged = s;
      out->sums[i - 1] += v;
    }
    int64_t e = 0;
    Status s = t.GetNumber("ELEMENTO", &e);
    if (!s.ok() && damaged.ok()) damaged = s;
    out->highest = std::max(out->highest, static_cast<int>(e));
    ++out->count;
    s = t.Skip(1);
    // A failed move ends the pass at once with partial totals, unlike a damaged field, which only
    // marks the result.
    if (!s.ok()) return s;
  }
  return damaged;
}

bool FindElement(table::Table& t, uint32_t first, std::string_view prefix, int number) {
  // 0 is what FirstOfGroup returns for an empty group.
  if (first == 0 || !t.GoTo(first).ok()) return false;
  while (!t.Eof()) {
    if (t.CurrentKey().compare(0, prefix.size(), prefix) != 0) return false;
    int64_t e = 0;
    // A record whose ELEMENTO does not read is passed over, never taken as the match.
    if (t.GetNumber("ELEMENTO", &e).ok() && e == number) return true;
    if (!t.Skip(1).ok()) return false;
  }
  return false;
}

uint32_t FirstOfGroup(table::Table& t, std::string_view prefix) {
  // Seek's status alone does not say a key with the prefix exists; Found does.
  if (!t.Seek(prefix).ok() || !t.Found()) return 0;
  return t.RecNo();
}

std::string PatimpresAfterSave(std::string_view patimpres, std::string_view clave) {
  // Example: "0A" with a blank clave stays "0A"; with clave "C3" it becomes "  ", as does every
  // value not starting with '0', the empty one included.
  if (!patimpres.empty() && patimpres[0] == '0')
    return Blank(clave) ? Fit(std::string(patimpres), 2) : "  ";
  return "  ";
}

// ---- Activity exports -------------------------------------------------------------

std::string ExportTableFor(std::string_view apartado) {
  if (apartado == "D1") return "EMPDN18.DBF";
  if (apartado == "D2") return "EMPDS18.DBF";
  if (apartado == "D4") return "EMPEM18.DBF";
  if (apartado == "D5") return "AGREM18.DBF";
  return "";
}

Status FindExport(table::Table& t, int number, ExportRecord* out) {
  // Each call starts from the top, so where the cursor was before does not matter.
  Status s = t.GoTop();
  if (!s.ok()) return s;
  // The status of each Skip is checked at the top of the next turn.
  for (; !t.Eof(); s = t.Skip(1)) {
    if (!s.ok()) return s;
    std::string numero;
    if (!t.GetString("NUMERO", &numero).ok()) continue;
    int64_t v = 0;
    // Matching by numeric value makes "  12" and "12" both equal 12; the first matching record
    // wins.
    if (!LeadingNumber(numero, &v) || v != number) continue;
    ExportRecord r;
    s = t.GetString("TEXTO", &r.texto);
    if (!s.ok()) return s;
    // Amounts 1-10, 11-20 and 21-33 from the three amount fields.
    const struct {
      const char* field;
      int first, count;
    } parts[] = {{"VALOR1", 0, 10}, {"VALOR2", 10, 10}, {"VALOR3", 20, 13}};
    for (const auto& p : parts) {
      std::string text;
      s = t.GetString(p.field, &text);
      if (!s.ok()) return s;
      // Padding to count slices keeps every substr in range when the stored text is shorter;
      // VALOR3 holds 13 slices of 13, 169 characters.
      text.resize(static_cast<size_t>(p.count * kExportAmountWidth), ' ');
      for (int k = 0; k < p.count; ++k) {
        std::string_view slice =
            std::string_view(text).substr(static_cast<size_t>(k * kExportAmountWidth),
                                          kExportAmountWidth);
        Money m;
        if (!Money::Parse(slice, &m))
          return Status::Corruption(t.path() + ": export " + std::to_string(number) + ", " +
                                    p.field + " amount " + std::to_string(p.first + k + 1) +
                                    " is not a number");
        r.amounts[static_cast<size_t>(p.first + k)] = m;
      }
    }
    *out = std::move(r);
    // r reaches out only after all 33 slices parsed, so on Corruption *out keeps what it held.
    return Status::OK();
  }
  return Status::NotFound("export " + std::to_string(number));
}

std::string NormaliseImportText(std::string_view apartado, std::string_view texto) {
  // The ten blanks and the resize guarantee at least 70 characters, so positions up to 37 used
  // below exist.
  std::string text = std::string(texto) + std::string(10, ' ');
  if (text.size() < kTextoWidth) text.resize(kTextoWidth, ' ');
  if (apartado == "D1" || apartado == "D2" || apartado == "D4") {
    text.replace(27, 6, LeftAlign(text.substr(27, 6), 6));
    // Example: "85122" at 28-32 leaves position 31 as '2', so the text becomes positions 1-30
    // ("...851"), ".", "22", then position 37 onward moved up to 34: "851.22" at 28-33.
    if (text[30] != '.') text = text.substr(0, 30) + "." + text.substr(30, 2) + text.substr(36);
  } else if (apartado == "D5") {
    // Position 19 ends up blank whatever it held.
    if (text[18] != ' ') text[18] = ' ';
  }
  return text;
}

}  // namespace declarix::store
