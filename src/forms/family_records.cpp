#include "forms/family_records.h"

#include <unordered_map>

#include "platform/table/field_codec.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::forms {

namespace {

struct Names {
  std::unordered_map<std::string, int> pos;  // upper-case name -> position
  int count = 0;
  std::vector<table::FieldDef> defs;
};

const Names& ListaNames() {
  static const Names names = [] {
    Names n;
    n.defs = store::Lista18Structure();
    n.count = static_cast<int>(n.defs.size());
    for (int i = 0; i < n.count; ++i) n.pos.emplace(n.defs[static_cast<size_t>(i)].name, i + 1);
    return n;
  }();
  return names;
}

int Position(std::string_view name) {
  const Names& n = ListaNames();
  auto it = n.pos.find(std::string(name));
  return it == n.pos.end() ? 0 : it->second;
}

const std::string& Empty() {
  static const std::string e;
  return e;
}

std::string Trim(std::string_view t) {
  size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = t.find_last_not_of(' ');
  return std::string(t.substr(b, e - b + 1));
}

// A number or date field whose text does not read as one is damage: the
// pages must not file it as zero or blank.
Status CheckField(const table::Table& t, const table::FieldDef& def, const std::string& text) {
  if (def.type != 'N' && def.type != 'D') return Status::OK();
  if (text.find_first_not_of(' ') == std::string::npos) return Status::OK();
  bool good = true;
  if (def.type == 'N') {
    int64_t units = 0;
    good = table::ParseNumber(text, def.decimals, &units).ok();
  } else {
    Date d;
    good = Date::FromDbf(text, &d);
  }
  if (good) return Status::OK();
  return Status::Corruption(t.path() + ": registro " + std::to_string(t.RecNo()) + ", campo " +
                            def.name + " ilegible");
}

Status ReadOne(table::Table& t, ListaRecord* r) {
  const Names& names = ListaNames();
  const int count = names.count;
  r->recno = t.RecNo();
  r->fields.resize(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    std::string& text = r->fields[static_cast<size_t>(i - 1)];
    Status s = t.GetString(i, &text);
    if (s.ok()) s = CheckField(t, names.defs[static_cast<size_t>(i - 1)], text);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

}  // namespace

const std::string& ListaRecord::At(int position) const {
  if (position < 1 || position > static_cast<int>(fields.size())) return Empty();
  return fields[static_cast<size_t>(position - 1)];
}

const std::string& ListaRecord::S(std::string_view name) const { return At(Position(name)); }

std::string ListaRecord::T(std::string_view name) const { return Trim(S(name)); }

char ListaRecord::C(std::string_view name) const {
  const std::string& s = S(name);
  return s.empty() ? ' ' : s[0];
}

Date ListaRecord::DateAt(int position) const {
  Date d;
  if (!Date::FromDbf(At(position), &d)) return Date();
  return d;
}

Date ListaRecord::D(std::string_view name) const { return DateAt(Position(name)); }

Money ListaRecord::M(std::string_view name) const {
  const int pos = Position(name);
  if (pos == 0) return Money();
  int64_t units = 0, cents = 0;
  const int decimals = ListaNames().defs[static_cast<size_t>(pos - 1)].decimals;
  if (!table::ParseNumber(At(pos), decimals, &units).ok()) return Money();
  if (!table::Rescale(units, decimals, 2, &cents).ok()) return Money();
  return Money::FromCents(cents);
}

int64_t ListaRecord::NumberAt(int position) const {
  if (position < 1 || position > static_cast<int>(fields.size())) return 0;
  const int decimals = ListaNames().defs[static_cast<size_t>(position - 1)].decimals;
  int64_t units = 0, whole = 0;
  if (!table::ParseNumber(At(position), decimals, &units).ok()) return 0;
  if (!table::Rescale(units, decimals, 0, &whole).ok()) return 0;
  return whole;
}

bool ListaRecord::Set(std::string_view name, std::string text) {
  const int pos = Position(name);
  if (pos == 0) return false;
  if (fields.size() < static_cast<size_t>(ListaNames().count))
    fields.resize(static_cast<size_t>(ListaNames().count));
  fields[static_cast<size_t>(pos - 1)] = std::move(text);
  return true;
}

int64_t ListaRecord::N(std::string_view name) const { return NumberAt(Position(name)); }

Status ReadFamilyRecords(table::WorkAreas& areas, int family, FamilyRecords* out) {
  *out = FamilyRecords();
  out->family = family;
  table::Table* t = areas.At(store::kAreaLista);
  if (!t) return Status::InvalidArgument("LISTA18 is not open");
  if (t->FieldCount() != ListaNames().count)
    return Status::Corruption(t->path() + ": not of the current structure");
  areas.Select(store::kAreaLista);
  if (!store::SeekFamily(areas, family)) return Status::NotFound("family " + std::to_string(family));
  bool head = false;
  for (; !t->Eof(); ) {
    int64_t num = 0, decl = 0;
    Status s = t->GetNumber("RENTANUM", &num);
    if (s.ok()) s = t->GetNumber("DECLANUM", &decl);
    if (!s.ok()) return s;
    if (num != family) break;
    if (decl == 0 && !head) {
      s = ReadOne(*t, &out->head);
      head = true;
    } else if (decl >= 1 && decl <= 8 && !out->declarants[static_cast<size_t>(decl)]) {
      ListaRecord r;
      s = ReadOne(*t, &r);
      out->declarants[static_cast<size_t>(decl)] = std::move(r);
    }
    if (!s.ok()) return s;
    s = t->Skip(1);
    if (!s.ok()) return s;
  }
  if (!head) return Status::NotFound("family " + std::to_string(family));
  return Status::OK();
}

int64_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v > 99999999999999LL) break;
    v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

}  // namespace declarix::forms
