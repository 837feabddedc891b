// The commands prepare and prepare-batch over finished families written
// straight into the tables: files, printed paths, marks, reservations,
// refusals and exit statuses.

#include "office/direct_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "calc/family_fixture.h"
#include "forms/batch.h"
#include "forms/fichepat.h"
#include "forms/forms_fixture.h"
#include "forms/submission_format.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "platform/table/workareas.h"
#include "shell/locks.h"
#include "store/family.h"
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
      EXPECT_TRUE(areas.At(store::kAreaLista)->GetString(field, &v).ok());
    return v;
  }

  std::string Path(int family, int decl) {
    return root_ + "/AEAT/100/" + forms::SubmissionFileName(family, decl);
  }

  DataDir d_;
  std::string root_;
  forms::ScopedPageCatalogue stand_ins_{forms::fixture::WithStandIns};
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
  Family(3, 'I');  // open on a workstation (below)
  d_.Close();
  table::WorkAreas desk;
  ASSERT_TRUE(store::OpenPermanentTables(d_.path(), desk).ok());
  ASSERT_TRUE(store::SeekFamily(desk, 3));
  bool stale = false;
  ASSERT_TRUE(store::TakeFamily(*desk.At(store::kAreaLista), &stale).ok());
  EXPECT_TRUE(desk.UnlockAll().ok());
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
    // One clean message: the program's name once, the family once.
    if (c.rc != 2) {
      EXPECT_EQ(o.err, "declarix: familia " + c.args[0] + ": " + c.message + "\n");
    }
  }
  EXPECT_FALSE(os::FileExists(root_ + "/AEAT/100/100001_1.REN"));
  EXPECT_EQ(Field(3, 0, "CARACTER"), "R ");
}

