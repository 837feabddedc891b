#include "store/delivered.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "store/schema.h"

namespace declarix::store {

using table::OpenMode;
using table::Structure;
using table::Table;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

Status CreateEmpty(const std::string& path, const Structure& s) { return Table::Create(path, s); }

// rentexto.txt: "CC|text" per record, "#" comments; then the files of
// rentexto.d/ in name order (one file per screen family), appended.
Status BuildTexts(const std::string& src, const std::string& out) {
  std::string text;
  Status s = os::ReadWholeFile(src, &text);
  if (!s.ok()) return s;
  std::string more_dir = src.substr(0, src.rfind('.')) + ".d";
  std::vector<std::string> more;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(more_dir, ec))
    if (e.path().extension() == ".txt") more.push_back(e.path().string());
  std::sort(more.begin(), more.end());
  for (const auto& m : more) {
    std::string part;
    s = os::ReadWholeFile(m, &part);
    if (!s.ok()) return s;
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += part;
  }
  s = Table::Create(out, RentextoStructure());
  if (!s.ok()) return s;
  std::unique_ptr<Table> t;
  s = Table::Open(out, OpenMode::kExclusive, &t);
  if (!s.ok()) return s;
  int lineno = 0;
  for (const auto& line : Lines(text)) {
    ++lineno;
    if (line.empty() || line[0] == '#') continue;
    if (line.size() < 3 || line[2] != '|')
      return Status::InvalidArgument(src + ":" + std::to_string(lineno) +
                                     ": expected two-character code and '|'");
    bool lossless = true;
    std::string body = cp850::FromUtf8(line.substr(3), '?', &lossless);
    if (!lossless)
      return Status::InvalidArgument(src + ":" + std::to_string(lineno) +
                                     ": character outside code page 850");
    if (body.size() > 80)
      return Status::InvalidArgument(src + ":" + std::to_string(lineno) + ": text over 80");
    if (!(s = t->Append()).ok() || !(s = t->PutString("CLAVE", line.substr(0, 2))).ok() ||
        !(s = t->PutString("TEXTO", body)).ok() || !(s = t->Commit()).ok())
      return s;
  }
  return t->Close();
}

