// A workstation for the viewer's screen tests: the delivered files, the
// tables opened by the start-up, families written straight into LISTA18
// and RENTA18, and a console that keeps a copy of the screen each time the
// program waits for a key (so every screen page of a run can be looked at
// afterwards).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/items.h"
#include "calc/renta.h"
#include "platform/console/console.h"
#include "platform/os/cp850.h"
#include "platform/table/reclock.h"
#include "shell/context.h"
#include "shell/kit.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/shell_fixture.h"
#include "shell/texts.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/tempdir.h"
#include "view/entravis.h"
#include "view/output.h"

namespace declarix::view::testing {

// The 25 rows of the screen (code page 850) when a key was asked for.
using Shot = std::vector<std::string>;

class RecordingConsole : public console::MemoryConsole {
 public:
  console::Key GetKey() override {
    Shot s;
    for (int r = 0; r < console::kRows; ++r) s.push_back(Row(r));
    shots.push_back(std::move(s));
    return MemoryConsole::GetKey();
  }
  std::vector<Shot> shots;
};

// The row of `shot` that holds `utf8`, or -1.
inline int RowWith(const Shot& shot, const std::string& utf8) {
  const std::string text = cp850::FromUtf8(utf8);
  for (size_t r = 0; r < shot.size(); ++r) {
    if (shot[r].find(text) != std::string::npos) return static_cast<int>(r);
  }
  return -1;
}

// The `len` characters at `col` of the row that holds `label`.
inline std::string ValueAt(const Shot& shot, const std::string& label, int col, int len = 11) {
  const int r = RowWith(shot, label);
  if (r < 0) return "<no " + label + ">";
  return shot[static_cast<size_t>(r)].substr(static_cast<size_t>(col), static_cast<size_t>(len));
}

// What the viewer shows for an amount: the mask, or blanks for 0.
inline std::string Shown(Money m) {
  return m.is_zero() ? std::string(11, ' ') : FormatAmount(m);
}

using Fields = std::vector<std::pair<const char*, std::string>>;
using Amounts = std::initializer_list<std::pair<int, Money>>;

class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() : templates_(areas_) {
    session_.data_dir = dir_.path();
    session_.root_dir = dir_.path() + "/..";
    session_.areas = &areas_;
    shell_ = std::make_unique<shell::Shell>(session_, con_);
    shell_->templates = &templates_;
  }
  void SetUp() override {
    declarix::testing::InstallDelivered(dir_.path());
    con_.Type("-");
    con_.Press(console::key::kEnter);
    ASSERT_TRUE(shell::RedStartUp(sh()));
  }
  void TearDown() override { EXPECT_TRUE(areas_.CloseAll().ok()); }

  shell::Shell& sh() { return *shell_; }
  Session& s() { return session_; }
  RecordingConsole& con() { return con_; }
  table::WorkAreas& areas() { return areas_; }
  const std::string& dir() const { return dir_.path(); }

  // A LISTA18 record: character fields, then dates ("yyyymmdd") and
  // numbers by name.
  void Person(int family, int decl, const Fields& text,
              const std::vector<std::pair<const char*, int64_t>>& numbers = {}) {
    areas_.Select(store::kAreaLista);
    ASSERT_TRUE(table::ADDREC(areas_, 0).ok());
    table::Table* t = areas_.Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(t->PutString("CARACTER", "  ").ok());
    for (const auto& [f, v] : text) {
      const int pos = t->FieldPos(f);
      ASSERT_GT(pos, 0) << f;
      if (t->structure()[static_cast<size_t>(pos - 1)].type == 'D') {
        ASSERT_TRUE(t->PutDate(f, v).ok()) << f;
      } else {
        ASSERT_TRUE(t->PutString(f, v).ok()) << f;
      }
    }
    for (const auto& [f, v] : numbers) ASSERT_TRUE(t->PutNumber(f, v).ok()) << f;
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(areas_.UnlockAll().ok());
  }
  // A RENTA18 item.
  void Item(int family, int decl, const char* apartado, Amounts values,
            const std::string& texto = "") {
    areas_.Select(store::kAreaRenta);
    ASSERT_TRUE(table::ADDREC(areas_, 0).ok());
    table::Table* t = areas_.Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(t->PutString("APARTADO", apartado).ok());
    ASSERT_TRUE(t->PutString("CLAVE", "  ").ok());
    ASSERT_TRUE(t->PutString("TEXTO", cp850::FromUtf8(texto)).ok());
    for (const auto& [n, amount] : values) {
      ASSERT_TRUE(t->PutNumber(store::kRentaValorBase + n, amount.cents()).ok());
    }
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(areas_.UnlockAll().ok());
    areas_.Select(store::kAreaLista);
  }

  // Chooses and reserves the family as the family loop does, with the
  // menu screen behind.
  void ChooseFamily(int family) {
    shell::DrawMenuBackground(sh());
    areas_.Select(store::kAreaLista);
    s().MMENSAJE = "";
    con_.Type(std::to_string(family));
    con_.Press(console::key::kEnter);
    shell::F_RENTA(sh());
    ASSERT_EQ(s().MNUMERO, family);
    con_.shots.clear();
  }

  // Runs the viewer over the keys (the run ends when they run out) and
  // returns the screen pages it showed: the shots of its page breaks.
  std::vector<Shot> View(const std::vector<console::Key>& keys) {
    for (console::Key k : keys) con_.Press(k);
    s().MOPCION = "2";
    con_.shots.clear();
    ENTRAVIS(sh());
    return Pages();
  }
  std::vector<Shot> Pages() const {
    std::vector<Shot> pages;
    for (const Shot& shot : con_.shots) {
      if (shot[23].find("VISUALIZANDO") != std::string::npos) pages.push_back(shot);
    }
    return pages;
  }

  // The vector as the computation leaves it for the return (the same
  // computation the calc command runs).
  Session Computed(int family, int declarant) {
    calc::FamilyData f;
    EXPECT_TRUE(calc::ReadFamily(areas_, family, &f).ok());
    Session out;
    out.areas = &areas_;
    calc::ComputeIncomeReturn(out, f, declarant, calc::CalcMode::kVector);
    areas_.Select(store::kAreaLista);
    return out;
  }

  // Keys typed one by one.
  static std::vector<console::Key> Keys(const std::string& text) {
    std::vector<console::Key> k;
    for (char c : text) k.push_back(console::CharKey(c));
    return k;
  }

  declarix::testing::TempDir dir_;
  Session session_;
  table::WorkAreas areas_;
  RecordingConsole con_;
  shell::RentextoTemplates templates_;
  std::unique_ptr<shell::Shell> shell_;
};

}  // namespace declarix::view::testing
