// The family-range dialogue of the runs over several families, under the
// rules of the preparation runs (nearest family named) and of the office
// utilities (the family of that very number, Escape leaves, names cleared
// when the range is asked again).
#include "shell/range.h"

#include <gtest/gtest.h>

#include "platform/table/reclock.h"
#include "shell/red.h"
#include "shell/shell_fixture.h"
#include "store/schema.h"

namespace declarix::shell {
namespace {

using console::key::kEnter;
using console::key::kEscape;
using testing::InstallDelivered;
using testing::TempDir;
using testing::Workstation;

class RangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDelivered(dir_.path());
    w_ = std::make_unique<Workstation>(dir_.path());
    ASSERT_TRUE(w_->StartUp());
    // Families 3 and 7 (head record and one declarant each).
    table::WorkAreas& areas = w_->areas();
    areas.Select(store::kAreaLista);
    for (const auto& [family, name] : {std::pair{3, "TRES"}, std::pair{7, "SIETE"}}) {
      for (int decl = 0; decl <= 1; ++decl) {
        ASSERT_TRUE(table::ADDREC(areas, 0).ok());
        table::Table* t = areas.Current();
        ASSERT_TRUE(t->PutNumber("RENTANUM", family).ok());
        ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
        ASSERT_TRUE(t->PutString("DECLANOM", name).ok());
        ASSERT_TRUE(t->Commit().ok());
      }
    }
    EXPECT_TRUE(areas.UnlockAll().ok());
  }
  // Keys: digits typed as they are, "E" Enter, "X" Escape.
  void Keys(const std::string& keys) {
    for (char c : keys) {
      if (c == 'E') {
        w_->con().Press(kEnter);
      } else if (c == 'X') {
        w_->con().Press(kEscape);
      } else {
        w_->con().Type(std::string(1, c));
      }
    }
  }
  std::string Name(int row) {
    std::string t = w_->At(row, 35, 30);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  TempDir dir_;
  std::unique_ptr<Workstation> w_;
};

const RangeEnd kFirst{8, 10, "Desde el Cliente : ", "DESDE EL CLIENTE INICIAL", "LIMITE INFERIOR", 35};
const RangeEnd kLast{9, 10, "Hasta \"     \"    : ", "HASTA EL CLIENTE FINAL", "LIMITE SUPERIOR", 35};

TEST_F(RangeTest, NamesAndLimitsUnderEachRuleSet) {
  struct Case {
    const char* what;
    bool office;
    bool first_must_exist;
    const char* keys;
    bool read;  // both ends accepted
    int from, to;
    const char* first_name;
    const char* last_name;
  };
  const Case cases[] = {
      {"nearest families", false, false, "5E5E", true, 5, 5, "SIETE", "TRES"},
      {"the very families", true, false, "5E5E", true, 5, 5, "LIMITE INFERIOR", "LIMITE SUPERIOR"},
      {"found families", true, false, "3E7E", true, 3, 7, "TRES", "SIETE"},
      {"open ends", true, false, "0E999", true, 0, 999, "DESDE EL CLIENTE INICIAL",
       "HASTA EL CLIENTE FINAL"},
      {"a first naming none asked again", true, true, "5E3E7E", true, 3, 7, "TRES", "SIETE"},
      {"Escape leaves the office dialogue", true, false, "X", false, 0, 999, "", ""},
      {"Escape is no key of the preparation's", false, false, "X3E7E", true, 3, 7, "TRES", "SIETE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w_->con().Clear();
    Keys(c.keys);
    RangeRules rules;
    rules.office = c.office;
    rules.first_must_exist = c.first_must_exist;
    int from = 0, to = 999;
    EXPECT_EQ(AskFamilyRange(w_->sh(), kFirst, kLast, 10, &from, &to, rules), c.read);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
    EXPECT_EQ(Name(8), c.first_name);
    EXPECT_EQ(Name(9), c.last_name);
  }
}

TEST_F(RangeTest, ReversedLimitsAreRefusedAndAskedAgain) {
  for (bool office : {false, true}) {
    SCOPED_TRACE(office ? "office" : "preparation");
    w_->con().Clear();
    Keys("7E3E");  // then no more keys
    RangeRules rules;
    rules.office = office;
    int from = 0, to = 999;
    EXPECT_FALSE(AskFamilyRange(w_->sh(), kFirst, kLast, 10, &from, &to, rules));
    EXPECT_EQ(w_->At(10, 10, 22), "¡ LIMITES NO VALIDOS !");
    // Asked again: the office clears both names first.
    EXPECT_EQ(Name(8), office ? "" : "SIETE");
    EXPECT_EQ(Name(9), office ? "" : "TRES");
  }
}

}  // namespace
}  // namespace declarix::shell
