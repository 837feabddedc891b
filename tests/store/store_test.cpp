#include "store/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "support/tempdir.h"

namespace declarix::store {
namespace {

using table::Table;
using table::WorkAreas;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", dir_.path()).ok());
    ASSERT_TRUE(os::RenameFile(dir_.File("LISTA18.RES"), dir_.File("LISTA18.DBF")).ok());
    ASSERT_TRUE(os::RenameFile(dir_.File("RENTA18.RES"), dir_.File("RENTA18.DBF")).ok());
  }

  void Open() {
    table::IndexReport report;
    ASSERT_TRUE(OpenPermanentTables(dir_.path(), areas_, &report).ok());
    built_ = report.built_missing;
  }

  void AddItem(int family, int decl, const char* section, int64_t amount_cents) {
    areas_.Select(kAreaRenta);
    ASSERT_TRUE(table::ADDREC(areas_, 0).ok());
    Table* t = areas_.Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(t->PutString("APARTADO", section).ok());
    ASSERT_TRUE(t->PutNumber("VALOR1", amount_cents).ok());
    ASSERT_TRUE(t->Commit().ok());
  }

  void AddPerson(int family, int decl) {
    areas_.Select(kAreaLista);
    ASSERT_TRUE(table::ADDREC(areas_, 0).ok());
    Table* t = areas_.Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(t->Commit().ok());
  }

  testing::TempDir dir_;
  WorkAreas areas_;
  std::vector<std::string> built_;
};

TEST_F(StoreTest, FirstOpenBuildsEveryIndexAndLeavesAreaFiveSelected) {
  Open();
  EXPECT_EQ(built_.size(), 5u);
  EXPECT_EQ(areas_.CurrentArea(), kAreaLista);
  EXPECT_EQ(areas_.Alias(kAreaTexto), "TEXTO");
  EXPECT_EQ(areas_.At(kAreaRenta)->IndexCount(), 3);
  EXPECT_EQ(areas_.At(kAreaRenta)->Order(), kOrderFamilyDeclSection);
}

TEST_F(StoreTest, OnlyTheMissingIndexIsRebuilt) {
  Open();
  AddItem(5, 1, "A ", 100);
  ASSERT_TRUE(areas_.CloseAll().ok());
  struct stat before;
  ASSERT_EQ(::stat(dir_.File("IMPRE18.NDX").c_str(), &before), 0);
  ASSERT_TRUE(os::RemoveFile(dir_.File("RENTA18.NDX")).ok());
  WorkAreas again;
  table::IndexReport report;
  ASSERT_TRUE(OpenPermanentTables(dir_.path(), again, &report).ok());
  ASSERT_EQ(report.built_missing.size(), 1u);
  EXPECT_NE(report.built_missing[0].find("RENTA18.NDX"), std::string::npos);
  struct stat after;
  ASSERT_EQ(::stat(dir_.File("IMPRE18.NDX").c_str(), &after), 0);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// The group of family 5, declarant 1, section "A " is found by the prefix
// "  51A": it must not pick up items of family 51 or 15, nor of section "A1".
TEST_F(StoreTest, GroupPrefixNeverReachesNeighbouringFamilies) {
  Open();
  AddItem(51, 1, "A ", 1);
  AddItem(15, 1, "A ", 2);
  AddItem(5, 1, "A ", 3);
  AddItem(5, 2, "A ", 4);
  AddItem(5, 1, "B ", 5);
  AddItem(5, 1, "A ", 6);
  ASSERT_EQ(GroupPrefix(5, 1, "A "), "  51A");
  areas_.Select(kAreaRenta);
  std::vector<int64_t> seen;
  ASSERT_TRUE(ForEachWithPrefix(*areas_.Current(), GroupPrefix(5, 1, "A "), [&](Table& t) {
                int64_t v = 0;
                EXPECT_TRUE(t.GetNumber("VALOR1", &v).ok());
                seen.push_back(v);
                return true;
              }).ok());
  EXPECT_EQ(seen, (std::vector<int64_t>{3, 6}));  // in the order they were added

  // All sections of the family, all declarants, by section (printing order).
  ASSERT_TRUE(areas_.Current()->SetOrder(kOrderFamilySectionDecl).ok());
  seen.clear();
  ASSERT_TRUE(ForEachWithPrefix(*areas_.Current(), FamilyKey(5) + "A ", [&](Table& t) {
                int64_t v = 0;
                EXPECT_TRUE(t.GetNumber("VALOR1", &v).ok());
                seen.push_back(v);
                return true;
              }).ok());
  EXPECT_EQ(seen, (std::vector<int64_t>{3, 6, 4}));
}

TEST_F(StoreTest, DeclarantIsFoundFromTheHeadRecordAndDeletedOnesAreSkipped) {
  Open();
  AddPerson(7, 0);
  AddPerson(7, 1);
  AddPerson(7, 2);
  AddPerson(8, 0);
  AddPerson(8, 1);
  EXPECT_TRUE(GotoDeclarant(areas_, 7, 2));
  EXPECT_FALSE(GotoDeclarant(areas_, 8, 2));
  EXPECT_FALSE(GotoDeclarant(areas_, 9, 0));
  ASSERT_TRUE(GotoDeclarant(areas_, 7, 2));
  ASSERT_TRUE(table::RECLOCK(areas_, 0).ok());
  ASSERT_TRUE(areas_.Current()->Delete().ok());
  ASSERT_TRUE(areas_.Current()->Commit().ok());
  EXPECT_FALSE(GotoDeclarant(areas_, 7, 2));
  areas_.SetDeletedVisible(true);  // the cover sheet brings it back
  ASSERT_TRUE(GotoDeclarant(areas_, 7, 2));
  EXPECT_TRUE(areas_.Current()->Deleted());
}

TEST_F(StoreTest, FamilyCounterLivesInCharacters61To63OfRecordOne) {
  Open();
  Table* texto = areas_.At(kAreaTexto);
  int n = -1;
  ASSERT_TRUE(ReadFamilyCounter(*texto, &n).ok());
  EXPECT_EQ(n, 0);
  areas_.Select(kAreaTexto);
  ASSERT_TRUE(texto->GoTo(1).ok());
  ASSERT_TRUE(table::RECLOCK(areas_, 0).ok());
  ASSERT_TRUE(WriteFamilyCounter(*texto, 42).ok());
  std::string text;
  ASSERT_TRUE(texto->GetString("TEXTO", &text).ok());
  EXPECT_EQ(text.substr(60, 3), " 42");
  EXPECT_EQ(text.substr(0, 11), "Declaraci\xA2n");  // the fee line is kept
  EXPECT_FALSE(WriteFamilyCounter(*texto, 1000).ok());
  // Record 1 is also the first record in key order.
  ASSERT_TRUE(texto->GoTop().ok());
  EXPECT_EQ(texto->RecNo(), 1u);
}

}  // namespace
}  // namespace declarix::store
