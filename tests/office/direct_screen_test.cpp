// Family menu option 8 through the in-memory console: the income files of a
// finished family, the marking question after "-", unfinished returns and
// the wealth option.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "forms/forms_fixture.h"
#include "forms/submission_format.h"
#include "office/direct.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/shell_fixture.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {
namespace {

using console::key::kEnter;
using testing::InstallDelivered;
using testing::TempDir;
using testing::Workstation;

// Types a key script: "\r" is Enter, every other byte its own key.
void Script(Workstation& w, const std::string& keys) {
  for (char c : keys) {
    if (c == '\r') {
      w.con().Press(kEnter);
    } else {
      w.Type(std::string(1, c));
    }
  }
}

class DirectScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDelivered(dir_.path());
    w_ = std::make_unique<Workstation>(dir_.path());
    w_->s().root_dir = dir_.path() + "/root";
    ASSERT_TRUE(w_->StartUp());
  }

  Workstation& w() { return *w_; }

  // Family 7 with one declarant, its state and work income.
  void Family(const char* eledeclar, const char* patimpres = "0 ") {
    table::WorkAreas& areas = w().areas();
    for (int d = 0; d <= 1; ++d) {
      areas.Select(store::kAreaLista);
      ASSERT_TRUE(table::ADDREC(areas, 0).ok());
      table::Table* t = areas.Current();
      ASSERT_TRUE(t->PutNumber("RENTANUM", 7).ok());
      ASSERT_TRUE(t->PutNumber("DECLANUM", d).ok());
      ASSERT_TRUE(t->PutString("DECLANOM", "SANZ ROMERO LUIS").ok());
      ASSERT_TRUE(t->PutNumber("COMUNIDAD", 9).ok());
      ASSERT_TRUE(t->PutString("CARACTER", "  ").ok());
      ASSERT_TRUE(t->PutString("TIPDECLAR", "O").ok());
      ASSERT_TRUE(t->PutString("RENIMPRES", "- ").ok());
      ASSERT_TRUE(t->PutString("ELEDECLAR", eledeclar).ok());
      ASSERT_TRUE(t->PutString("PATIMPRES", patimpres).ok());
      ASSERT_TRUE(t->Commit().ok());
    }
    areas.Select(store::kAreaRenta);
    ASSERT_TRUE(table::ADDREC(areas, 0).ok());
    table::Table* t = areas.Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", 7).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", 1).ok());
    ASSERT_TRUE(t->PutString("APARTADO", "A ").ok());
    ASSERT_TRUE(t->PutString("TEXTO", "EMPRESA").ok());
    ASSERT_TRUE(t->PutNumber(store::kRentaValorBase + 4, 2500000).ok());
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(areas.UnlockAll().ok());
    // Chosen and reserved as the family loop does.
    shell::DrawMenuBackground(w().sh());
    areas.Select(store::kAreaLista);
    w().s().MMENSAJE = "";
    w().Type("7");
    w().con().Press(kEnter);
    shell::F_RENTA(w().sh());
    ASSERT_EQ(w().s().MNUMERO, 7);
  }

  std::string Renimpres() {
    EXPECT_TRUE(store::GotoDeclarant(w().areas(), 7, 1));
    std::string v;
    EXPECT_TRUE(w().areas().At(store::kAreaLista)->GetString("RENIMPRES", &v).ok());
    return v;
  }
  std::string File() { return dir_.path() + "/root/AEAT/100/100007_1.REN"; }

  TempDir dir_;
  std::unique_ptr<Workstation> w_;
  forms::ScopedPageCatalogue stand_ins_{forms::fixture::WithStandIns};
};

TEST_F(DirectScreenTest, PreparesTheFileAndMarksItPrinted) {
  Family("I");
  Script(w(), "1\r++-");
  IMPRDIRE(w().sh());
  EXPECT_TRUE(os::FileExists(File()));
  EXPECT_EQ(Renimpres(), "+ ");
}