// rentabla.txt: fields separated by "|" in the order of the structure.
Status BuildTaxTables(const std::string& src, const std::string& out) {
  Status s = Table::Create(out, RentablaStructure());
  if (!s.ok() || !os::FileExists(src)) return s;
  std::string text;
  s = os::ReadWholeFile(src, &text);
  if (!s.ok()) return s;
  std::unique_ptr<Table> t;
  s = Table::Open(out, OpenMode::kExclusive, &t);
  if (!s.ok()) return s;
  const Structure st = RentablaStructure();
  int lineno = 0;
  for (const auto& line : Lines(text)) {
    ++lineno;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cols;
    std::string cur;
    for (char c : line) {
      if (c == '|') {
        cols.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    cols.push_back(cur);
    if (cols.size() > st.size())
      return Status::InvalidArgument(src + ":" + std::to_string(lineno) + ": too many fields");
    if (!(s = t->Append()).ok()) return s;
    for (size_t i = 0; i < cols.size(); ++i) {
      const auto& f = st[i];
      if (f.type == 'N') {
        int64_t units = 0;
        // Numbers are written with up to the field's decimals.
        std::string v = cols[i];
        size_t dot = v.find('.');
        int dec = dot == std::string::npos ? 0 : static_cast<int>(v.size() - dot - 1);
        if (dot != std::string::npos) v.erase(dot, 1);
        bool neg = !v.empty() && v[0] == '-';
        if (neg) v.erase(0, 1);
        for (char c : v) {
          if (c == ' ') continue;
          if (c < '0' || c > '9')
            return Status::InvalidArgument(src + ":" + std::to_string(lineno) + ": bad number");
          units = units * 10 + (c - '0');
        }
        for (int k = dec; k < f.decimals; ++k) units *= 10;
        if (dec > f.decimals)
          return Status::InvalidArgument(src + ":" + std::to_string(lineno) + ": decimals");
        s = t->PutNumber(static_cast<int>(i) + 1, neg ? -units : units);
      } else {
        s = t->PutString(static_cast<int>(i) + 1, cp850::FromUtf8(cols[i]));
      }
      if (!s.ok()) return s;
    }
    if (!(s = t->Commit()).ok()) return s;
  }
  return t->Close();
}

}  // namespace

Status ParseSettingsSource(const std::string& text, std::vector<os::MemVar>* vars) {
  vars->clear();
  int lineno = 0;
  for (const auto& line : Lines(text)) {
    ++lineno;
    if (line.empty() || line[0] == '#') continue;
    std::string where = "settings line " + std::to_string(lineno);
    size_t sp = line.find(' ');
    if (sp == std::string::npos || sp + 2 > line.size())
      return Status::InvalidArgument(where + ": expected NAME TYPE VALUE");
    std::string name = line.substr(0, sp);
    char type = line[sp + 1];
    std::string value = sp + 3 <= line.size() ? line.substr(sp + 3) : "";
    switch (type) {
      case 'C': {
        // A value in double quotes keeps its blanks.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
          value = value.substr(1, value.size() - 2);
        std::string v;
        for (size_t i = 0; i < value.size(); ++i) {
          if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'a') {
            v += '\a';
            ++i;
          } else {
            v += value[i];
          }
        }
        vars->push_back(os::MemVar::Char(name, cp850::FromUtf8(v)));
        break;
      }
      case 'N': {
        char* end = nullptr;
        long long n = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0') return Status::InvalidArgument(where + ": number");
        vars->push_back(os::MemVar::Numeric(name, static_cast<double>(n)));
        break;
      }
      case 'D': {
        Date d;
        if (!value.empty() && !Date::FromDmy(value, &d))
          return Status::InvalidArgument(where + ": date");
        vars->push_back(os::MemVar::DateVar(name, d));
        break;
      }
      case 'L':
        vars->push_back(os::MemVar::Logical(name, value == "T"));
        break;
      default:
        return Status::InvalidArgument(where + ": type");
    }
  }
  return Status::OK();
}

Status RefreshProgramTables(const std::string& delivered_dir, const std::string& data_dir) {
  // Records of RENTEXTO that belong to the office, not to the release.
  constexpr uint32_t kOfficeRecords = 16;
  const std::string installed = os::JoinPath(data_dir, kRentexto);
  std::vector<std::string> office;
  // The installed texts stay open exclusively until both files are
  // replaced: no workstation can start meanwhile (each opens them first).
  std::unique_ptr<Table> old;
  {
    Status s = Table::Open(installed, OpenMode::kExclusive, &old);
    if (!s.ok()) return s;
    for (uint32_t r = 1; r <= kOfficeRecords && r <= old->RecCount(); ++r) {
      std::string text;
      if (!(s = old->GoTo(r)).ok() || !(s = old->GetString("TEXTO", &text)).ok()) return s;
      office.push_back(text);
    }
  }
  const std::string fresh = installed + ".new~";
  Status s = os::CopyFile(os::JoinPath(delivered_dir, kRentexto), fresh);
  if (!s.ok()) return s;
  {
    std::unique_ptr<Table> t;
    s = Table::Open(fresh, OpenMode::kExclusive, &t);
    for (uint32_t r = 1; s.ok() && r <= office.size() && r <= t->RecCount(); ++r) {
      s = t->GoTo(r);
      if (s.ok()) s = t->PutString("TEXTO", office[r - 1]);
      if (s.ok()) s = t->Commit();
    }
    if (s.ok()) s = t->Close();
  }
  if (s.ok()) s = os::RenameFile(fresh, installed);
  if (!s.ok()) {
    IgnoreInCleanup(os::RemoveFile(fresh));
    return s;
  }
  s = os::RemoveFile(os::JoinPath(data_dir, "RENTEXTO.NDX"));
  if (!s.ok()) return s;
  return os::CopyFile(os::JoinPath(delivered_dir, kRentabla), os::JoinPath(data_dir, kRentabla));
}

