#include "calc/items.h"

#include <cstdint>

#include "calc/acumula.h"
#include "platform/os/file.h"
#include "platform/table/field_codec.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::calc {

using table::Table;
using table::WorkAreas;

namespace {

// Field positions of RENTA18 read by position.
constexpr int kRentaDeclanum = 2;
constexpr int kRentaApartado = 3;
constexpr int kRentaClave = 5;
constexpr int kRentaTexto = 6;
constexpr int kRentaValor = 7;

namespace lista = store::lista;

Status Text(const Table& t, table::FieldRef f, std::string* out) { return t.GetString(f, out); }

Status Char(const Table& t, table::FieldRef f, char* out) {
  std::string s;
  Status st = t.GetString(f, &s);
  if (!st.ok()) return st;
  *out = s.empty() ? ' ' : s[0];
  return Status::OK();
}

// A disability code as the cover keeps it: anything but " 1234" is blank.
char DisabilityCode(char c) { return (c == '1' || c == '2' || c == '3' || c == '4') ? c : ' '; }

// An amount of a field with decimals whose digits fill the whole width,
// leaving no room for the point, was not written by the program: it
// overflowed its field (typed by hand). It is refused like the "*" fill,
// which also keeps every sum of amounts far from the limits of the cents.
// The largest number of units the field holds with room for its point
// (INT64_MAX for a field without that rule).
int64_t WidestAmount(const table::FieldDef& fd) {
  if (fd.decimals == 0 || fd.width < 2 || fd.width > 19) return INT64_MAX;
  return table::Pow10(fd.width - 1) - 1;
}

Status CheckWidth(const Table& t, table::FieldRef f, int64_t units) {
  const int pos = f.position() > 0 ? f.position() : t.FieldPos(f.name());
  if (pos < 1 || pos > t.FieldCount()) return Status::OK();
  const table::FieldDef& fd = t.structure()[static_cast<size_t>(pos - 1)];
  const int64_t limit = WidestAmount(fd);
  if (units > limit || units < -limit) {
    return Status::Corruption(t.path() + ": record " + std::to_string(t.RecNo()) + " field " +
                              fd.name + ": amount wider than the field");
  }
  return Status::OK();
}

Status Amount(const Table& t, table::FieldRef f, Money* out) {
  const int pos = f.position() > 0 ? f.position() : t.FieldPos(f.name());
  if (pos < 1 || pos > t.FieldCount()) return t.GetNumber(f, nullptr);  // says which field
  int64_t units = 0, cents = 0;
  Status st = t.GetNumber(pos, &units);
  if (st.ok()) st = CheckWidth(t, pos, units);
  if (st.ok())
    st = table::Rescale(units, t.structure()[static_cast<size_t>(pos - 1)].decimals, 2, &cents);
  if (!st.ok()) return st;
  *out = Money::FromCents(cents);
  return Status::OK();
}

Status Whole(const Table& t, table::FieldRef f, int* out) {
  int64_t v = 0;
  Status st = t.GetNumberScaled(f, 0, &v);
  if (!st.ok()) return st;
  // The fields read this way are 1 to 3 digits wide.
  *out = static_cast<int>(v);
  return Status::OK();
}

Status DateField(const Table& t, table::FieldRef f, Date* out) {
  std::string text;
  Status st = t.GetDate(f, &text);
  if (!st.ok()) return st;
  if (text.empty()) {
    *out = Date();
    return Status::OK();
  }
  if (!Date::FromDbf(text, out)) {
    return Status::Corruption(t.path() + ": record " + std::to_string(t.RecNo()) + ": bad date \"" +
                              text + "\"");
  }
  return Status::OK();
}

// Where a person's fields are read: the table's current record, or a
// record already read (store::ListaRecord). Both refuse a number or a date
// that does not read and an amount wider than its field.
struct TableFields {
  const Table& t;
  uint32_t RecNo() const { return t.RecNo(); }
  Status Text(table::FieldRef f, std::string* out) const { return declarix::calc::Text(t, f, out); }
  Status Char(table::FieldRef f, char* out) const { return declarix::calc::Char(t, f, out); }
  Status Whole(table::FieldRef f, int* out) const { return declarix::calc::Whole(t, f, out); }
  Status DateOf(table::FieldRef f, Date* out) const { return DateField(t, f, out); }
  Status Amount(table::FieldRef f, Money* out) const { return declarix::calc::Amount(t, f, out); }
};

struct RecordFields {
  const store::ListaRecord& r;
  uint32_t RecNo() const { return r.recno; }
  Status Field(table::FieldRef f, const table::FieldDef** def, std::string_view* text) const {
    const int pos = f.position() > 0 ? f.position() : store::ListaRecord::Position(f.name());
    *def = store::ListaRecord::Def(pos);
    if (!*def) return Status::InvalidArgument("LISTA18: no field " + std::string(f.name()));
    *text = r.At(pos);
    return Status::OK();
  }
  Status Damaged(const table::FieldDef& def, const char* what) const {
    return Status::Corruption("LISTA18: record " + std::to_string(r.recno) + " field " + def.name +
                              ": " + what);
  }
  Status Text(table::FieldRef f, std::string* out) const {
    const table::FieldDef* def = nullptr;
    std::string_view text;
    Status st = Field(f, &def, &text);
    if (st.ok()) out->assign(text);
    return st;
  }
  Status Char(table::FieldRef f, char* out) const {
    const table::FieldDef* def = nullptr;
    std::string_view text;
    Status st = Field(f, &def, &text);
    if (st.ok()) *out = text.empty() ? ' ' : text[0];
    return st;
  }
  Status Number(table::FieldRef f, int scale, int64_t* out, const table::FieldDef** def) const {
    std::string_view text;
    Status st = Field(f, def, &text);
    if (!st.ok()) return st;
    int64_t units = 0;
    if ((*def)->type != 'N' || !table::ParseNumber(text, (*def)->decimals, &units).ok())
      return Damaged(**def, "bad number");
    const int64_t limit = WidestAmount(**def);
    if (units > limit || units < -limit) return Damaged(**def, "amount wider than the field");
    return table::Rescale(units, (*def)->decimals, scale, out);
  }
  Status Whole(table::FieldRef f, int* out) const {
    const table::FieldDef* def = nullptr;
    int64_t v = 0;
    Status st = Number(f, 0, &v, &def);
    if (st.ok()) *out = static_cast<int>(v);
    return st;
  }
  Status Amount(table::FieldRef f, Money* out) const {
    const table::FieldDef* def = nullptr;
    int64_t cents = 0;
    Status st = Number(f, 2, &cents, &def);
    if (st.ok()) *out = Money::FromCents(cents);
    return st;
  }
  Status DateOf(table::FieldRef f, Date* out) const {
    const table::FieldDef* def = nullptr;
    std::string_view text;
    Status st = Field(f, &def, &text);
    if (!st.ok()) return st;
    *out = Date();
    if (text.find_first_not_of(' ') == std::string_view::npos) return Status::OK();
    if (!Date::FromDbf(text, out)) return Damaged(*def, "bad date");
    return Status::OK();
  }
};

template <class Fields>
Status ReadPerson(const Fields& t, PersonRecord* p) {
  Status st;
  auto ok = [&](Status s) {
    if (st.ok() && !s.ok()) st = s;
  };
  p->recno = t.RecNo();
  ok(t.Whole("DECLANUM", &p->declarant));
  ok(t.Whole("COMUNIDAD", &p->region));
  ok(t.DateOf("PERIODO", &p->period));
  ok(t.Char(store::field::kEledeclar, &p->eledeclar));
  ok(t.Char("OBLDEC", &p->obldec));
  ok(t.Char("DECLADIS", &p->disability));
  ok(t.Char("DECLAEXT", &p->nonresident));
  ok(t.Char("CONYUCLA", &p->spouse));
  ok(t.Char("CONYUDIS", &p->spouse_disability));
  ok(t.DateOf(lista::OwnPersonField(lista::Person::kNac), &p->birth));
  ok(t.DateOf(lista::PartnerPersonField(lista::Person::kNac), &p->spouse_birth));
  p->disability = DisabilityCode(p->disability);
  p->spouse_disability = DisabilityCode(p->spouse_disability);

  for (int n = 1; n <= lista::kChildren; ++n) {
    ChildData& c = p->children[n - 1];
    ok(t.Char(lista::ChildLineField(n, lista::ChildLine::kCla), &c.cla));
    ok(t.Char(lista::ChildLineField(n, lista::ChildLine::kRel), &c.relation));
    ok(t.Char(lista::ChildLineField(n, lista::ChildLine::kDis), &c.disability));
    ok(t.Char(lista::ChildLineField(n, lista::ChildLine::kCon), &c.cohabitation));
    ok(t.DateOf(lista::ChildPersonField(n, lista::Person::kNac), &c.birth));
    ok(t.DateOf(lista::ChildPersonField(n, lista::ChildPerson::kAdo), &c.adoption));
    ok(t.DateOf(lista::ChildPersonField(n, lista::ChildPerson::kFal), &c.death));
    c.disability = DisabilityCode(c.disability);
    if (c.cla != '+' && c.cla != '-') c.cla = ' ';
  }
  for (int n = 1; n <= lista::kDependants; ++n) {
    MemberData& m = p->members[n - 1];
    std::string dni;
    ok(t.Text(lista::DependantLineField(n, lista::DependantLine::kDni), &dni));
    m.present = dni.find_first_not_of(' ') != std::string::npos;
    ok(t.Char(lista::DependantLineField(n, lista::DependantLine::kRel), &m.relation));
    ok(t.Char(lista::DependantLineField(n, lista::DependantLine::kDis), &m.disability));
    ok(t.Char(lista::DependantLineField(n, lista::DependantLine::kCon), &m.cohabitation));
    ok(t.Whole(lista::DependantLineField(n, lista::DependantLine::kNum), &m.others));
    ok(t.DateOf(lista::DependantPersonField(n, lista::DependantPerson::kNac), &m.birth));
    ok(t.DateOf(lista::DependantPersonField(n, lista::DependantPerson::kAdo), &m.adoption));
    ok(t.DateOf(lista::DependantPersonField(n, lista::DependantPerson::kFal), &m.death));
    m.disability = DisabilityCode(m.disability);
    if (m.others < 0 || m.others > 9) m.others = 0;
  }

  struct Named {
    const char* name;
    Money PersonRecord::*field;
  };
  static constexpr Named kResults[] = {
      {"BASEGEN", &PersonRecord::basegen},     {"BASEESP", &PersonRecord::baseesp},
      {"REDULIM", &PersonRecord::redulim},     {"REDULIQ", &PersonRecord::reduliq},
      {"RETENCION", &PersonRecord::retencion}, {"ANUHIJOS", &PersonRecord::anuhijos},
      {"BIENEXTR", &PersonRecord::bienextr},   {"CUOTAEXT", &PersonRecord::cuotaext},
      {"BASEEXT", &PersonRecord::baseext},     {"BASECEU", &PersonRecord::baseceu},
      {"BASENO", &PersonRecord::baseno},       {"BIENCAT", &PersonRecord::biencat},
      {"BIENVAL", &PersonRecord::bienval},     {"PATGENER", &PersonRecord::patgener},
      {"PATDIVIR", &PersonRecord::patdivir},   {"PATCUOTR", &PersonRecord::patcuotr},
      {"BASAHORRO", &PersonRecord::basahorro}, {"CUOAHORRO", &PersonRecord::cuoahorro},
      {"BASEPAT", &PersonRecord::basepat},     {"CUOTAPAT", &PersonRecord::cuotapat},
  };
  for (const Named& r : kResults) ok(t.Amount(r.name, &(p->*r.field)));
  return st;
}

Status CheckListaLayout(const Table& t) { return lista::CheckLayout(t); }

Status CheckRentaLayout(const Table& t) {
  if (t.FieldCount() < store::kRentaValorBase + Item::kValues ||
      t.FieldPos("VALOR1") != store::kRentaValorBase + 1 ||
      t.FieldPos("APARTADO") != kRentaApartado || t.FieldPos("TEXTO") != kRentaTexto) {
    return Status::Corruption(t.path() + ": not of the structure of this year");
  }
  return Status::OK();
}

// The largest number of units each VALORn holds with room for its point.
std::array<int64_t, Item::kValues> ValueLimits(const Table& t) {
  std::array<int64_t, Item::kValues> limits{};
  for (int n = 1; n <= Item::kValues; ++n) {
    if (store::kRentaValorBase + n > t.FieldCount()) {
      limits[n - 1] = INT64_MAX;
      continue;
    }
    limits[n - 1] =
        WidestAmount(t.structure()[static_cast<size_t>(store::kRentaValorBase + n - 1)]);
  }
  return limits;
}

Status ReadItem(const Table& t, const std::array<int64_t, Item::kValues>& limits, ItemValues which,
                Item* it) {
  Status st;
  auto ok = [&](Status s) {
    if (st.ok() && !s.ok()) st = s;
  };
  it->recno = t.RecNo();
  ok(Whole(t, kRentaDeclanum, &it->declarant));
  ok(Text(t, kRentaApartado, &it->apartado));
  ok(Text(t, kRentaClave, &it->clave));
  ok(Text(t, kRentaTexto, &it->texto));
  ok(Amount(t, kRentaValor, &it->valor));
  const int count = which == ItemValues::kAll ? Item::kValues : ValuesRead(it->apartado);
  if (!st.ok()) return st;
  std::array<int64_t, Item::kValues> cents{};  // VALORn are N 14,2: cents
  st = t.GetNumbers(store::kRentaValorBase + 1, count, cents.data());
  for (int n = 1; n <= count && st.ok(); ++n) {
    const int64_t c = cents[static_cast<size_t>(n - 1)];
    if (c > limits[n - 1] || c < -limits[n - 1]) st = CheckWidth(t, store::kRentaValorBase + n, c);
    it->v[n - 1] = Money::FromCents(c);
  }
  return st;
}

Table* Area(WorkAreas& areas, int area, const char* what, Status* st) {
  Table* t = areas.At(area);
  if (t == nullptr) *st = Status::InvalidArgument(std::string(what) + " is not open");
  return t;
}

}  // namespace

