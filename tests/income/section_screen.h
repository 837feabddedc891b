// A section of the income menu typed at the keyboard: the menu key, the
// declarant, elements field by field, and the screen as it was at the
// element prompt.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "income/entraren.h"
#include "income/income_fixture.h"
#include "platform/os/cp850.h"

namespace declarix::testing {

class SectionScreenTest : public IncomeTest {
 protected:
  void SetUp() override {
    IncomeTest::SetUp();
    AddCouple();
    ChooseFamily();
    // F10 in any field or prompt keeps a copy of the screen.
    shell::SetKey(w().sh(), console::key::kF10, [this](shell::Shell&, console::Form&) {
      shots_.emplace_back();
      for (int r = 0; r < 25; ++r) shots_.back()[r] = w().con().Row(r);
    });
  }
  // The income menu, section `menu_key` (two characters), declarant `decl`.
  void Open(const std::string& menu_key, const char* decl = "1") { Keys({menu_key, decl}); }
  // Field by field: "" leaves the field as it is (Enter); "v" types v and
  // leaves with Enter; "!v" types v, which fills the field and leaves it
  // (one-key fields, dates typed as six digits).
  void Type(const std::vector<std::string>& values) {
    for (const auto& v : values) {
      if (!v.empty() && v[0] == '!') {
        Keys({v.substr(1)});
      } else {
        if (!v.empty()) Keys({v});
        Keys({"<Enter>"});
      }
    }
  }
  // Leaves the element prompt (the screen kept), the declarant prompt and the menu.
  void LeaveAll() { Keys({"<F10>", "-", "-", "-"}); }
  void Run() {
    income::ENTRAREN(w().sh());
    EXPECT_EQ(w().con().pending_keys(), 0u) << w().con().Dump();
  }
  // The screen at the last F10 (or at the F10 number `shot`, from 0), UTF-8.
  std::string At(int row, int col, int len, int shot = -1) const {
    if (shots_.empty()) return "(no F10)";
    const auto& rows = shots_.at(shot < 0 ? shots_.size() - 1 : static_cast<size_t>(shot));
    return cp850::ToUtf8(rows[row].substr(static_cast<size_t>(col), static_cast<size_t>(len)));
  }
  std::vector<std::array<std::string, 25>> shots_;
};

inline Money M(int64_t units) { return Money::Units(units); }
inline Money C(int64_t cents) { return Money::FromCents(cents); }

}  // namespace declarix::testing
