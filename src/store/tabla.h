// The rows of the tax tables (RENTABLA, work area 4, read in physical order)
// that the activities entry reads: the module rows of objective estimation
// (CLAVE "3") and the product groups of agricultural activities (CLAVE "7").
// Fields by position: 1 CLAVE, 2 IAE, 3 EXCESO, 4-10 module names, 11-17
// yields per unit (agricultural rows: 11 yield index, 12 index for
// transformed products). The figures themselves are data (data/rentabla.txt).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "platform/status.h"
#include "platform/table/dbf.h"

namespace declarix::store {

// One module listed for an epigraph (a module whose amount is 0 is absent).
struct Module {
  std::string name;  // as stored, trailing blanks removed
  Money per_unit;    // yield per unit, euros
};

struct ModuleRow {
  std::string iae;  // the row's IAE, trailing blanks removed
  Money exceso;     // amount for the excess index (0: none)
  std::vector<Module> modules;  // in the row's order, absent ones left out
};

// The lookup key of an epigraph as typed: blanks trimmed, padded to six
// characters; the groups 314, 315, 463 and 468 are served by one row each,
// "314." ... ("" when the epigraph is blank).
std::string ModuleKey(std::string_view epigraph);

// From the first row with CLAVE "3", while CLAVE stays "3", the first row
// whose IAE begins with ModuleKey(epigraph). NotFound for a blank epigraph
// or when there is none.
Status FindModuleRow(table::Table& t, std::string_view epigraph, ModuleRow* out);

// The indices of the product groups: entry n-1 is the 11th field (or the
// 12th when `transformed`) of the n-th row with CLAVE "7", at most
// `count` entries; entries without a row are 0. Indices are kept as
// amounts with two decimals (0.26 is 26 cents).
Status ReadProductIndices(table::Table& t, bool transformed, int count, std::vector<Money>* out);

}  // namespace declarix::store