Date Item::DaysDate(int n) const {
  return Date::FromDaysAfter2018(static_cast<int32_t>(V(n).cents() / 100));
}

std::string FamilyData::MenuDecla() const {
  std::string keys = head.spouse == '+' ? "012" : "1";
  for (int n = 0; n < 6; ++n) {
    if (head.children[n].cla == '+') keys += static_cast<char>('3' + n);
  }
  return keys;
}

std::vector<const Item*> FamilyData::ItemsOf(int declarant) const {
  std::vector<const Item*> out;
  for (const Item& it : items) {
    if (it.declarant == declarant) out.push_back(&it);
  }
  return out;
}

Status OpenTablesForReading(const std::string& data_dir, WorkAreas& areas) {
  Status st = areas.Use(store::kAreaRenta, os::JoinPath(data_dir, store::kRenta18), "RENTA18",
                        table::OpenMode::kShared);
  if (st.ok()) {
    Table* t = areas.At(store::kAreaRenta);
    st = CheckRentaLayout(*t);
    // An index file that is missing (a directory the program never opened)
    // or damaged is built from its key, as the start-up does.
    std::vector<table::IndexFile> index_files;
    for (const auto& def : store::RentaIndexes())
      index_files.push_back({os::JoinPath(data_dir, def.file), def.expression});
    if (st.ok()) st = t->OpenIndexes(index_files);
    if (st.ok()) st = t->SetOrder(store::kOrderFamilyDeclSection);
  }
  if (st.ok()) {
    st = areas.Use(store::kAreaLista, os::JoinPath(data_dir, store::kLista18), "LISTA18",
                   table::OpenMode::kShared);
  }
  if (st.ok()) {
    Table* t = areas.At(store::kAreaLista);
    st = CheckListaLayout(*t);
    const store::IndexDef def = store::ListaIndex();
    if (st.ok()) st = t->OpenIndexes({{os::JoinPath(data_dir, def.file), def.expression}});
  }
  if (!st.ok()) {
    IgnoreInCleanup(areas.Close(store::kAreaRenta));
    IgnoreInCleanup(areas.Close(store::kAreaLista));
    return st;
  }
  areas.Select(store::kAreaLista);
  return Status::OK();
}