TEST_F(DirectScreenTest, MinusAtPrepareStillAsksTheMarking) {
  Family("I");
  Script(w(), "1\r-");
  IMPRDIRE(w().sh());  // the script ends at the marking question
  EXPECT_TRUE(w().Shows("¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?")) << w().con().Dump();
  EXPECT_TRUE(w().Shows("PENDIENTE"));
  EXPECT_FALSE(os::FileExists(File()));
  w().Type("-");
  IMPDIRRE(w().sh());
  EXPECT_EQ(Renimpres(), "- ");
  w().Type("--");  // "-" at the prompt, "-" at the marking
  IMPDIRRE(w().sh());
  EXPECT_EQ(Renimpres(), "  ");
  EXPECT_FALSE(os::FileExists(File()));
}

TEST_F(DirectScreenTest, AnUnfinishedReturnIsRefused) {
  Family(" ");
  Script(w(), "1\r");
  IMPRDIRE(w().sh());
  EXPECT_TRUE(w().Shows("¡ RENTA SIN ACABAR !. Pulse una tecla ...")) << w().con().Dump();
  EXPECT_FALSE(os::FileExists(File()));
}

TEST_F(DirectScreenTest, WealthOption) {
  Family("I", "  ");
  Script(w(), "2\r");
  IMPRDIRE(w().sh());
  EXPECT_TRUE(w().Shows("¡ PATRIMONIO SIN ACABAR !. Pulse una tecla ...")) << w().con().Dump();
  // A family without a wealth return is no finished one either.
  w().areas().Select(store::kAreaLista);
  table::Table* head = w().areas().Current();
  ASSERT_TRUE(head->GoTo(w().s().MREGISLIS).ok());
  ASSERT_TRUE(head->LockRecord().ok());
  ASSERT_TRUE(head->PutString("PATIMPRES", "0 ").ok());
  ASSERT_TRUE(head->Commit().ok());
  Script(w(), "2\r");
  IMPRDIRE(w().sh());
  EXPECT_TRUE(w().Shows("¡ PATRIMONIO SIN ACTIVAR !. Pulse una tecla ...")) << w().con().Dump();
  EXPECT_FALSE(os::FileExists(dir_.path() + "/root/AEAT/714/714007_1.PAT"));
}

TEST_F(DirectScreenTest, FinishedWealthIsPreparedAndMarked) {
  Family("I", "- ");
  auto patimpres = [this]() {
    EXPECT_TRUE(store::GotoDeclarant(w().areas(), 7, 1));
    std::string v;
    EXPECT_TRUE(w().areas().At(store::kAreaLista)->GetString("PATIMPRES", &v).ok());
    return v;
  };
  const std::string file = dir_.path() + "/root/AEAT/714/714007_1.PAT";
  // "-" at the preparation writes nothing and still asks the marking; "-"
  // there records the return as processed.
  Script(w(), "2\r");
  IMPRDIRE(w().sh());  // the script ends at the preparation question
  EXPECT_TRUE(w().Shows("PREPARACION FICHEROS INTERNET DE PATRIMONIO")) << w().con().Dump();
  EXPECT_TRUE(w().Shows("OBLIGACION     IMPRESION"));
  EXPECT_TRUE(w().Shows("1.- SANZ ROMERO LUIS"));
  w().Type("--");
  IMPDIRPA(w().sh());
  EXPECT_FALSE(os::FileExists(file));
  EXPECT_EQ(patimpres(), "- ");
  // "+" and "+": the file, its register line, the mark.
  w().Type("++");
  IMPDIRPA(w().sh());
  EXPECT_TRUE(os::FileExists(file));
  EXPECT_EQ(patimpres(), "+ ");
  EXPECT_EQ(w().areas().CurrentArea(), store::kAreaLista);
}

}  // namespace
}  // namespace declarix::office