Status FindDeliveredDir(std::string* dir) {
  const char* env = std::getenv("DECLARIX_DELIVERED");
  if (env && *env) {
    *dir = env;
    if (!os::FileExists(os::JoinPath(*dir, kRentexto)))
      return Status::NotFound(os::JoinPath(*dir, kRentexto) + ": no such file (DECLARIX_DELIVERED)");
    return Status::OK();
  }
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return Status::IOError("cannot find the program's folder");
  buf[n] = '\0';
  std::string exe(buf);
  const std::string bin = exe.substr(0, exe.rfind('/'));
  for (const std::string& d : {bin + "/delivered", bin + "/../share/declarix"}) {
    if (os::FileExists(os::JoinPath(d, kRentexto))) {
      *dir = d;
      return Status::OK();
    }
  }
  return Status::NotFound(bin + "/../share/declarix/" + kRentexto + ": no such file");
}

Status CopyDelivered(const std::string& from, const std::string& data_dir) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return Status::IOError(data_dir + ": " + ec.message());
  // An installed directory gets the texts and tax tables of this release.
  if (os::FileExists(os::JoinPath(data_dir, kRentexto))) {
    Status s = RefreshProgramTables(from, data_dir);
    if (!s.ok()) return s;
  }
  auto here = [&](const std::string& n) { return os::FileExists(os::JoinPath(data_dir, n)); };
  for (const auto& name : DeliveredFiles()) {
    if (here(name)) continue;
    if (name == "LISTA18.RES" && here("LISTA18.DBF")) continue;
    if (name == "RENTA18.RES" && here("RENTA18.DBF")) continue;
    if (name == "RENMEMOR.RES" && here("RENMEMOR.MEM")) continue;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".NEG") == 0 &&
        here(name.substr(0, name.size() - 4) + ".POS"))
      continue;
    Status s = os::CopyFile(os::JoinPath(from, name), os::JoinPath(data_dir, name));
    if (!s.ok()) return s;
  }
  return Status::OK();
}

std::vector<std::string> DeliveredFiles() {
  return {kRentexto, kRentabla, "LISTA18.RES", "RENTA18.RES", "RENMEMOR.RES", kRenalfab,
          kRencircu, kInterren, kPapelren,     kInterpat,     kPapelpat,      "EMPDN18.DBF",
          "EMPDS18.DBF", "EMPEM18.DBF", "AGREM18.DBF", "RENRESID.NEG", "RENPUENT.NEG",
          "RENSOLO1.NEG"};
}

Status BuildDelivered(const std::string& src_dir, const std::string& out_dir) {
  auto out = [&](const std::string& n) { return os::JoinPath(out_dir, n); };
  auto src = [&](const std::string& n) { return os::JoinPath(src_dir, n); };
  Status s = BuildTexts(src("rentexto.txt"), out(kRentexto));
  if (s.ok()) s = BuildTaxTables(src("rentabla.txt"), out(kRentabla));
  if (s.ok()) s = CreateEmpty(out("LISTA18.RES"), Lista18Structure());
  if (s.ok()) s = CreateEmpty(out("RENTA18.RES"), Renta18Structure());
  if (s.ok()) s = CreateEmpty(out(kRenalfab), RenalfabStructure());
  if (s.ok()) s = CreateEmpty(out(kRencircu), RencircuStructure());
  for (const char* r : {kInterren, kPapelren, kInterpat, kPapelpat})
    if (s.ok()) s = CreateEmpty(out(r), RegisterStructure());
  for (const char* e : {"EMPDN18.DBF", "EMPDS18.DBF", "EMPEM18.DBF", "AGREM18.DBF"})
    if (s.ok()) s = CreateEmpty(out(e), ExportStructure());
  // Marker files: empty, renamed to .POS when their question is answered.
  for (const char* m : {"RENRESID.NEG", "RENPUENT.NEG", "RENSOLO1.NEG"})
    if (s.ok()) s = os::WriteWholeFile(out(m), "");
  if (!s.ok()) return s;
  std::string text;
  s = os::ReadWholeFile(src("renmemor.txt"), &text);
  if (!s.ok()) return s;
  std::vector<os::MemVar> vars;
  s = ParseSettingsSource(text, &vars);
  if (!s.ok()) return s;
  return os::SaveMem(out("RENMEMOR.RES"), vars);
}

}  // namespace declarix::store
