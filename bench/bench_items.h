// Items of the benchmark families written into RENTA18: every family's
// items, shuffled as an office enters them over the season (a family's
// records are not next to each other in the file).
#pragma once

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/money.h"
#include "platform/table/dbf.h"
#include "store/schema.h"

namespace declarix::bench {

struct ItemRow {
  int family, decl;
  const char* apartado;
  std::vector<std::pair<int, Money>> values;  // VALORn, amount
  std::string texto;
  const char* clave = "  ";
  Money valor;
};

// Appends the items of families 1..`families` (as `family_items` gives them)
// to `renta`, shuffled with a fixed seed. Returns how many were written;
// `ok` reports a failed append or commit.
inline size_t AppendShuffledItems(table::Table& renta, int families,
                                  const std::function<std::vector<ItemRow>(int)>& family_items,
                                  const std::function<bool(const Status&)>& ok) {
  std::vector<ItemRow> all;
  for (int f = 1; f <= families; ++f) {
    std::vector<ItemRow> v = family_items(f);
    all.insert(all.end(), v.begin(), v.end());
  }
  std::mt19937 rng(2018);
  std::shuffle(all.begin(), all.end(), rng);
  for (const ItemRow& r : all) {
    ok(renta.Append());
    renta.PutNumber("RENTANUM", r.family);
    renta.PutNumber("DECLANUM", r.decl);
    renta.PutString("APARTADO", r.apartado);
    renta.PutString("CLAVE", r.clave);
    renta.PutNumber("VALOR", r.valor.cents());
    renta.PutString("TEXTO", r.texto);
    for (const auto& [n, m] : r.values) renta.PutNumber(store::kRentaValorBase + n, m.cents());
    ok(renta.Commit());
  }
  return all.size();
}

}  // namespace declarix::bench
