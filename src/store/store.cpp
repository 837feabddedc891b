#include "store/store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/os/file.h"
#include "store/schema.h"

namespace declarix::store {

using table::IndexFile;
using table::OpenMode;
using table::Table;
using table::WorkAreas;

namespace {

// Characters 61-63 of record 1 of RENTEXTO: the family counter.
constexpr size_t kCounterOffset = 60;
constexpr size_t kCounterWidth = 3;

Status OpenWithIndexes(WorkAreas& areas, int area, const std::string& dir, const char* file,
                       const std::string& alias, const std::vector<IndexDef>& defs,
                       table::IndexReport* report) {
  Status s = areas.Use(area, os::JoinPath(dir, file), alias, OpenMode::kShared);
  if (!s.ok()) return s;
  if (defs.empty()) return Status::OK();
  std::vector<IndexFile> index_files;
  for (const auto& d : defs) index_files.push_back({os::JoinPath(dir, d.file), d.expression});
  table::IndexReport r;
  s = areas.At(area)->OpenIndexes(index_files, &r);
  if (report) {
    report->built_missing.insert(report->built_missing.end(), r.built_missing.begin(),
                                 r.built_missing.end());
    report->rebuilt_damaged.insert(report->rebuilt_damaged.end(), r.rebuilt_damaged.begin(),
                                   r.rebuilt_damaged.end());
  }
  if (!s.ok()) return s;
  return areas.At(area)->GoTop();
}

std::string Pad(int n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

Status OpenPermanentTables(const std::string& data_dir, WorkAreas& areas,
                           table::IndexReport* report) {
  Status s = OpenWithIndexes(areas, kAreaTexto, data_dir, kRentexto, "TEXTO", {TextoIndex()},
                             report);
  if (s.ok())
    s = OpenWithIndexes(areas, kAreaRenta, data_dir, kRenta18, "RENTA18", RentaIndexes(), report);
  if (s.ok()) s = OpenWithIndexes(areas, kAreaTabla, data_dir, kRentabla, "RENTABLA", {}, report);
  if (s.ok())
    s = OpenWithIndexes(areas, kAreaLista, data_dir, kLista18, "LISTA18", {ListaIndex()}, report);
  if (!s.ok()) {
    for (int a : {kAreaTexto, kAreaRenta, kAreaTabla, kAreaLista}) IgnoreInCleanup(areas.Close(a));
    return s;
  }
  areas.Select(kAreaLista);
  return Status::OK();
}

namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string> RepairNotes(WorkAreas& areas, const table::IndexReport* report) {
  std::vector<std::string> notes;
  std::vector<std::string> indexes;
  if (report) indexes = report->rebuilt_damaged;
  for (int a = 1; a <= WorkAreas::kMaxAreas; ++a) {
    Table* t = areas.At(a);
    if (!t) continue;
    std::string mended = t->TakeOpenRepair();
    if (!mended.empty()) notes.push_back(std::move(mended));
    for (std::string& p : t->TakeIndexRepairs()) indexes.push_back(std::move(p));
  }
  for (const std::string& p : indexes) {
    std::string note = "\xAD " + BaseName(p) + " DA\xA5" "ADO: RECONSTRUIDO !";
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
  }
  return notes;
}

std::string DamageText(const Status& st) {
  const std::string& m = st.message();
  std::string file = BaseName(m.substr(0, m.find(':')));
  std::string upper = file;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".NDX") == 0)
    return "\xAD " + file + " DA\xA5" "ADO ! Restaurar \xD6ndices";
  return "\xAD " + file + " DA\xA5" "ADO ! Restaure una copia de seguridad";
}

std::string FamilyKey(int family) { return Pad(family, 3); }

std::string DeclarantKey(int family, int decl) { return Pad(family, 3) + Pad(decl, 1); }

std::string GroupPrefix(int family, int decl, std::string_view section) {
  while (!section.empty() && section.back() == ' ') section.remove_suffix(1);
  return DeclarantKey(family, decl) + std::string(section);
}

bool SeekFamily(WorkAreas& areas, int family) {
  Table* t = areas.At(kAreaLista);
  if (!t) return false;
  if (!t->SeekNumber(family).ok()) return false;
  return t->Found();
}

Status FindFamily(WorkAreas& areas, int family, bool* found) {
  *found = false;
  Table* t = areas.At(kAreaLista);
  if (!t) return Status::InvalidArgument("LISTA18 is not open");
  Status s = t->SeekNumber(family);
  if (!s.ok()) return s;
  if (t->Found()) {
    *found = true;
    return Status::OK();
  }
  // Not in the index: the table must agree (deleted families count too).
  bool in_table = false;
  const uint32_t n = t->RecCount();
  for (uint32_t r = 1; r <= n && !in_table; ++r) {
    if (!(s = t->GoTo(r)).ok()) return s;
    int64_t num = 0;
    if (!t->GetNumber("RENTANUM", &num).ok()) continue;
    in_table = num == family;
  }
  if (!in_table) return t->GoTo(n + 1);  // not found: at the end
  // The index lost the family: rebuilt from the table (noted for the
  // message line), then sought again.
  if (!(s = t->RebuildIndex(1)).ok()) return s;
  s = t->SeekNumber(family);
  if (!s.ok()) return s;
  if (!t->Found()) {
    return Status::Corruption(t->Index(1)->path() + ": family " + std::to_string(family) +
                              " is in the table but not found through the index");
  }
  *found = true;
  return Status::OK();
}

bool GotoDeclarant(WorkAreas& areas, int family, int decl) {
  if (!SeekFamily(areas, family)) return false;
  Table* t = areas.At(kAreaLista);
  while (!t->Eof()) {
    int64_t num = 0, d = 0;
    if (!t->GetNumber("RENTANUM", &num).ok() || num != family) return false;
    if (t->GetNumber("DECLANUM", &d).ok() && d == decl) return true;
    if (!t->Skip(1).ok()) return false;
  }
  return false;
}

Status ForEachWithPrefix(Table& t, std::string_view prefix,
                         const std::function<bool(Table&)>& fn) {
  Status s = t.Seek(prefix);
  if (!s.ok()) return s;
  while (!t.Eof()) {
    std::string key = t.CurrentKey();
    if (key.compare(0, prefix.size(), prefix) != 0) break;
    if (!fn(t)) break;
    s = t.Skip(1);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status ReadFamilyCounter(Table& texto, int* counter) {
  Status s = texto.GoTo(1);
  if (!s.ok()) return s;
  if (texto.Eof()) return Status::Corruption("RENTEXTO: record 1 (family counter) missing");
  std::string text;
  s = texto.GetString("TEXTO", &text);
  if (!s.ok()) return s;
  int n = 0;
  if (text.size() >= kCounterOffset + kCounterWidth) {
    for (size_t i = kCounterOffset; i < kCounterOffset + kCounterWidth; ++i) {
      char c = text[i];
      if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    }
  }
  *counter = n;
  return Status::OK();
}

Status WriteFamilyCounter(Table& texto, int counter) {
  if (counter < 0 || counter > 999) return Status::InvalidArgument("family counter out of range");
  Status s = texto.GoTo(1);
  if (!s.ok()) return s;
  std::string text;
  s = texto.GetString("TEXTO", &text);
  if (!s.ok()) return s;
  if (text.size() < kCounterOffset + kCounterWidth)
    return Status::Corruption("RENTEXTO: TEXTO too short for the family counter");
  text.replace(kCounterOffset, kCounterWidth, Pad(counter, kCounterWidth));
  s = texto.PutString("TEXTO", text);
  if (!s.ok()) return s;
  return texto.Commit();
}

}  // namespace declarix::store
