// A workstation started on a fresh data directory, with families written
// straight into LISTA18 and RENTA18, for the finishing screens and the
// finish command. Its console remembers every message line it showed while
// waiting for a key, so a test sees the questions asked in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/money.h"
#include "calc/items.h"
#include "calc/renta.h"
#include "calc/slots.h"
#include "platform/console/console.h"
#include "platform/os/cp850.h"
#include "platform/table/reclock.h"
#include "platform/table/workareas.h"
#include "shell/context.h"
#include "shell/kit.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/texts.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/tempdir.h"

namespace declarix::testing {

// Keeps row 23 each time a key is asked for (when it changed).
class RecordingConsole final : public console::MemoryConsole {
 public:
  console::Key GetKey() override {
    std::string row = RowUtf8(23);
    if (record_every_key || prompts.empty() || prompts.back() != row) {
      prompts.push_back(row);
      screens.push_back(Dump());
    }
    return MemoryConsole::GetKey();
  }
  // Message lines shown while waiting, containing `text`.
  int Asked(const std::string& text) const {
    int n = 0;
    for (const auto& p : prompts) n += p.find(text) != std::string::npos;
    return n;
  }
  int Asked(std::u8string_view text) const {
    return Asked(std::string(reinterpret_cast<const char*>(text.data()), text.size()));
  }
  int Asked(const char8_t* text) const { return Asked(std::u8string_view(text)); }
  int Asked(const char* text) const { return Asked(std::string(text)); }
  // Screens shown while waiting, containing `text`.
  int Showed(const std::string& text) const {
    int n = 0;
    for (const auto& p : screens) n += p.find(text) != std::string::npos;
    return n;
  }
  int Showed(const char8_t* text) const { return Showed(std::string(reinterpret_cast<const char*>(text))); }
  int Showed(const char* text) const { return Showed(std::string(text)); }
  std::vector<std::string> prompts;
  std::vector<std::string> screens;  // the whole screen at each of them
  bool record_every_key = false;     // also when row 23 did not change
};

using Values = std::initializer_list<std::pair<int, Money>>;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct Member {
  int decl;
  std::string name;
  int region = 7;
};

class Station {
 public:
  explicit Station(const std::string& dir) : templates_(areas_) {
    session_.data_dir = dir;
    session_.root_dir = dir + "/..";
    session_.areas = &areas_;
    shell_ = std::make_unique<shell::Shell>(session_, con_);
    shell_->templates = &templates_;
  }
  // Installs the delivered files in `dir` and starts the program on them.
  void Start() {
    Status st = store::BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", session_.data_dir);
    ASSERT_TRUE(st.ok()) << st.ToString();
    con_.Type("-");
    con_.Press(console::key::kEnter);
    ASSERT_TRUE(shell::RedStartUp(sh()));
    con_.prompts.clear();
  }
  shell::Shell& sh() { return *shell_; }
  Session& s() { return session_; }
  RecordingConsole& con() { return con_; }
  table::WorkAreas& areas() { return areas_; }
  bool Shows(const std::string& utf8) const {
    return con_.Dump().find(utf8) != std::string::npos;
  }
  std::string Row(int row) const { return con_.RowUtf8(row); }
  std::string At(int row, int col, int len) const { return con_.TextUtf8(row, col, len); }

  // Keys: text typed as it is, or "<Enter>", "<Esc>", "<Del>".
  void Keys(std::initializer_list<std::string> tokens) {
    for (const auto& k : tokens) {
      if (k == "<Enter>") con_.Press(console::key::kEnter);
      else if (k == "<Esc>") con_.Press(console::key::kEscape);
      else if (k == "<Del>") con_.Press(console::key::kDel);
      else con_.Type(cp850::FromUtf8(k));
    }
  }

  // The family's records: the head record first. `head` are character
  // fields of the head record; every record gets ELEDECLAR " " (income
  // data entered) and PATIMPRES `patimpres`.
  void AddFamily(int family, const std::vector<Member>& people, const Fields& head = {},
                 const std::string& patimpres = "0 ") {
    areas_.Select(store::kAreaLista);
    for (const auto& p : people) {
      ASSERT_TRUE(table::ADDREC(areas_, 0).ok());
      table::Table* t = areas_.Current();
      Put(t->PutNumber("RENTANUM", family));
      Put(t->PutNumber("DECLANUM", p.decl));
      Put(t->PutString("DECLANOM", cp850::FromUtf8(p.name)));
      Put(t->PutNumber("COMUNIDAD", p.region));
      Put(t->PutNumber("DIAS", 365));
      Put(t->PutDate("PERIODO", "20181231"));
      Put(t->PutDate("DECLANAC", "19700101"));
      Put(t->PutString("CARACTER", "  "));
      Put(t->PutString("ELEDECLAR", " "));
      Put(t->PutString("PATIMPRES", patimpres));
      if (p.decl == 0) {
        for (const auto& [f, v] : head) Put(t->PutString(f, v));
      }
      Put(t->Commit());
    }
    EXPECT_TRUE(areas_.UnlockAll().ok());
  }