Status ReadFamilyRecords(WorkAreas& areas, int family, FamilyData* out) {
  Status st;
  Table* t = Area(areas, store::kAreaLista, "LISTA18", &st);
  if (!t) return st;
  out->family = family;
  out->head = PersonRecord();
  out->declarants.fill(std::nullopt);
  // Absent only when the table agrees (a damaged index is rebuilt).
  bool exists = false;
  st = store::FindFamily(areas, family, &exists);
  if (!st.ok()) return st;
  bool head = false;
  while (!t->Eof()) {
    int64_t num = 0, decl = 0;
    st = t->GetNumber("RENTANUM", &num);
    if (!st.ok()) return st;
    if (num != family) break;
    st = t->GetNumber("DECLANUM", &decl);
    if (!st.ok()) return st;
    if (decl == 0 && !head) {
      st = ReadPerson(TableFields{*t}, &out->head);
      head = true;
    } else if (decl >= 1 && decl <= 8 && !out->declarants[decl]) {
      PersonRecord p;
      st = ReadPerson(TableFields{*t}, &p);
      out->declarants[decl] = std::move(p);
    }
    if (!st.ok()) return st;
    st = t->Skip(1);
    if (!st.ok()) return st;
  }
  if (!head) return Status::NotFound("family " + std::to_string(family));
  return Status::OK();
}

