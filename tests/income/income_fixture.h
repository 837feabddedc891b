// A workstation started on a fresh data directory with one family written
// straight into LISTA18 and chosen (reserved) as the family loop does, for
// the income entry screens.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/table/reclock.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/shell_fixture.h"
#include "store/items.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::testing {

struct Person {
  int decl;
  const char* name;
  int region = 9;
};

class IncomeTest : public ::testing::Test {
 protected:
  static constexpr int kFamily = 7;

  void SetUp() override {
    InstallDelivered(dir_.path());
    w_ = std::make_unique<Workstation>(dir_.path());
    ASSERT_TRUE(w_->StartUp());
  }

  Workstation& w() { return *w_; }
  table::WorkAreas& areas() { return w_->areas(); }

  // Writes the family's head record and declarant records; `head` are
  // character fields of the head record.
  void AddFamily(const std::vector<Person>& people,
                 const std::vector<std::pair<const char*, const char*>>& head = {}) {
    areas().Select(store::kAreaLista);
    for (const auto& p : people) {
      ASSERT_TRUE(table::ADDREC(areas(), 0).ok());
      table::Table* t = areas().Current();
      ASSERT_TRUE(t->PutNumber("RENTANUM", kFamily).ok());
      ASSERT_TRUE(t->PutNumber("DECLANUM", p.decl).ok());
      ASSERT_TRUE(t->PutString("DECLANOM", p.name).ok());
      ASSERT_TRUE(t->PutNumber("COMUNIDAD", p.region).ok());
      ASSERT_TRUE(t->PutNumber("DIAS", 365).ok());
      ASSERT_TRUE(t->PutString("CARACTER", "  ").ok());
      ASSERT_TRUE(t->PutString("ELEDECLAR", "0").ok());
      ASSERT_TRUE(t->PutString("PATIMPRES", "0 ").ok());
      if (p.decl == 0) {
        for (const auto& [f, v] : head) ASSERT_TRUE(t->PutString(f, v).ok()) << f;
      }
      ASSERT_TRUE(t->Commit().ok());
    }
    EXPECT_TRUE(areas().UnlockAll().ok());
  }

  // A married couple (declarants 0, 1 and 2) with a child who files (3).
  void AddCouple(const std::vector<std::pair<const char*, const char*>>& head = {}) {
    std::vector<std::pair<const char*, const char*>> fields = {
        {"CONYUCLA", "+"}, {"HIJO1CLA", "+"}, {"HIJO1PAR", "HIJO"}};
    fields.insert(fields.end(), head.begin(), head.end());
    AddFamily({{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "MARTIN RUIZ ANA", 12},
               {3, "GARCIA MARTIN LUIS"}},
              fields);
  }

  // Chooses and reserves the family as the family loop does.
  void ChooseFamily() {
    shell::DrawMenuBackground(w().sh());
    areas().Select(store::kAreaLista);
    w().s().MMENSAJE = "";
    w().Type(std::to_string(kFamily));
    w().con().Press(console::key::kEnter);
    shell::F_RENTA(w().sh());
    ASSERT_EQ(w().s().MNUMERO, kFamily);
  }

  // A character field of the head record.
  std::string Head(const char* field) {
    EXPECT_TRUE(store::SeekFamily(areas(), kFamily));
    std::string v;
    EXPECT_TRUE(areas().At(store::kAreaLista)->GetString(field, &v).ok());
    return v;
  }

  // The items of one group, in index order.
  std::vector<store::ItemRecord> Group(int decl, const char* apartado, int n = 18) {
    std::vector<store::ItemRecord> out;
    table::Table* t = areas().At(store::kAreaRenta);
    const Status walked = store::ForEachWithPrefix(*t, store::GroupPrefix(kFamily, decl, apartado),
                             [&](table::Table& tt) {
                               store::ItemRecord r;
                               EXPECT_TRUE(store::ReadItem(tt, store::kRentaValorBase, n, &r).ok());
                               out.push_back(r);
                               return true;
                             });
    EXPECT_TRUE(walked.ok());
    return out;
  }

  // Keys, written as tokens: text, or one of the named keys.
  void Keys(std::initializer_list<std::string> tokens) {
    for (const auto& k : tokens) {
      if (k == "<Enter>") w().con().Press(console::key::kEnter);
      else if (k == "<Esc>") w().con().Press(console::key::kEscape);
      else if (k == "<Del>") w().con().Press(console::key::kDel);
      else if (k == "<Ins>") w().con().Press(console::key::kIns);
      else if (k == "<Up>") w().con().Press(console::key::kUp);
      else if (k == "<PgDn>") w().con().Press(console::key::kPgDn);
      else if (k == "<F10>") w().con().Press(console::key::kF10);
      else w().Type(k);
    }
  }

  TempDir dir_;
  std::unique_ptr<Workstation> w_;
};

}  // namespace declarix::testing
