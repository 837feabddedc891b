// The viewer's text pages and the submission files of a fixed set of
// families (forms/golden_families.h) compared byte for byte with the files
// under tests/forms/golden/, which were produced by this same test. Any
// change of a page line or a file byte shows here; a change that mends a
// fault is written again with DECLARIX_GOLDEN_WRITE=1 and explained in its
// commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "calc/items.h"
#include "calc/renta.h"
#include "forms/ficheren.h"
#include "forms/golden_families.h"
#include "forms/return_file.h"
#include "platform/os/file.h"
#include "shell/locks.h"
#include "store/store.h"
#include "view/entravis.h"
#include "view/view_fixture.h"
#include "view/visuro.h"

namespace declarix {
namespace {

class Golden : public view::testing::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    std::vector<testing::golden::Person> people;
    std::vector<testing::golden::ItemRow> items;
    testing::golden::Families(&people, &items);
    for (const auto& p : people) {
      view::testing::Fields text;
      for (const auto& [f, v] : p.text) text.push_back({f, v});
      Person(p.family, p.decl, text, p.numbers);
    }
    for (const auto& r : items) WriteItem(r);
  }

  void WriteItem(const testing::golden::ItemRow& r) {
    areas().Select(store::kAreaRenta);
    ASSERT_TRUE(table::ADDREC(areas(), 0).ok());
    table::Table* t = areas().Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", r.family).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", r.decl).ok());
    ASSERT_TRUE(t->PutString("APARTADO", r.apartado).ok());
    ASSERT_TRUE(t->PutString("CLAVE", "  ").ok());
    ASSERT_TRUE(t->PutString("TEXTO", r.texto).ok());
    for (const auto& [n, m] : r.values) {
      ASSERT_TRUE(t->PutNumberScaled(store::kRentaValorBase + n, 2, m.cents()).ok());
    }
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(areas().UnlockAll().ok());
    areas().Select(store::kAreaLista);
  }

  // Every page of the viewer for the return, as the text-file route writes
  // it, sheet by sheet.
  std::string ViewerPages(int family, int decl) {
    calc::FamilyData f;
    EXPECT_TRUE(calc::ReadFamily(areas(), family, &f, calc::ItemValues::kAll).ok());
    calc::ComputeIncomeReturn(s(), f, decl, calc::CalcMode::kVector);
    s().MMENUVIS = decl == 0 ? s().MMENUDECLA : std::string(1, static_cast<char>('0' + decl));
    uint32_t record = s().MREGISLIS;
    if (decl != 0) {
      EXPECT_TRUE(store::GotoDeclarant(areas(), family, decl));
      record = areas().Current()->RecNo();
    }
    areas().Select(store::kAreaLista);
    s().MOPCION = "3";
    s().mem.MMEMIMPWIN = "+";
    std::string out;
    for (const char* code : {"1 ", "3 ", "4 ", "5 ", "6 ", "7 ", "8 ", "9 ", "10", "11", "12",
                             "13", "14", "15", "16", "18", "19", "20", "21", "L1", "L2",
                             "L3"}) {
      view::PageRoutine routine = view::RoutineOf(code);
      if (!routine) continue;
      view::Viewer v(sh());
      v.declarant = decl;
      v.record = record;
      v.family = f;
      v.MPAGACTU = 1;
      for (;;) {
        v.MPAGCOMP = 1;
        routine(v);
        areas().Select(store::kAreaLista);
        out += "==== PAGINA " + std::string(code) + "/" + std::to_string(v.MPAGACTU) + "\n";
        out += v.out.dev.Take();
        if (!v.failure.ok()) out += "FALLO: " + v.failure.ToString() + "\n";
        if (v.MPAGACTU >= v.MPAGCOMP) break;
        ++v.MPAGACTU;
      }
    }
    return out;
  }

  // The submission file of the return, or the refusal.
  std::string SubmissionFile(int family, int decl) {
    std::string bytes;
    const Status st = testing::WriteReturnFile(areas(), dir(), family, decl, &bytes);
    return st.ok() ? bytes : "REFUSED: " + st.ToString() + "\n";
  }
};

TEST_F(Golden, ViewerPagesAndSubmissionFilesAreUnchanged) {
  const bool write = std::getenv("DECLARIX_GOLDEN_WRITE") != nullptr;
  for (const auto& [family, decl] : testing::golden::Returns()) {
    shell::ReleaseFamily(sh());
    ChooseFamily(family);
    const std::string got = ViewerPages(family, decl) + "==== FICHERO\n" +
                            SubmissionFile(family, decl);
    const std::string name = std::string(DX_SOURCE_DIR) + "/tests/forms/golden/" +
                             std::to_string(family) + "_" + std::to_string(decl) + ".txt";
    if (write) {
      ASSERT_TRUE(os::WriteWholeFile(name, got).ok()) << name;
      continue;
    }
    std::string want;
    ASSERT_TRUE(os::ReadWholeFile(name, &want).ok()) << name;
    if (got == want) continue;
    // The first differing line, to read the failure without a diff tool.
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const size_t line_start = want.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line_start == std::string::npos ? 0 : line_start + 1;
    ADD_FAILURE() << name << " differs at byte " << at << ":\n  want: "
                  << want.substr(from, want.find('\n', at) - from) << "\n  got:  "
                  << got.substr(from, got.find('\n', at) - from);
  }
}

}  // namespace
}  // namespace declarix