Status FamilyFromRecords(const store::FamilyRecords& records, FamilyData* out) {
  out->family = records.family;
  out->head = PersonRecord();
  out->declarants.fill(std::nullopt);
  Status st = ReadPerson(RecordFields{records.head}, &out->head);
  for (int d = 1; d <= 8 && st.ok(); ++d) {
    const store::ListaRecord* r = records.Declarant(d);
    if (!r) continue;
    PersonRecord p;
    st = ReadPerson(RecordFields{*r}, &p);
    out->declarants[static_cast<size_t>(d)] = std::move(p);
  }
  return st;
}

Status ReadFamilyItems(WorkAreas& areas, int family, FamilyData* out, ItemValues values) {
  Status st;
  Table* t = Area(areas, store::kAreaRenta, "RENTA18", &st);
  if (!t) return st;
  if (t->Order() != store::kOrderFamilyDeclSection) {
    st = t->SetOrder(store::kOrderFamilyDeclSection);
    if (!st.ok()) return st;
  }
  const auto limits = ValueLimits(*t);
  Status item_st;
  st = store::ForEachWithPrefix(*t, store::FamilyKey(family), [&](Table& r) {
    item_st = ReadItem(r, limits, values, &out->items.emplace_back());
    return item_st.ok();
  });
  return st.ok() ? item_st : st;
}

