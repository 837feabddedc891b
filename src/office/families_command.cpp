#include "office/families_command.h"

#include <map>

#include "base/command_line.h"
#include "base/text.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/select.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {

namespace {


const char kUsage[] =
    "uso: declarix [--data DIR] families [--state ESTADO] --json\n"
    "  ESTADO  unfinished (renta o patrimonio sin acabar), finished (renta acabada),\n"
    "          pending (renta acabada sin imprimir), printed (renta impresa)\n";

struct Person {
  int number = 0;
  std::string name, eledeclar, renimpres, patimpres, caracter;
};

struct Family {
  int number = 0;
  Person head;  // DECLANUM 0
  std::vector<Person> declarants;
};

std::string Json(const std::string& cp850) {
  std::string out = "\"";
  for (char c : cp850::ToUtf8(RTrim(cp850))) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool Finished(const std::string& e) { return e == "I" || e == "S" || e == "C" || e == "-"; }

std::string IncomeState(const std::string& e) {
  if (e == "0") return "not_activated";
  if (Finished(e)) return "finished";
  return "in_preparation";
}

std::string WealthState(const std::string& p) {
  const char c = p.empty() ? ' ' : p[0];
  if (c == '0') return "not_activated";
  if (c == '-') return "finished";
  if (c == '+') return "printed";
  return "in_preparation";
}

// The records that hold the family's income returns, by filing.
std::vector<const Person*> Returns(const Family& f) {
  std::vector<const Person*> out;
  const std::string& e = f.head.eledeclar;
  if (e == "C") {
    out.push_back(&f.head);
  } else if (e == "I") {
    for (const auto& d : f.declarants)
      if (d.number == 1) out.push_back(&d);
  } else if (e == "S") {
    for (const auto& d : f.declarants) out.push_back(&d);
  }
  return out;
}

bool AllPrinted(const Family& f) {
  const auto r = Returns(f);
  if (r.empty()) return false;
  for (const Person* p : r)
    if (store::StateCode(p->renimpres) != store::kPrinted) return false;
  return true;
}

bool Selected(const Family& f, const std::string& state) {
  if (state.empty()) return true;
  const bool income_done = Finished(f.head.eledeclar);
  if (state == "unfinished")
    return IncomeState(f.head.eledeclar) == "in_preparation" ||
           WealthState(f.head.patimpres) == "in_preparation";
  if (state == "finished") return income_done;
  if (state == "pending") return income_done && !AllPrinted(f);
  if (state == "printed") return income_done && AllPrinted(f);
  return false;
}

void Write(FILE* out, const Family& f, bool first) {
  std::string j = first ? "\n" : ",\n";
  j += "{\"number\":" + std::to_string(f.number) + ",\"name\":" + Json(f.head.name);
  j += ",\"reserved\":" + std::string(RTrim(f.head.caracter).empty() ? "false" : "true");
  j += ",\"income\":{\"state\":\"" + IncomeState(f.head.eledeclar) + "\"";
  j += ",\"filing\":" + (Finished(f.head.eledeclar) ? Json(f.head.eledeclar) : "null");
  j += ",\"printed\":" + std::string(AllPrinted(f) ? "true" : "false");
  j += ",\"archived\":" +
       std::string(shell::ArchiveNumber(f.head.renimpres) >= 1 ? "true" : "false");
  j += ",\"printed_mark\":" + Json(f.head.renimpres) + "}";
  j += ",\"wealth\":{\"state\":\"" + WealthState(f.head.patimpres) + "\"";
  j += ",\"mark\":" + Json(f.head.patimpres) + "}";
  j += ",\"declarants\":[";
  for (size_t i = 0; i < f.declarants.size(); ++i) {
    const Person& d = f.declarants[i];
    if (i) j += ",";
    j += "{\"number\":" + std::to_string(d.number) + ",\"name\":" + Json(d.name) +
         ",\"printed_mark\":" + Json(d.renimpres) + "}";
  }
  j += "]}";
  std::fputs(j.c_str(), out);
}

}  // namespace

int FamiliesCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                    FILE* err) {
  std::string state;
  bool json = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") {
      json = true;
    } else if (args[i] == "--state" && i + 1 < args.size() && state.empty()) {
      state = args[++i];
      if (state != "unfinished" && state != "finished" && state != "pending" &&
          state != "printed") {
        std::fputs(kUsage, err);
        return kExitUsage;
      }
    } else {
      std::fputs(kUsage, err);
      return kExitUsage;
    }
  }
  if (!json) {
    std::fputs(kUsage, err);
    return kExitUsage;
  }
  table::WorkAreas areas;
  areas.SetDeletedVisible(false);
  Status st = store::OpenPermanentTables(data_dir, areas);
  std::map<int, Family> families;
  if (st.ok()) {
    table::Table* t = areas.At(store::kAreaLista);
    st = store::ForEachWithPrefix(*t, "", [&](table::Table& r) {
      int64_t family = 0, decl = 0;
      if (!r.GetNumber("RENTANUM", &family).ok()) family = {};
      if (!r.GetNumber("DECLANUM", &decl).ok()) decl = {};
      Person p;
      p.number = static_cast<int>(decl);
      p.name = store::FieldText(r, "DECLANOM");
      p.eledeclar = store::FieldText(r, store::field::kEledeclar);
      p.renimpres = store::FieldText(r, store::field::kRenimpres);
      p.patimpres = store::FieldText(r, store::field::kPatimpres);
      p.caracter = store::FieldText(r, store::field::kCaracter);
      Family& f = families[static_cast<int>(family)];
      f.number = static_cast<int>(family);
      if (decl == 0)
        f.head = p;
      else
        f.declarants.push_back(p);
      return true;
    });
  }
  const Status closed = areas.CloseAll();
  if (st.ok()) st = closed;
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
    return kExitError;
  }
  std::fputs("{\"families\":[", out);
  bool first = true;
  for (const auto& [n, f] : families) {
    if (!Selected(f, state)) continue;
    Write(out, f, first);
    first = false;
  }
  std::fputs(first ? "]}\n" : "\n]}\n", out);
  return kExitOk;
}

}  // namespace declarix::office