// Marks left by a workstation or a batch that ended (nobody holds them)
// are cleared by the command that meets them, which says so; a batch takes
// only the marks inside its own limits.
TEST_F(PrepareCommandTest, StaleMarksAreClearedWhereMet) {
  Family(6, 'I', 1, "R ");
  Family(7, 'I', 1, "I ");
  Family(8, 'I', 1, "I ");
  Output o = Run(PrepareCommand, {"6"});
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_NE(o.err.find("familia 6: ¡ RESERVA ANTERIOR LIBERADA !"), std::string::npos) << o.err;
  EXPECT_EQ(o.out, Path(6, 1) + "\n");
  EXPECT_EQ(Field(6, 0, "CARACTER"), "  ");
  o = Run(PrepareBatchCommand, {"--from", "8", "--to", "20"});
  ASSERT_EQ(o.rc, 0) << o.err;
  EXPECT_EQ(o.out, Path(8, 1) + "\n");
  EXPECT_NE(o.err.find("1 ¡ RESERVAS ANTERIORES LIBERADAS !"), std::string::npos) << o.err;
  EXPECT_EQ(Field(7, 0, "CARACTER"), "I ");  // outside the limits: left alone
  EXPECT_EQ(Field(8, 0, "CARACTER"), "  ");
  EXPECT_FALSE(os::FileExists(Path(7, 1)));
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

TEST_F(PrepareCommandTest, FlaggedPagesWithoutTheirRoutineLeaveTheReturnsPending) {
  // A catalogue without page 2 (work income, flagged on these returns).
  forms::ScopedPageCatalogue without_page_2(
      [](int page) { return page == 2 ? nullptr : forms::fixture::WithStandIns(page); });
  const std::string message = forms::MissingPagesText({2});
  ASSERT_EQ(message, "FALTAN PAGINAS 2");
  Family(6, 'S', 2);
  Output o = Run(PrepareCommand, {"6", "--mark", "+"});
  EXPECT_EQ(o.rc, 1);
  EXPECT_EQ(o.out, "");
  // Each return is listed with the pages it lacks.
  auto listed = [](const std::string& err, const std::string& label, const std::string& why) {
    const size_t at = err.find("declarix: " + label);
    if (at == std::string::npos) return false;
    const std::string line = err.substr(at, err.find('\n', at) - at);
    const std::string tail = ": InvalidArgument: " + why;
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(listed(o.err, "006/1.- FAMILIA 6/1", message)) << o.err;
  EXPECT_TRUE(listed(o.err, "006/2.- FAMILIA 6/2", message)) << o.err;
  EXPECT_FALSE(os::FileExists(Path(6, 1)));
  EXPECT_FALSE(os::FileExists(Path(6, 2)));
  EXPECT_EQ(Field(6, 1, "RENIMPRES"), "- ");
  EXPECT_EQ(Field(6, 2, "RENIMPRES"), "- ");
  EXPECT_EQ(Field(6, 0, "CARACTER"), "  ");
  // The batch run: listed in its report, left pending, selection cleared.
  o = Run(PrepareBatchCommand, {"--from", "6", "--to", "6", "--mark", "+"});
  EXPECT_EQ(o.rc, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(listed(o.err, "006/1.- FAMILIA 6/1", message)) << o.err;
  EXPECT_EQ(Field(6, 1, "RENIMPRES"), "- ");
  EXPECT_EQ(Field(6, 2, "RENIMPRES"), "- ");
  EXPECT_EQ(Field(6, 0, "CARACTER"), "  ");
  EXPECT_FALSE(os::FileExists(Path(6, 1)));
}

// `prepare F --mark +` racing `prepare-batch --clear` over other families,
// round after round: the preparation starts once the batch has begun (its
// selection is on the register), so none of its files is a "previous" one.
// Every file the preparation reports written exists, every return marked
// printed has its file, and every file the register lists exists.
TEST_F(PrepareCommandTest, PreparationRacingABatchClearNeverLosesAFile) {
  Family(1, 'I');
  for (int n = 2; n <= 6; ++n) Family(n, 'I');
  d_.Close();
  constexpr int kRounds = 25;
  int written = 0, refused = 0;
  auto run_child = [&](int (*cmd)(const std::string&, const std::vector<std::string>&, FILE*, FILE*),
                       std::vector<std::string> args, const std::string& out_path) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    FILE* out = std::fopen(out_path.c_str(), "w");
    FILE* err = std::fopen((out_path + ".err").c_str(), "w");
    const int rc = cmd(d_.path(), args, out, err);
    std::fclose(out);
    std::fclose(err);
    ::_exit(rc);
  };
  auto wait_rc = [](pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {  // family 1's return sent: pending again for this round
      table::WorkAreas a;
      ASSERT_TRUE(store::OpenPermanentTables(d_.path(), a).ok());
      ASSERT_TRUE(store::GotoDeclarant(a, 1, 1));
      ASSERT_TRUE(table::RECLOCK(a, 0).ok());
      ASSERT_TRUE(a.Current()->PutString("RENIMPRES", "- ").ok());
      ASSERT_TRUE(a.CloseAll().ok());
    }
    const std::string batch_out = d_.File("batch.out"), prep_out = d_.File("prep.out");
    const pid_t batch = run_child(PrepareBatchCommand, {"--from", "2", "--to", "6", "--clear"}, batch_out);
    ASSERT_GT(batch, 0);
    // Wait for the batch's selection (or its end).
    for (int i = 0; i < 5000; ++i) {
      if (Field(2, 0, "CARACTER") == "I " || ::waitpid(batch, nullptr, WNOHANG) != 0) break;
      ::usleep(200);
    }
    ::usleep(static_cast<useconds_t>((round % 5) * 1000));
    const pid_t prep = run_child(PrepareCommand, {"1", "--mark", "+"}, prep_out);
    ASSERT_GT(prep, 0);
    const int prep_rc = wait_rc(prep);
    wait_rc(batch);
    std::string reported;
    ASSERT_TRUE(os::ReadWholeFile(prep_out, &reported).ok());
    if (prep_rc == 0) {
      ++written;
      EXPECT_EQ(reported, Path(1, 1) + "\n");
      EXPECT_TRUE(os::FileExists(Path(1, 1))) << "reported written, then lost";
    } else {
      ++refused;
      EXPECT_EQ(reported, "");
    }
    if (Field(1, 1, "RENIMPRES") == "+ ")
      EXPECT_TRUE(os::FileExists(Path(1, 1))) << "marked printed without its file";
    table::WorkAreas reg;
    ASSERT_TRUE(reg.Use(1, d_.File("INTERREN.DBF")).ok());
    for (Status st = reg.Current()->GoTop(); st.ok() && !reg.Current()->Eof(); st = reg.Current()->Skip(1)) {
      std::string texto, bare;
      EXPECT_TRUE(reg.Current()->GetString("TEXTO", &texto).ok());
      ASSERT_TRUE(forms::RegisterFileName(texto, &bare)) << texto;
      EXPECT_TRUE(os::FileExists(root_ + "/AEAT/100/" + bare)) << "registered but missing: " << bare;
    }
  }
  std::printf("race: %d preparations written, %d refused while the register was busy\n", written,
              refused);
  EXPECT_GT(written, 0);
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
  ASSERT_TRUE(forms::TakeBatchLock(other).ok());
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
  WealthFamily(3, "- ");       // open on a workstation (below)
  d_.Close();
  table::WorkAreas desk;
  ASSERT_TRUE(store::OpenPermanentTables(d_.path(), desk).ok());
  ASSERT_TRUE(store::SeekFamily(desk, 3));
  bool stale = false;
  ASSERT_TRUE(store::TakeFamily(*desk.At(store::kAreaLista), &stale).ok());
  EXPECT_TRUE(desk.UnlockAll().ok());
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
