/*
 * Copies LISTA18 records as whole stored bytes and serves every field from that copy, using a
 * field table built once from Lista18Structure. ListaNames holds each field's 1-based position,
 * definition and byte offset; the getters turn a name into a position, slice the bytes and convert
 * to text, date, amount or whole number on request, while SetAt writes a field back in the stored
 * format. ReadFamilyRecords first checks that the open table has exactly the schema's layout,
 * because offsets come from the schema and not from the file, then copies the family's records and
 * rejects those with unparsable number or date fields.
 */
#include "store/lista_record.h"

#include <unordered_map>

#include "base/text.h"
#include "platform/table/field_codec.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::store {

namespace {

// Looked up by string_view without making a string (every box of a page
// reads a field by name).
struct NameHash {
  using is_transparent = void;
  // With is_transparent here and std::equal_to<> in the map, find takes a string_view directly.
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

struct Names {
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> pos;  // upper-case name -> position
  int count = 0;
  std::vector<table::FieldDef> defs;
  std::vector<size_t> offsets;  // of each field in the record's bytes
  // Offsets start at 1 because byte 0 of a record is the deletion flag.
  size_t length = 1;            // the record's length (the deletion flag first)
};

const Names& ListaNames() {
  // A function-local static is initialised once, even with concurrent first callers.
  static const Names names = [] {
    Names n;
    n.defs = store::Lista18Structure();
    n.count = static_cast<int>(n.defs.size());
    for (int i = 0; i < n.count; ++i) {
      const table::FieldDef& def = n.defs[static_cast<size_t>(i)];
      // Positions are 1-based; if two definitions shared a name, emplace would keep the first.
      n.pos.emplace(def.name, i + 1);
      // Running sum: RENTANUM (width 3) at offset 1, DECLANUM at 4, CARACTER at 5; length ends as
      // 1 plus every width.
      n.offsets.push_back(n.length);
      n.length += static_cast<size_t>(def.width);
    }
    return n;
  }();
  return names;
}

int Position(std::string_view name) { return ListaRecord::Position(name); }

// The table holds LISTA18's fields of this year, each at its place: its
// records' bytes are read as they are.
bool SameLayout(const table::Table& t) {
  // Checked against the schema because At slices by schema offsets; one differing width would
  // shift every later field.
  const std::vector<table::FieldDef>& want = ListaNames().defs;
  const table::Structure& have = t.structure();
  if (have.size() != want.size()) return false;
  for (size_t i = 0; i < want.size(); ++i) {
    if (have[i].name != want[i].name || have[i].type != want[i].type ||
        have[i].width != want[i].width || have[i].decimals != want[i].decimals)
      return false;
  }
  return true;
}

// A number or date field whose text does not read as one is damage: the
// pages must not file it as zero or blank.
Status CheckFields(const table::Table& t, const ListaRecord& r) {
  const Names& names = ListaNames();
  for (int i = 0; i < names.count; ++i) {
    const table::FieldDef& def = names.defs[static_cast<size_t>(i)];
    if (def.type != 'N' && def.type != 'D') continue;
    const std::string_view text = r.At(i + 1);
    // Blank number and date fields pass; M, N and D read them as zero or an empty date.
    if (text.find_first_not_of(' ') == std::string_view::npos) continue;
    bool good = true;
    if (def.type == 'N') {
      int64_t units = 0;
      good = table::ParseNumber(text, def.decimals, &units).ok();
    } else {
      Date d;
      good = Date::FromDbf(text, &d);
    }
    // The first unreadable field ends the check, naming record and field.
    if (!good)
      return Status::Corruption(t.path() + ": registro " + std::to_string(r.recno) + ", campo " +
                                def.name + " ilegible");
  }
  return Status::OK();
}

Status ReadOne(table::Table& t, ListaRecord* r) {
  r->recno = t.RecNo();
  r->bytes = t.RecordBytes();
  return CheckFields(t, *r);
}

}  // namespace

int ListaRecord::Position(std::string_view name) {
  const Names& n = ListaNames();
  // The lookup is exact, so a name must match the schema's spelling and case; an unknown name
  // gives 0, which every getter treats as out of range.
  auto it = n.pos.find(name);
  return it == n.pos.end() ? 0 : it->second;
}

const table::FieldDef* ListaRecord::Def(int position) {
  const Names& n = ListaNames();
  if (position < 1 || position > n.count) return nullptr;
  return &n.defs[static_cast<size_t>(position - 1)];
}

std::string_view ListaRecord::At(int position) const {
  const Names& n = ListaNames();
  // A record without its full bytes, such as a default-constructed one, reads every field as "".
  if (position < 1 || position > n.count || bytes.size() < n.length) return {};
  const auto i = static_cast<size_t>(position - 1);
  return std::string_view(bytes).substr(n.offsets[i], static_cast<size_t>(n.defs[i].width));
}

std::string_view ListaRecord::S(std::string_view name) const { return At(Position(name)); }

std::string ListaRecord::T(std::string_view name) const { return Trim(S(name)); }

// An unknown name or a record without bytes gives a blank.
char ListaRecord::C(std::string_view name) const {
  const std::string_view s = S(name);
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
  // Brings the stored units from the field's decimals to two, so fields of any scale come back in
  // cents; a rejected conversion gives 0 like damaged text.
  if (!table::Rescale(units, decimals, 2, &cents).ok()) return Money();
  return Money::FromCents(cents);
}

int64_t ListaRecord::NumberAt(int position) const {
  const Names& n = ListaNames();
  if (position < 1 || position > n.count) return 0;
  const int decimals = n.defs[static_cast<size_t>(position - 1)].decimals;
  int64_t units = 0, whole = 0;
  if (!table::ParseNumber(At(position), decimals, &units).ok()) return 0;
  // Same rule as M, scaled to no decimals instead of two.
  if (!table::Rescale(units, decimals, 0, &whole).ok()) return 0;
  return whole;
}

bool ListaRecord::SetAt(int position, std::string_view text) {
  const Names& n = ListaNames();
  if (position < 1 || position > n.count) return false;
  // A record without bytes is first filled with blanks to full length, deletion flag included, so
  // a record built in memory can be set field by field.
  if (bytes.size() < n.length) bytes.resize(n.length, ' ');
  const auto i = static_cast<size_t>(position - 1);
  const table::FieldDef& def = n.defs[i];
  const auto width = static_cast<size_t>(def.width);
  // Text longer than the field keeps only its leftmost width characters, numbers included.
  std::string box(text.substr(0, width));
  if (def.type == 'N') {
    // "12" in a 3-wide N field becomes " 12"; other types are left-aligned and blank-padded.
    box.insert(0, width - box.size(), ' ');
  } else {
    box.resize(width, ' ');
  }
  bytes.replace(n.offsets[i], width, box);
  return true;
}

bool ListaRecord::Set(std::string_view name, std::string_view text) {
  return SetAt(Position(name), text);
}

int64_t ListaRecord::N(std::string_view name) const { return NumberAt(Position(name)); }

Status ReadFamilyRecords(table::WorkAreas& areas, int family, FamilyRecords* out) {
  *out = FamilyRecords();
  // With out cleared just above, an early return leaves only this family number and no records.
  out->family = family;
  table::Table* t = areas.At(store::kAreaLista);
  if (!t) return Status::InvalidArgument("LISTA18 is not open");
  if (!SameLayout(*t)) return Status::Corruption(t->path() + ": not of the current structure");
  areas.Select(store::kAreaLista);
  // The loop reads forward from where SeekFamily leaves the table.
  if (!store::SeekFamily(areas, family)) return Status::NotFound("family " + std::to_string(family));
  bool head = false;
  for (; !t->Eof(); ) {
    int64_t num = 0, decl = 0;
    Status s = t->GetNumber("RENTANUM", &num);
    if (s.ok()) s = t->GetNumber("DECLANUM", &decl);
    if (!s.ok()) return s;
    // The first record of another family ends the read, so family records must sit together from
    // there.
    if (num != family) break;
    // Only the first record with DECLANUM 0 becomes the head; later ones are skipped.
    if (decl == 0 && !head) {
      s = ReadOne(*t, &out->head);
      head = true;
    } else if (decl >= 1 && decl <= 8 && !out->declarants[static_cast<size_t>(decl)]) {
      ListaRecord r;
      s = ReadOne(*t, &r);
      out->declarants[static_cast<size_t>(decl)] = std::move(r);
    }
    // A damaged record stops the read with Corruption; copies already made stay in out.
    if (!s.ok()) return s;
    s = t->Skip(1);
    if (!s.ok()) return s;
  }
  // Declarant records without a head record still give NotFound.
  if (!head) return Status::NotFound("family " + std::to_string(family));
  return Status::OK();
}

}  // namespace declarix::store
