#include "store/tabla.h"

#include <algorithm>

#include "base/text.h"

namespace declarix::store {

namespace {

std::string Clave(const table::Table& t) {
  std::string c;
  if (!t.GetString(1, &c).ok()) c = {};
  return Trim(c);
}

// A number field with up to four decimals as an amount with two.
Status Amount(const table::Table& t, int field, Money* out) {
  int64_t v = 0;
  Status s = t.GetNumberScaled(field, 2, &v);
  *out = s.ok() ? Money::FromCents(v) : Money();
  return s;
}

}  // namespace

std::string ModuleKey(std::string_view epigraph) {
  std::string key = Trim(std::string(epigraph));
  if (key.empty()) return "";
  const std::string head = key.substr(0, 3);
  if (head == "314" || head == "315" || head == "463" || head == "468") return head + ".";
  key.resize(std::max<size_t>(key.size(), 6), ' ');
  return key;
}

Status FindModuleRow(table::Table& t, std::string_view epigraph, ModuleRow* out) {
  const std::string key = ModuleKey(epigraph);
  if (key.empty()) return Status::NotFound("blank epigraph");
  Status s = t.GoTop();
  bool in_rows = false;
  while (s.ok() && !t.Eof()) {
    const bool three = Clave(t) == "3";
    if (in_rows && !three) break;
    if (three) {
      in_rows = true;
      std::string iae;
      if (!t.GetString(2, &iae).ok()) iae = {};
      iae.resize(std::max(iae.size(), key.size()), ' ');
      if (iae.compare(0, key.size(), key) == 0) {
        ModuleRow r;
        r.iae = Trim(iae);
        s = Amount(t, 3, &r.exceso);
        for (int k = 0; s.ok() && k < 7; ++k) {
          Module m;
          s = Amount(t, 11 + k, &m.per_unit);
          if (!s.ok() || m.per_unit.is_zero()) continue;
          std::string name;
          if (!t.GetString(4 + k, &name).ok()) name = {};
          while (!name.empty() && name.back() == ' ') name.pop_back();
          m.name = name;
          r.modules.push_back(std::move(m));
        }
        if (!s.ok()) return s;
        *out = std::move(r);
        return Status::OK();
      }
    }
    s = t.Skip(1);
  }
  if (!s.ok()) return s;
  return Status::NotFound("epigraph " + key);
}

Status ReadProductIndices(table::Table& t, bool transformed, int count, std::vector<Money>* out) {
  out->assign(static_cast<size_t>(count), Money());
  Status s = t.GoTop();
  int n = 0;
  while (s.ok() && !t.Eof() && n < count) {
    if (Clave(t) == "7") {
      s = Amount(t, transformed ? 12 : 11, &(*out)[static_cast<size_t>(n)]);
      if (!s.ok()) return s;
      ++n;
    }
    s = t.Skip(1);
  }
  return s;
}

}  // namespace declarix::store
