// The commands prepare and prepare-batch over finished families written
// straight into the tables: files, printed paths, marks, reservations,
// refusals and exit statuses.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "calc/family_fixture.h"
#include "forms/batch.h"
#include "forms/fichepat.h"
#include "forms/submission_format.h"
#include "office/direct_command.h"
#include "platform/os/file.h"
#include "platform/table/workareas.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {
namespace {

using calc::fixture::DataDir;
using namespace money_literals;

struct Output {
  int rc = 0;
  std::string out, err;
};

std::string Slurp(FILE* f) {
  std::rewind(f);
  std::string s;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

class PrepareCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = d_.path() + "/root";
    ::setenv("DECLARIX_ROOT", root_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("DECLARIX_ROOT"); }

  // A finished family: the state on the head record, class "O" and
  // RENIMPRES "- " on every return's record, work income per declarant.
  void Family(int n, char state, int declarants = 1, const char* caracter = "  ") {
    auto fill = [&](int decl) {
      return [=](table::Table& t) {
        DataDir::Put(t.PutNumber("COMUNIDAD", 9));
        DataDir::Text(t, "DECLANOM", "FAMILIA " + std::to_string(n) + "/" + std::to_string(decl));
        DataDir::Text(t, "TIPDECLAR", "O");
        DataDir::Text(t, "RENIMPRES", "- ");
        if (decl == 0) {
          DataDir::Text(t, "ELEDECLAR", std::string(1, state));
          DataDir::Text(t, "CARACTER", caracter);
          if (declarants == 2) DataDir::Text(t, "CONYUCLA", "+");
        }
      };
    };
    for (int d = 0; d <= declarants; ++d) d_.Person(n, d, fill(d));
    for (int d = 1; d <= declarants; ++d)
      d_.Item(n, d, "A ", {{4, 18000.00_eur}, {2, 2000.00_eur}, {10, 1100.00_eur}});
  }

  Output Run(int (*cmd)(const std::string&, const std::vector<std::string>&, FILE*, FILE*),
             std::vector<std::string> args) {
    d_.Close();
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    Output o;
    o.rc = cmd(d_.path(), args, out, err);
    o.out = Slurp(out);
    o.err = Slurp(err);
    return o;
  }

  std::string Field(int family, int decl, const char* field) {
    table::WorkAreas areas;
    EXPECT_TRUE(store::OpenPermanentTables(d_.path(), areas).ok());
    std::string v;
    if (store::GotoDeclarant(areas, family, decl) || (decl == 0 && store::SeekFamily(areas, family)))
      areas.At(store::kAreaLista)->GetString(field, &v);
    return v;
  }

  std::string Path(int family, int decl) {
    return root_ + "/AEAT/100/" + forms::SubmissionFileName(family, decl);
  }

  DataDir d_;
  std::string root_;
};

TEST_F(PrepareCommandTest, SeparateReturnsOfACoupleWithMarking) {
  Family(4, 'S', 2);
  Output o = Run(PrepareCommand, {"4", "--mark", "+"});
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_EQ(o.out, Path(4, 1) + "\n" + Path(4, 2) + "\n");
  EXPECT_TRUE(os::FileExists(Path(4, 1)));
  EXPECT_TRUE(os::FileExists(Path(4, 2)));
  EXPECT_EQ(Field(4, 1, "RENIMPRES"), "+ ");
  EXPECT_EQ(Field(4, 2, "RENIMPRES"), "+ ");
  EXPECT_EQ(Field(4, 0, "CARACTER"), "  ");  // given back
}

TEST_F(PrepareCommandTest, JointReturnWithoutMarkingKeepsTheState) {
  Family(5, 'C', 2);
  Output o = Run(PrepareCommand, {"5"});
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_EQ(o.out, Path(5, 0) + "\n");
  EXPECT_EQ(Field(5, 0, "RENIMPRES"), "- ");
  // Marked "-" the return stays pending with two blanks.
  o = Run(PrepareCommand, {"5", "--mark", "-"});
  EXPECT_EQ(Field(5, 0, "RENIMPRES"), "  ");
}

TEST_F(PrepareCommandTest, RefusalsWriteNothing) {
  Family(1, ' ');        // income data, not finished
  Family(2, '0');        // not activated
  Family(3, 'I', 1, "R ");  // open on a workstation
  struct Case {
    std::vector<std::string> args;
    int rc;
    const char* message;
  } cases[] = {
      {{"1"}, 1, "¡ RENTA SIN ACABAR !"},
      {{"2"}, 1, "¡ RENTA SIN ACABAR !"},
      {{"3"}, 3, "¡ DECLARACION RESERVADA !"},
      {{"9"}, 3, "¡ NO EXISTE !"},
      {{"0"}, 2, "uso:"},
      {{"1", "--mark", "x"}, 2, "uso:"},
      {{}, 2, "uso:"},
  };
  for (const auto& c : cases) {
    Output o = Run(PrepareCommand, c.args);
    EXPECT_EQ(o.rc, c.rc) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_FALSE(os::FileExists(root_ + "/AEAT/100/100001_1.REN"));
  EXPECT_EQ(Field(3, 0, "CARACTER"), "R ");
}

TEST_F(PrepareCommandTest, BatchQuantityClearAndMark) {
  for (int n = 1; n <= 5; ++n) Family(n, 'I');
  Output o = Run(PrepareBatchCommand, {"--from", "2", "--to", "5", "--quantity", "2", "--mark", "+"});
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_EQ(o.out, Path(2, 1) + "\n" + Path(3, 1) + "\n");
  EXPECT_EQ(Field(2, 1, "RENIMPRES"), "+ ");
  EXPECT_EQ(Field(4, 1, "RENIMPRES"), "- ");
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(Field(n, 0, "CARACTER"), "  ") << n;
  // A second run deleting the first one's files takes the rest.
  o = Run(PrepareBatchCommand, {"--from", "0", "--to", "999", "--clear"});
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_EQ(o.out, Path(1, 1) + "\n" + Path(4, 1) + "\n" + Path(5, 1) + "\n");
  EXPECT_FALSE(os::FileExists(Path(2, 1)));
  EXPECT_EQ(Field(1, 1, "RENIMPRES"), "- ");  // not marked without --mark
}

TEST_F(PrepareCommandTest, BatchRefusals) {
  Family(1, 'I');
  EXPECT_EQ(Run(PrepareBatchCommand, {"--from", "5", "--to", "1"}).rc, 2);
  EXPECT_EQ(Run(PrepareBatchCommand, {"--from", "1"}).rc, 2);
  Output none = Run(PrepareBatchCommand, {"--from", "7", "--to", "9"});
  EXPECT_EQ(none.rc, 0);
  EXPECT_NE(none.err.find("¡ NO HAY RENTAS ENTRE LOS LIMITES !"), std::string::npos);
  // Another workstation in option 2.
  table::WorkAreas other;
  ASSERT_TRUE(store::OpenPermanentTables(d_.path(), other).ok());
  ASSERT_TRUE(forms::TakeBatchLock(other));
  Output o = Run(PrepareBatchCommand, {"--from", "0", "--to", "999"});
  EXPECT_EQ(o.rc, 3);
  EXPECT_NE(o.err.find("¡ HAY OTRO USUARIO IMPRIMIENDO RENTAS CONTINUAS !"), std::string::npos);
  EXPECT_FALSE(os::FileExists(Path(1, 1)));
}

// ---- prepare-wealth ----------------------------------------------------------

class PrepareWealthTest : public PrepareCommandTest {
 protected:
  // A family whose wealth return is in `state` (PATIMPRES of the head
  // record), with an account of each declarant worth 3,000,000.
  void WealthFamily(int n, const char* state, int declarants = 1, const char* caracter = "  ") {
    for (int d = 0; d <= declarants; ++d) {
      d_.Person(n, d, [=](table::Table& t) {
        DataDir::Put(t.PutNumber("COMUNIDAD", 5));
        DataDir::Text(t, "DECLANOM", "FAMILIA " + std::to_string(n) + "/" + std::to_string(d));
        DataDir::Text(t, "PATIMPRES", d == 0 ? state : "- ");
        if (d == 0) {
          DataDir::Text(t, "CARACTER", caracter);
          if (declarants == 2) DataDir::Text(t, "CONYUCLA", "+");
        }
      });
    }
    for (int d = 1; d <= declarants; ++d) d_.Wealth(n, d, "D ", 3000000.00_eur, "CUENTA");
  }
  std::string WealthPath(int family, int decl) {
    return root_ + "/AEAT/714/" + forms::WealthFileName(family, decl);
  }
};

TEST_F(PrepareWealthTest, OneFilePerDeclarantAndTheMarks) {
  WealthFamily(4, "- ", 2);
  Output o = Run(PrepareWealthCommand, {"4", "--mark", "+"});
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_EQ(o.out, WealthPath(4, 1) + "\n" + WealthPath(4, 2) + "\n");
  std::string bytes;
  ASSERT_TRUE(os::ReadWholeFile(WealthPath(4, 2), &bytes).ok());
  EXPECT_EQ(bytes.substr(0, 17), "<T714020180A0000>");
  EXPECT_EQ(bytes.substr(bytes.size() - 18), "</T714020180A0000>");
  EXPECT_EQ(Field(4, 1, "PATIMPRES"), "+ ");
  EXPECT_EQ(Field(4, 2, "PATIMPRES"), "+ ");
  EXPECT_EQ(Field(4, 0, "CARACTER"), "  ");  // given back
  // "-" records the returns as processed; without --mark nothing changes.
  o = Run(PrepareWealthCommand, {"4", "--mark", "-"});
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_EQ(Field(4, 1, "PATIMPRES"), "- ");
  Run(PrepareWealthCommand, {"4"});
  EXPECT_EQ(Field(4, 1, "PATIMPRES"), "- ");
}

TEST_F(PrepareWealthTest, RefusalsWriteNothing) {
  WealthFamily(1, "  ");       // in preparation
  WealthFamily(2, "0 ");       // no wealth return
  WealthFamily(3, "- ", 1, "R ");  // open on a workstation
  struct Case {
    std::vector<std::string> args;
    int rc;
    const char* message;
  } cases[] = {
      {{"1"}, 1, "¡ PATRIMONIO SIN ACABAR !"},
      {{"2"}, 1, "¡ PATRIMONIO SIN ACTIVAR !"},
      {{"3"}, 3, "¡ DECLARACION RESERVADA !"},
      {{"9"}, 3, "¡ NO EXISTE !"},
      {{"999"}, 2, "uso:"},
      {{"1", "--mark"}, 2, "uso:"},
  };
  for (const auto& c : cases) {
    Output o = Run(PrepareWealthCommand, c.args);
    EXPECT_EQ(o.rc, c.rc) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_FALSE(os::FileExists(WealthPath(1, 1)));
  EXPECT_FALSE(os::FileExists(WealthPath(2, 1)));
  EXPECT_EQ(Field(3, 0, "CARACTER"), "R ");
}

// A declarant whose file is refused (a figure too wide for its box) is
// listed, not marked, and the status is 1; the other is written and marked.
TEST_F(PrepareWealthTest, AFailedFileIsNotMarked) {
  WealthFamily(6, "- ", 2);
  for (int i = 0; i < 61; ++i) d_.Wealth(6, 1, "O ", 1.00_eur, "OBJETO");
  Output o = Run(PrepareWealthCommand, {"6", "--mark", "+"});
  EXPECT_EQ(o.rc, 1);
  EXPECT_EQ(o.out, WealthPath(6, 2) + "\n");
  EXPECT_NE(o.err.find("006/1"), std::string::npos) << o.err;
  EXPECT_FALSE(os::FileExists(WealthPath(6, 1)));
  EXPECT_EQ(Field(6, 1, "PATIMPRES"), "- ");
  EXPECT_EQ(Field(6, 2, "PATIMPRES"), "+ ");
}

}  // namespace
}  // namespace declarix::office
