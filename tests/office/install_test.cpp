// `declarix install`: a directory ready for every command without the
// interactive program ever having run on it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "calc/calc_command.h"
#include "office/commands.h"
#include "office/direct_command.h"
#include "office/finish_command.h"
#include "office/finish_fixture.h"
#include "platform/os/file.h"

namespace declarix::office {
namespace {

using namespace money_literals;
using testing::Station;
using testing::TempDir;

struct Outcome {
  int status = 0;
  std::string out, err;
};

template <typename F>
Outcome Capture(F run) {
  TempDir tmp;
  FILE* out = std::fopen(tmp.File("out").c_str(), "w+");
  FILE* err = std::fopen(tmp.File("err").c_str(), "w+");
  Outcome r;
  r.status = run(out, err);
  std::fclose(out);
  std::fclose(err);
  EXPECT_TRUE(os::ReadWholeFile(tmp.File("out"), &r.out).ok());
  EXPECT_TRUE(os::ReadWholeFile(tmp.File("err"), &r.err).ok());
  return r;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store::BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", delivered_.path()).ok());
    ::setenv("DECLARIX_DELIVERED", delivered_.path().c_str(), 1);
    ::setenv("DECLARIX_ROOT", root_.path().c_str(), 1);
    data_ = root_.File("RENTA18");
  }
  void TearDown() override {
    ::unsetenv("DECLARIX_DELIVERED");
    ::unsetenv("DECLARIX_ROOT");
  }
  TempDir delivered_, root_;
  std::string data_;
};

TEST_F(InstallTest, LeavesTablesSettingsAndIndexesReady) {
  ASSERT_EQ(RunCommandLine({"install", data_}), 0);
  for (const char* n : {"RENTEXTO.DBF", "RENTABLA.DBF", "LISTA18.DBF", "RENTA18.DBF", "RENMEMOR.MEM",
                        "RENTEXTO.NDX", "RENTA18.NDX", "IMPRE18.NDX", "PATRI18.NDX", "LISTA18.NDX"})
    EXPECT_TRUE(os::FileExists(os::JoinPath(data_, n))) << n;
  for (const char* n : {"LISTA18.RES", "RENTA18.RES", "RENMEMOR.RES"})
    EXPECT_FALSE(os::FileExists(os::JoinPath(data_, n))) << n;
  // Nothing left to build: the next opening finds every index.
  table::WorkAreas areas;
  table::IndexReport report;
  ASSERT_TRUE(store::OpenPermanentTables(data_, areas, &report).ok());
  EXPECT_TRUE(report.built_missing.empty());
  EXPECT_TRUE(areas.CloseAll().ok());
  // A second install of the same release keeps the tables and is harmless.
  EXPECT_EQ(RunCommandLine({"install", data_}), 0);
  EXPECT_TRUE(os::FileExists(os::JoinPath(data_, "LISTA18.DBF")));
  EXPECT_FALSE(os::FileExists(os::JoinPath(data_, "LISTA18.RES")));
}

TEST_F(InstallTest, CalcFinishAndPrepareWorkRightAfterInstall) {
  ASSERT_EQ(RunCommandLine({"install", data_}), 0);
  {
    // A family written straight into the tables the install built.
    Station w(data_);
    ASSERT_TRUE(store::OpenPermanentTables(data_, w.areas()).ok());
    w.AddFamily(4, {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}});
    w.Work(4, 1, 25000.00_eur, 3000.00_eur);
    EXPECT_TRUE(w.areas().CloseAll().ok());
  }
  const Outcome calc = Capture([&](FILE* o, FILE* e) {
    return calc::CalcCommand(data_, {"4", "1"}, o, e);
  });
  ASSERT_EQ(calc.status, 0) << calc.err;
  EXPECT_NE(calc.out.find('{'), std::string::npos);
  const Outcome finish = Capture([&](FILE* o, FILE* e) {
    return FinishCommand(data_, {"4", "--filing", "I"}, o, e);
  });
  ASSERT_EQ(finish.status, 0) << finish.err;
  const Outcome prepare = Capture([&](FILE* o, FILE* e) {
    return PrepareCommand(data_, {"4"}, o, e);
  });
  ASSERT_EQ(prepare.status, 0) << prepare.err;
  EXPECT_FALSE(prepare.out.empty());
}

TEST_F(InstallTest, MissingDeliveredFilesFailWithoutTouchingTheDirectory) {
  ::setenv("DECLARIX_DELIVERED", root_.File("nowhere").c_str(), 1);
  EXPECT_EQ(RunCommandLine({"install", data_}), 1);
  EXPECT_FALSE(os::FileExists(data_));
}

}  // namespace
}  // namespace declarix::office
