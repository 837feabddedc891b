// F_FICHEPAT, the register INTERPAT and the preparation of a family's
// wealth files; the page blocks are in fichepat_pages.cpp.
#include "forms/fichepat.h"

#include <cstdio>
#include <filesystem>

#include "calc/items.h"
#include "calc/renta.h"
#include "forms/ficheren.h"
#include "forms/submission_format.h"
#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "store/schema.h"

namespace declarix::forms {

namespace {

constexpr char kRegisterAlias[] = "INTERPAT";
constexpr int kPages = 10;

bool RegisterOpen(table::WorkAreas& areas) {
  return areas.At(store::kAreaRegister) != nullptr &&
         areas.Alias(store::kAreaRegister) == kRegisterAlias;
}

}  // namespace

std::string WealthFileName(int family, int declarant) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "714%03d_%d.PAT", family % 1000, declarant % 10);
  return buf;
}

std::string WealthRegisterText(int family, int declarant) {
  return kWealthRegisterPrefix + WealthFileName(family, declarant);
}

std::string WealthSubmissionDir(const std::string& root_dir) {
  std::string d = root_dir;
  if (d.empty()) d = ".";
  if (d.back() != '/') d += '/';
  return d + kWealthFolder;
}

std::string WealthEnvelopeStart(std::string_view language) {
  char lang = language.empty() ? 'E' : language[0];
  if (lang != 'E' && lang != 'C' && lang != 'G' && lang != 'V') lang = 'E';
  // The language stands inside the reserved head of the auxiliary block.
  static_assert(kWealthAuxBeforeLanguage + 1 + kWealthAuxAfterLanguage == kAuxReservedBefore);
  return EnvelopeStart(kWealthOpening, std::string(kWealthAuxBeforeLanguage, ' ') + lang);
}

std::string WealthOpenTag(int page) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "<T714%02d000>", page % 100);
  return buf;
}

std::string WealthCloseTag(int page) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "</T714%02d000>", page % 100);
  return buf;
}

const char* SpanishMonth(int month) {
  static const char* kMonths[] = {"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",
                                  "JUNIO", "JULIO",   "AGOSTO",     "SEPTIEMBRE", "OCTUBRE",
                                  "NOVIEMBRE", "DICIEMBRE"};
  return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

bool WealthOutcome::Failed(int declarant) const {
  for (const auto& f : failed)
    if (f.first == declarant) return true;
  return false;
}

Status BuildWealthLine(const WealthReturn& r, std::string* out) {
  SubmissionLine line;
  line.Raw(WealthEnvelopeStart(r.language));
  for (int page = 1; page <= kWealthPaymentPage; ++page) {
    if (page <= kPages && r.s.A_PAGINAPA[static_cast<size_t>(page)].is_zero() && page != 1 &&
        page != 9 && page != 10)
      continue;
    const WealthPageRoutine routine = WealthPageRoutineOf(page);
    WealthPage p{line};
    for (p.MPAGACTU = 1; p.MPAGACTU <= p.MPAGCOMP; ++p.MPAGACTU) {
      line.Raw(WealthOpenTag(page));
      line.Raw(p.MPAGACTU > 1 ? "C" : " ");
      routine(r, p);
      line.Blanks(page == 1 ? 286 : 300);
      line.Raw(WealthCloseTag(page));
    }
  }
  line.Raw(kWealthClosing);
  if (line.overflowed())
    return Status::InvalidArgument("a figure of the wealth return does not fit its box");
  *out = line.text();
  return Status::OK();
}

Status OpenWealthRegister(Session& s) {
  table::WorkAreas& areas = *s.areas;
  if (RegisterOpen(areas)) return Status::OK();
  const std::string path = os::JoinPath(s.data_dir, store::kInterpat);
  if (!os::FileExists(path)) {
    Status c = table::Table::Create(path, store::RegisterStructure());
    if (!c.ok()) return c;
  }
  Status st = UseRegister(areas, path, kRegisterAlias);
  areas.Select(store::kAreaLista);
  return st;
}

Status CloseWealthRegister(Session& s) {
  Status st;
  if (RegisterOpen(*s.areas)) {
    st = s.areas->At(store::kAreaRegister)->Flush(true);
    Status c = s.areas->Close(store::kAreaRegister);
    if (st.ok()) st = c;
  }
  s.areas->Select(store::kAreaLista);
  return st;
}

Status F_FICHEPAT(Session& s, const WealthReturn& r, std::string* path) {
  table::WorkAreas& areas = *s.areas;
  if (!RegisterOpen(areas)) return Status::InvalidArgument("INTERPAT is not open");
  const int family = r.records.family;
  const std::string name = WealthFileName(family, r.declarant);
  std::string line;
  Status st = BuildWealthLine(r, &line);
  const std::string dir = WealthSubmissionDir(s.root_dir);
  if (st.ok()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) st = Status::IOError(dir + ": " + ec.message());
  }
  if (st.ok()) st = WriteSubmissionFile(dir + "/" + name, line);
  if (st.ok()) {
    table::Table& reg = *areas.At(store::kAreaRegister);
    st = reg.Append();
    if (st.ok()) st = reg.PutString("TEXTO", WealthRegisterText(family, r.declarant));
    if (st.ok()) st = reg.Commit();
  }
  if (st.ok() && path) *path = dir + "/" + name;
  areas.Select(store::kAreaLista);
  return st;
}

Status PrepareWealthFiles(Session& s, int family, std::string_view keys,
                          const std::function<void(const std::string&)>& progress,
                          WealthOutcome* outcome) {
  table::WorkAreas& areas = *s.areas;
  calc::FamilyData data;
  FamilyRecords records;
  Status st = ReadFamilyRecords(areas, family, &records);  // read once for both
  if (st.ok()) st = calc::FamilyFromRecords(records, &data);
  areas.Select(store::kAreaLista);
  if (!st.ok()) return st;
  st = OpenWealthRegister(s);
  if (!st.ok()) return st;
  for (char k : keys) {
    if (k < '1' || k > '8') continue;
    const int decl = k - '0';
    if (!records.Declarant(decl) || !data.Declarant(decl)) continue;
    if (progress) progress("PREPARANDO -> " + WealthRegisterText(family, decl));
    WealthReturn r{s, records, decl, {}, s.MFECHA, s.mem.MMEMLENGU};
    Status one = calc::ReadWealthReturnItems(areas, data, decl, &r.items);
    areas.Select(store::kAreaLista);
    if (one.ok()) {
      calc::ComputeWealthReturn(s, data, decl, r.items);
      std::string path;
      one = F_FICHEPAT(s, r, &path);
      if (one.ok()) outcome->written.push_back(path);
    }
    if (!one.ok()) outcome->failed.emplace_back(decl, one);
  }
  return CloseWealthRegister(s);
}

}  // namespace declarix::forms
