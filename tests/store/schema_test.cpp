#include "store/schema.h"

#include <gtest/gtest.h>

#include <set>

namespace declarix::store {
namespace {

int Position(const table::Structure& s, const std::string& name) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

TEST(SchemaTest, EveryStructureHasValidUniqueNames) {
  for (const auto& s : {Lista18Structure(), Renta18Structure(), RentextoStructure(),
                        RentablaStructure(), RenalfabStructure(), ExportStructure()}) {
    std::set<std::string> seen;
    int record = 1;
    for (const auto& f : s) {
      EXPECT_LE(f.name.size(), 10u) << f.name;
      EXPECT_TRUE(seen.insert(f.name).second) << "duplicate " << f.name;
      record += f.width;
    }
    EXPECT_LE(record, 4000);
  }
}

// The cover sheet reads and writes whole blocks by position: a field moved
// by one place would silently shift every child's data.
TEST(SchemaTest, Lista18KeepsItsPositionalBlocks) {
  const auto s = Lista18Structure();
  EXPECT_GE(static_cast<int>(s.size()), kListaCurrentFieldCount);
  struct Case { const char* name; int pos; };
  const Case cases[] = {
      {"RENTANUM", 1},  {"DECLANUM", 2},   {"HIJO1CLA", 33},  {"HIJO1PAR", 36},
      {"HIJO2CLA", 41}, {"HIJO6CLA", 73},  {"HIJO6CEU", 80},  {"ASCE1DNI", 81},
      {"ASCE4NUM", 108}, {"DECLASEX", 109}, {"DECLANAC", 110}, {"DECLACAM", 112},
      {"DECLABOR", 116}, {"CONYUSEX", 117}, {"CONYUBOR", 124}, {"HIJO1SEX", 125},
      {"HIJO1BOR", 132}, {"HIJO6SEX", 175}, {"HIJO6FAL", 184}, {"ASCE1NAC", 185},
      {"ASCE4NIV", 200}, {"DECLAPAIC", 241}, {"CONYUPAIC", 242}, {"HIJO1PAIC", 243},
      {"HIJO6PAIC", 248},
  };
  for (const auto& c : cases) EXPECT_EQ(Position(s, c.name), c.pos) << c.name;
  for (const char* named : {"CARACTER", "ELEDECLAR", "RENIMPRES", "PATIMPRES", "COMUNIDAD",
                            "PERIODO", "DIAS", "NOMBRVIA", "CONYUCLA", "REPRESNOM", "CUSTODNOM",
                            "CUOTA", "CUOAHORRO", "BASAHORRO", "ELEDECLAR0", "PATIMPRES0"})
    EXPECT_GT(Position(s, named), 0) << named;
}

TEST(SchemaTest, Renta18AmountsSitAtTenPlusN) {
  const auto s = Renta18Structure();
  for (int n : {1, 2, 42, 84}) {
    EXPECT_EQ(Position(s, "VALOR" + std::to_string(n)), kRentaValorBase + n);
    EXPECT_EQ(s[kRentaValorBase + n - 1].decimals, 2);
  }
  EXPECT_EQ(s.size(), 94u);
}

}  // namespace
}  // namespace declarix::store
