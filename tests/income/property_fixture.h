// Keys for the real-estate and capital income screens, typed as a clerk
// types them, over the income fixture's family (a couple and a child).
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "income/entraren.h"
#include "income/income_fixture.h"

namespace declarix::testing {

// The amount fields of a real-estate element in screen order (groups 1, 2,
// the two windows, the last group).
inline const std::vector<int> kRealEstateOrder = {4,  23, 7,  21, 5,  6,  1,  8,  9,  30, 31, 32,
                                                  33, 10, 24, 25, 26, 27, 28, 29, 16, 17, 18, 14, 15};
inline const std::vector<int> kC1Order = {1,  8,  25, 3,  10, 2,  9,  4,  11, 5,  12, 16,
                                          17, 6,  13, 7,  14, 18, 19, 20, 21, 23, 15};
inline const std::vector<int> kC2Order = {1, 8, 2, 9, 26, 3, 10, 4, 11, 5, 12, 23, 15};

class PropertyTest : public IncomeTest {
 protected:
  void SetUp() override {
    IncomeTest::SetUp();
    AddCouple();
    ChooseFamily();
    // F10 keeps the screen as it is at that moment.
    shell::SetKey(w().sh(), console::key::kF10, [this](shell::Shell&, console::Form&) {
      snaps_.emplace_back();
      for (int r = 0; r < 25; ++r) snaps_.back()[static_cast<size_t>(r)] = w().con().Row(r);
    });
  }

  // Section menu key and declarant.
  void Open(const std::string& menu, const char* decl = "1") {
    if (menu.size() == 1) Keys({menu, "<Enter>", decl});
    else Keys({menu, decl});
  }
  void LeaveAll() { Keys({"<F10>", "-", "-", "-"}); }
  void Run() {
    income::ENTRAREN(w().sh());
    EXPECT_EQ(w().con().pending_keys(), 0u) << w().con().Dump();
  }
  // The screen at the last F10, or at F10 number `snap` (from 0).
  std::string At(int row, int col, int len) const {
    return snaps_.empty() ? "" : Cut(snaps_.back(), row, col, len);
  }
  std::string Snap(size_t snap, int row, int col, int len) const {
    return snap < snaps_.size() ? Cut(snaps_[snap], row, col, len) : "";
  }
  static std::string Cut(const std::array<std::string, 25>& s, int row, int col, int len) {
    return cp850::ToUtf8(s[static_cast<size_t>(row)].substr(static_cast<size_t>(col),
                                                          static_cast<size_t>(len)));
  }

  // One value typed into a field: single-digit fields and amounts with two
  // decimals leave by themselves; anything else needs Enter. "" is Enter.
  // Several tries separated by blanks (the first ones refused); "=x" types
  // x alone; "<Ins>", "<Esc>", "<Enter>", "<F10>" press the key.
  void Value(const std::string& tries, bool single_digit) {
    if (tries.empty()) {
      Keys({"<Enter>"});
      return;
    }
    std::stringstream ss(tries);
    std::string v;
    while (ss >> v) {
      if (v == "<Ins>" || v == "<F10>" || v == "<Esc>" || v == "<Enter>") {
        Keys({v});
        continue;
      }
      if (v[0] == '=') {  // typed as it is, with no Enter (it fills its field)
        Keys({v.substr(1)});
        continue;
      }
      Keys({v});
      const size_t point = v.find('.');
      const bool fills = single_digit || (point != std::string::npos && v.size() - point == 3);
      if (!fills) Keys({"<Enter>"});
    }
  }

  // The amounts of an element in `order` (values by VALOR number; absent:
  // Enter). `after` gives keys typed right after a field's value (a NIF
  // window, a pop-up).
  void Amounts(const std::vector<int>& order, const std::map<int, std::string>& values,
               const std::map<int, std::vector<std::string>>& after = {},
               const std::vector<int>& single = {7, 21, 5, 6, 26}) {
    for (int a : order) {
      auto it = values.find(a);
      const bool one = std::find(single.begin(), single.end(), a) != single.end();
      Value(it == values.end() ? "" : it->second, one);
      if (auto k = after.find(a); k != after.end())
        for (const auto& t : k->second) Keys({t});
    }
  }

  // A new real-estate element with no wealth item, confirmed.
  void NewProperty(const std::string& ref, const std::string& desc,
                   const std::map<int, std::string>& values,
                   const std::map<int, std::vector<std::string>>& after = {}) {
    Keys({"+", "<Enter>"});  // new element, no wealth item
    Keys({ref, "<Enter>", desc, "<Enter>"});
    Amounts(kRealEstateOrder, values, after);
    Keys({"<Enter>"});  // ¿ CORRECTO ?
  }
  // A new capital element ("C1" or "C2") with no wealth item, confirmed.
  void NewCapital(bool c1, const std::string& desc, const std::map<int, std::string>& values,
                  const std::map<int, std::vector<std::string>>& after = {}) {
    Keys({"+", "<Enter>", desc, "<Enter>"});
    Amounts(c1 ? kC1Order : kC2Order, values, after);
    Keys({"<Enter>"});
  }

  std::vector<std::array<std::string, 25>> snaps_;
};

inline Money M(int64_t units) { return Money::Units(units); }
inline Money C(int64_t cents) { return Money::FromCents(cents); }

}  // namespace declarix::testing