Status ReadFamily(WorkAreas& areas, int family, FamilyData* out, ItemValues values) {
  out->items.clear();
  Status st = ReadFamilyRecords(areas, family, out);
  if (st.ok()) st = ReadFamilyItems(areas, family, out, values);
  return st;
}

Status ReadWealthItems(WorkAreas& areas, int family, int decl, bool half,
                       std::vector<WealthItem>* out) {
  Status st;
  Table* t = Area(areas, store::kAreaRenta, "RENTA18", &st);
  if (!t) return st;
  st = t->SetOrder(store::kOrderFamilyDeclClass);
  if (!st.ok()) return st;
  Status item_st;
  st = store::ForEachWithPrefix(*t, store::DeclarantKey(family, decl), [&](Table& r) {
    WealthItem w;
    std::string texto;
    item_st = Text(r, kRentaClave, &w.clave);
    if (item_st.ok()) item_st = Amount(r, kRentaValor, &w.valor);
    if (item_st.ok()) item_st = Text(r, kRentaTexto, &texto);
    if (!item_st.ok()) return false;
    w.dwelling = texto.size() >= 2 && texto[1] == 'H';
    w.half = half;
    w.texto = std::move(texto);
    out->push_back(std::move(w));
    return true;
  });
  Status back = t->SetOrder(store::kOrderFamilyDeclSection);
  if (!st.ok()) return st;
  if (!item_st.ok()) return item_st;
  return back;
}

}  // namespace declarix::calc