  // A RENTA18 item of a section and/or a wealth class.
  // Returns its record number.
  uint32_t Item(int family, int decl, const char* apartado, Values values,
                const std::string& texto = "ELEMENTO", const char* clave = "  ",
                Money valor = Money(), int element = 1) {
    areas_.Select(store::kAreaRenta);
    EXPECT_TRUE(table::ADDREC(areas_, 0).ok());
    table::Table* t = areas_.Current();
    const uint32_t recno = t->RecNo();
    Put(t->PutNumber("RENTANUM", family));
    Put(t->PutNumber("DECLANUM", decl));
    Put(t->PutString("APARTADO", apartado));
    Put(t->PutNumber("ELEMENTO", element));
    Put(t->PutString("CLAVE", clave));
    Put(t->PutString("TEXTO", texto));
    Put(t->PutNumber("VALOR", valor.cents()));
    for (const auto& [n, amount] : values) Put(t->PutNumber(store::kRentaValorBase + n, amount.cents()));
    Put(t->Commit());
    EXPECT_TRUE(areas_.UnlockAll().ok());
    areas_.Select(store::kAreaLista);
    return recno;
  }

  // Writes `text` over field `field` (1-based) of record `recno` of the
  // closed table file `file`, as someone editing the file by hand.
  void Overwrite(const std::string& file, uint32_t recno, int field, const std::string& text) {
    std::FILE* fp = std::fopen((session_.data_dir + "/" + file).c_str(), "r+b");
    ASSERT_NE(fp, nullptr);
    unsigned char h[32];
    ASSERT_EQ(std::fread(h, 1, 32, fp), 32u);
    const long header = h[8] | (h[9] << 8);
    const long record = h[10] | (h[11] << 8);
    long offset = 1;  // the deletion mark
    for (int i = 1; i < field; ++i) {
      unsigned char d[32];
      ASSERT_EQ(std::fseek(fp, 32L * i, SEEK_SET), 0);
      ASSERT_EQ(std::fread(d, 1, 32, fp), 32u);
      offset += d[16];
    }
    ASSERT_EQ(std::fseek(fp, header + record * static_cast<long>(recno - 1) + offset, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), fp), text.size());
    std::fclose(fp);
  }

  // A wealth item (no income section).
  void Wealth(int family, int decl, const char* clave, Money valor, const std::string& texto) {
    Item(family, decl, "  ", {}, texto, clave, valor);
  }

  // Work income of a declarant: gross `gross`, withheld `withheld`.
  void Work(int family, int decl, Money gross, Money withheld) {
    Item(family, decl, "A ", {{4, gross}, {2, withheld}}, "EMPRESA");
  }

  // The differential result of a return as the `calc` command computes it
  // (driver and liquidation, mode SI).
  Money Result(int family, int decl) {
    calc::FamilyData f;
    Status st = calc::ReadFamily(areas_, family, &f);
    EXPECT_TRUE(st.ok()) << st.ToString();
    Session scratch;
    scratch.areas = &areas_;
    calc::ComputeIncomeReturn(scratch, f, decl, calc::CalcMode::kVector);
    areas_.Select(store::kAreaLista);
    return scratch.A_LIQUI[calc::liq::kResult] - scratch.A_LIQUI[calc::liq::kPreviousSelfAssessment];
  }

  // Makes the result of a declarant `target` with a previous self-assessment
  // of the year (DC.V26), which only moves the amount due.
  void SetResult(int family, int decl, Money target) {
    const Money r = Result(family, decl);
    Item(family, decl, "DC", {{26, r - target}}, "AUTOLIQUIDACION ANTERIOR");
  }

  // Chooses and reserves the family as the family loop does.
  void Choose(int family) {
    shell::DrawMenuBackground(sh());
    areas_.Select(store::kAreaLista);
    session_.MMENSAJE = "";
    con_.Type(std::to_string(family));
    con_.Press(console::key::kEnter);
    shell::F_RENTA(sh());
    ASSERT_EQ(session_.MNUMERO, family);
    con_.prompts.clear();
  }

  // A field of a family's record (0 the head record), as text.
  std::string Field(int family, int decl, const char* field) {
    EXPECT_TRUE(store::GotoDeclarant(areas_, family, decl)) << family << "/" << decl;
    std::string v;
    EXPECT_TRUE(areas_.At(store::kAreaLista)->GetString(field, &v).ok());
    return v;
  }
  Money Amount(int family, int decl, const char* field) {
    EXPECT_TRUE(store::GotoDeclarant(areas_, family, decl)) << family << "/" << decl;
    int64_t cents = 0;
    EXPECT_TRUE(areas_.At(store::kAreaLista)->GetNumberScaled(field, 2, &cents).ok()) << field;
    return Money::FromCents(cents);
  }

  static void Put(const Status& s) { EXPECT_TRUE(s.ok()) << s.ToString(); }

 private:
  Session session_;
  table::WorkAreas areas_;
  RecordingConsole con_;
  shell::RentextoTemplates templates_;
  std::unique_ptr<shell::Shell> shell_;
};

}  // namespace declarix::testing
