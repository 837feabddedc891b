// The submission file: its name, envelope, page tags, page D in every
// variant, and files written from finished families in the tables with
// their register.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "calc/figures.h"
#include "calc/slots.h"
#include "forms/ficheren.h"
#include "forms/forms_fixture.h"
#include "forms/submission_format.h"
#include "platform/os/fault.h"
#include "platform/os/file.h"
#include "store/schema.h"

namespace declarix::forms {
namespace {

using namespace money_literals;
using namespace calc::liq;
using fixture::MemoryReturn;

TEST(SubmissionFormat, NamesAndRegisterTexts) {
  EXPECT_EQ(SubmissionFileName(12, 3), "100012_3.REN");
  EXPECT_EQ(RegisterText(5, 0), "\\AEAT\\100\\100005_0.REN");
  std::string bare;
  EXPECT_TRUE(RegisterFileName(RegisterText(998, 8), &bare));
  EXPECT_EQ(bare, "100998_8.REN");
  // Anything else a register record might hold never names a file to delete.
  for (const char* bad : {"\\AEAT\\100\\..\\..\\RENT", "\\AEAT\\100\\100005_0.DBF",
                          "\\AEAT\\100\\1000a5_0.REN", "\\AEAT\\100\\100005_", ""}) {
    EXPECT_FALSE(RegisterFileName(bad, &bare)) << bad;
  }
}

TEST(SubmissionFormat, EnvelopePartsHaveTheirLengths) {
  const std::string e = EnvelopeStart();
  struct Part {
    size_t length;
    std::string text;
  } parts[] = {{17, "<T100020180A0000>"}, {5, "<AUX>"},  {70, std::string(70, ' ')},
               {4, "1.00"},               {4, "    "},   {9, kDeveloperNif},
               {213, std::string(213, ' ')}, {6, "</AUX>"}};
  size_t at = 0;
  for (const auto& p : parts) {
    ASSERT_EQ(p.text.size(), p.length);
    EXPECT_EQ(e.substr(at, p.length), p.text) << "at " << at;
    at += p.length;
  }
  EXPECT_EQ(e.size(), at);
  EXPECT_EQ(std::string(kClosing), "</T100020180A0000>");
  EXPECT_EQ(std::string(kClosing).size(), 18u);
}

TEST(SubmissionFormat, PageTags) {
  struct Case {
    int page, region, tag;
  } cases[] = {{1, 1, 1},   {2, 1, 4},   {3, 1, 5},   {19, 1, 21}, {20, 1, 22},
               {21, 1, 24}, {21, 4, 25}, {21, 5, 25}, {21, 8, 26}, {21, 9, 27},
               {21, 11, 27}, {21, 12, 28}, {21, 16, 28}, {21, 17, 29}, {21, 21, 29},
               {22, 1, 32}, {23, 1, 33}, {24, 1, 34}, {kPageD, 1, 35}};
  for (const auto& c : cases) EXPECT_EQ(PageTag(c.page, c.region), c.tag) << c.page << "/" << c.region;
  EXPECT_EQ(OpenTag(27), "<T10027000>");
  EXPECT_EQ(CloseTag(3), "</T10003000>");
}

// ---- Page D ------------------------------------------------------------------

struct PageDCase {
  const char* name;
  int decl;
  Money result;          // slot 220
  char fraccionar;
  bool account;
  Money spouse_cuota;    // the other spouse's stored result (suspension)
  bool suspende;
  Money previous;        // slot 143
  Money cuota;           // the return's stored result
  Money R;
  const char* suspended;
  const char* payment;   // the boxes after the fixed first part, up to the account
  bool account_box;
};

const char kAccount[] = "21001234561234567890AB";

TEST(PageD, EveryVariantHas796Characters) {
  const PageDCase cases[] = {
      {"refund asked with an account", 1, -(250.00_eur), '+', true, {}, false, {}, {},
       -(250.00_eur), "0", "00" "0000000000000" "0" "00" "0000000000000" "1" "0000000025000", true},
      {"refund renounced", 1, -(250.00_eur), '-', true, {}, false, {}, {}, -(250.00_eur), "0",
       "00" "0000000000000" "0" "00" "0000000000000" "2" "0000000025000", false},
      {"split in two with an account", 1, 1000.00_eur, '+', true, {}, false, {}, {}, 1000.00_eur,
       "0", "01" "0000000060000" "3" "01" "0000000040000" "0" "0000000000000", true},
      {"split in two without an account", 1, 1000.00_eur, '+', false, {}, false, {}, {},
       1000.00_eur, "0", "01" "0000000060000" "1" "10" "0000000000000" "0" "0000000000000",
       false},
      {"paid at once", 1, 1000.01_eur, '-', true, {}, false, {}, {}, 1000.01_eur, "0",
       "10" "0000000100001" "3" "00" "0000000000000" "0" "0000000000000", true},
      {"zero", 1, Money(), ' ', true, {}, false, {}, {}, Money(), "0",
       "00" "0000000000000" "0" "00" "0000000000000" "0" "0000000000000", false},
      {"suspension: the spouse's refund lowers the payment", 1, 500.00_eur, '+', false,
       -(300.00_eur), true, {}, {}, 200.00_eur, "1",
       "01" "0000000012000" "1" "10" "0000000000000" "0" "0000000000000", false},
      {"suspension: a change of sign gives zero", 2, 500.00_eur, '+', false, -(800.00_eur), true,
       {}, {}, Money(), "1", "00" "0000000000000" "0" "00" "0000000000000" "0" "0000000000000",
       false},
      {"suspension: a refund kept below zero", 2, -(500.00_eur), '+', true, 200.00_eur, true, {},
       {}, -(300.00_eur), "1",
       "00" "0000000000000" "0" "00" "0000000000000" "1" "0000000030000", true},
      {"complementary return pays the stored result", 1, 700.00_eur, '-', false, {}, false,
       400.00_eur, 300.00_eur, 700.00_eur, "0",
       "10" "0000000030000" "1" "00" "0000000000000" "0" "0000000000000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryReturn m;
    m.Record(1).Set("DECLANOM", "A");
    m.Record(2).Set("DECLANOM", "B");
    m.records.head.Set("ELEDECLAR", "S");
    m.records.head.Set("SUSPENDE", c.suspende ? "+" : "-");
    m.Record(c.decl).Set("FRACCIONAR", std::string(1, c.fraccionar));
    m.Record(c.decl).Set("CUOTA", MemoryReturn::Amount(c.cuota));
    m.Record(3 - c.decl).Set("CUOTA", MemoryReturn::Amount(c.spouse_cuota));
    if (c.account) m.Item(c.decl, "  ", {}, kAccount, "BA");
    m.Item(3 - c.decl, "  ", {}, "99999999999999999999XX", "BA");  // the other one's account
    m.s.A_LIQUI[kResult] = c.result;
    m.s.A_LIQUI[kPreviousSelfAssessment] = c.previous;
    m.s.A_LIQUI[kGeneralLiquidBase] = 20000.00_eur;
    m.s.A_LIQUI[kPendingGeneralLosses] = 500.00_eur;
    m.s.A_LIQUI[kSavingsLiquidBase] = 120.00_eur;
    m.s.A_LIQUI[kStateTaxRest] = 1500.00_eur;
    m.s.A_LIQUI[kStateTaxOnMinimum] = 500.00_eur;
    m.s.A_LIQUI[kStateSavingsTax] = 11.40_eur;
    m.s.A_LIQUI[kRegionalTaxRest] = 1400.00_eur;
    m.s.A_LIQUI[kRegionalTaxOnMinimum] = 450.00_eur;
    m.s.A_LIQUI[kRegionalSavingsTax] = 11.40_eur;
    m.s.A_LIQUI[kStateNetTax] = 1011.40_eur;
    m.s.A_LIQUI[kRegionalNetTax] = 961.40_eur;
    calc::DeriveGrossTaxes(m.s);  // as the scales leave them
    const std::string d = m.Page(IMPRD, c.decl);
    ASSERT_EQ(d.size(), 796u);
    SubmissionLine fixed;
    F_IMPR(fixed, c.R);
    const std::string r = fixed.text();
    EXPECT_EQ(d.substr(0, 91), "0000001950000" "0000000012000" "0000000101140" "0000000096140"
                                   "0000000101140" "0000000096140" + r)
        << d.substr(0, 91);
    EXPECT_EQ(d.substr(91, 1), "1");  // separate returns
    EXPECT_EQ(d.substr(92, 1), c.suspended);
    SubmissionLine prev;
    F_IMPR(prev, c.previous.is_zero() ? Money() : c.cuota);
    EXPECT_EQ(d.substr(93, 13), prev.text());
    const std::string pay = c.payment;
    EXPECT_EQ(d.substr(106, pay.size()), pay);
    const std::string acc = d.substr(106 + pay.size(), 34);
    EXPECT_EQ(acc, c.account_box ? std::string("ES") + kAccount + std::string(10, ' ')
                                 : std::string(34, ' '));
    EXPECT_EQ(d.substr(106 + pay.size() + 34), std::string(611, ' '));
  }
}

TEST(PageD, JointReturnTakesTheFamilysAccountAndMark) {
  MemoryReturn m;
  m.Record(1);
  m.Record(2);
  m.records.head.Set("ELEDECLAR", "C");
  m.records.head.Set("FRACCIONAR", "+");
  m.Item(1, "  ", {}, "11111111111111111111XX", "BA");
  m.Item(0, "  ", {}, kAccount, "BA");
  m.s.A_LIQUI[kResult] = -(10.00_eur);
  const std::string d = m.Page(IMPRD, 0);
  EXPECT_EQ(d.substr(91, 2), "20");
  EXPECT_EQ(d.substr(137, 1), "1");
  EXPECT_EQ(d.substr(151, 24), std::string("ES") + kAccount);
}

// ---- Files from the tables -------------------------------------------------

class SubmissionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    s_.data_dir = d_.path();
    s_.root_dir = d_.path() + "/root";
    s_.areas = &d_.areas();
  }
  // A finished individual return of a single declarant with work income.
  void Single(int family, const char* name) {
    d_.Person(family, 0, [&](table::Table& t) {
      calc::fixture::DataDir::Put(t.PutNumber("COMUNIDAD", 9));
      calc::fixture::DataDir::Text(t, "ELEDECLAR", "I");
      calc::fixture::DataDir::Text(t, "DECLANOM", name);
    });
    d_.Person(family, 1, [&](table::Table& t) {
      calc::fixture::DataDir::Put(t.PutNumber("COMUNIDAD", 9));
      calc::fixture::DataDir::Text(t, "DECLANOM", name);
      calc::fixture::DataDir::Text(t, "TIPDECLAR", "O");
      calc::fixture::DataDir::Text(t, "RENIMPRES", "- ");
    });
    d_.Item(family, 1, "A ", {{4, 21000.00_eur}, {2, 3000.00_eur}, {10, 1300.00_eur}});
  }
  Status Write(int family, int decl, SubmissionRun& run, std::string* path) {
    FamilyBundle b;
    Status st = ReadFamilyBundle(d_.areas(), family, &b);
    if (!st.ok()) return st;
    return IMPRCONT(s_, b, decl, 'O', run, path);
  }
  // The names in the submission folder, sorted.
  std::vector<std::string> Folder() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(s_.root_dir + "/AEAT/100"))
      out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> Register() {
    std::vector<std::string> out;
    std::unique_ptr<table::Table> t;
    EXPECT_TRUE(table::Table::Open(d_.File(store::kInterren), table::OpenMode::kShared, &t).ok());
    for (bool ok = t->GoTop().ok(); ok && !t->Eof(); ok = t->Skip(1).ok()) {
      if (t->Deleted()) continue;
      std::string v;
      EXPECT_TRUE(t->GetString("TEXTO", &v).ok());
      out.push_back(v.substr(0, v.find_last_not_of(' ') + 1));
    }
    return out;
  }

  calc::fixture::DataDir d_;
  Session s_;
  ScopedPageCatalogue stand_ins_{fixture::WithStandIns};
};

TEST_F(SubmissionFiles, OneLineWithEnvelopeAndPageD) {
  Single(12, "GARCIA LOPEZ JUAN");
  SubmissionRun run;
  std::string path;
  ASSERT_TRUE(Write(12, 1, run, &path).ok());
  EXPECT_EQ(path, s_.root_dir + "/AEAT/100/100012_1.REN");
  std::string bytes;
  ASSERT_TRUE(os::ReadWholeFile(path, &bytes).ok());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find('\n'), bytes.size() - 1);  // one line
  EXPECT_EQ(bytes.substr(0, 328), EnvelopeStart());
  const size_t d = bytes.find("<T10035000> ");
  ASSERT_NE(d, std::string::npos);
  const size_t end = bytes.find("</T10035000>");
  EXPECT_EQ(end - d - 12, 796u);
  EXPECT_EQ(bytes.substr(end), "</T10035000></T100020180A0000>\r\n");
  // The register holds the file until the run ends; then it lists it.
  EXPECT_TRUE(CloseSubmissionRegister(s_).ok());
  EXPECT_EQ(Register(), std::vector<std::string>{"\\AEAT\\100\\100012_1.REN"});
}

TEST_F(SubmissionFiles, ARunThatDeletesThePreviousFiles) {
  Single(1, "UNO");
  Single(2, "DOS");
  SubmissionRun first;
  first.MCANTIDAD = 2;
  std::string p1, p2;
  ASSERT_TRUE(Write(1, 1, first, &p1).ok());
  first.MCANTIDEC = 1;
  ASSERT_TRUE(Write(2, 1, first, &p2).ok());  // the last one closes the register
  EXPECT_EQ(Register().size(), 2u);
  // A file the register does not name, and a record that names no file of ours.
  ASSERT_TRUE(os::WriteWholeFile(s_.root_dir + "/AEAT/100/keep.txt", "x").ok());
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::Open(d_.File(store::kInterren), table::OpenMode::kExclusive, &t).ok());
    ASSERT_TRUE(t->Append().ok());
    ASSERT_TRUE(t->PutString("TEXTO", "\\AEAT\\100\\..\\100\\keep.txt").ok());
    ASSERT_TRUE(t->Close().ok());
  }
  SubmissionRun second;
  second.M_COPIA = true;
  second.MCANTIDAD = 1;
  std::string p;
  ASSERT_TRUE(Write(2, 1, second, &p).ok());
  EXPECT_FALSE(os::FileExists(p1));
  EXPECT_TRUE(os::FileExists(p2));
  EXPECT_TRUE(os::FileExists(s_.root_dir + "/AEAT/100/keep.txt"));
  EXPECT_EQ(Register(), std::vector<std::string>{"\\AEAT\\100\\100002_1.REN"});
  // The deleted files were reused for the new ones; none is left over.
  EXPECT_EQ(Folder(), (std::vector<std::string>{"100002_1.REN", "keep.txt"}));
}

// Files written again by the runs that follow, deleting the previous ones
// first or not: each file is the one a first run writes, and the folder
// holds exactly the registered files.
TEST_F(SubmissionFiles, RunsThatWriteTheFilesAgain) {
  const char* names[] = {"UNO", "DOS", "TRES", "CUATRO"};
  for (int f = 1; f <= 4; ++f) Single(f, names[f - 1]);
  std::vector<std::string> first(5);
  {
    SubmissionRun run;
    for (int f = 1; f <= 4; ++f) ASSERT_TRUE(Write(f, 1, run, &first[static_cast<size_t>(f)]).ok());
    EXPECT_TRUE(CloseSubmissionRegister(s_).ok());
    EXPECT_TRUE(FinishSubmissionRun(run).ok());
  }
  std::vector<std::string> bytes(5);
  for (int f = 1; f <= 4; ++f) ASSERT_TRUE(os::ReadWholeFile(first[static_cast<size_t>(f)], &bytes[static_cast<size_t>(f)]).ok());
  for (bool clear : {false, true}) {
    SubmissionRun run;
    run.M_COPIA = clear;
    run.MCANTIDAD = 3;
    std::string p;
    for (int f : {4, 2, 3}) {  // family 1 is not written again
      ASSERT_TRUE(Write(f, 1, run, &p).ok()) << f;
      ++run.MCANTIDEC;
    }
    for (int f = 2; f <= 4; ++f) {
      std::string got;
      ASSERT_TRUE(os::ReadWholeFile(first[static_cast<size_t>(f)], &got).ok());
      EXPECT_EQ(got, bytes[static_cast<size_t>(f)]) << f << (clear ? " clear" : "");
    }
    EXPECT_EQ(os::FileExists(first[1]), !clear);
    std::vector<std::string> listed;
    for (const std::string& line : Register()) listed.push_back(line.substr(10));
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    EXPECT_EQ(Folder(), listed) << (clear ? "clear" : "kept");
  }
}

// The folder removed while a run goes on (by hand, or by another program):
// the next file makes it again.
TEST_F(SubmissionFiles, AFolderRemovedDuringTheRunIsMadeAgain) {
  Single(6, "SEIS");
  Single(7, "SIETE");
  SubmissionRun run;
  std::string p6, p7;
  ASSERT_TRUE(Write(6, 1, run, &p6).ok());
  std::filesystem::remove_all(s_.root_dir + "/AEAT/100");
  const Status st = Write(7, 1, run, &p7);
  ASSERT_TRUE(st.ok()) << st.ToString();
  EXPECT_TRUE(os::FileExists(p7));
  EXPECT_TRUE(CloseSubmissionRegister(s_).ok());
}

TEST_F(SubmissionFiles, TheOtherWayOfFilingIsRemoved) {
  Single(4, "CUATRO");
  Single(5, "CINCO");
  SubmissionRun run;
  std::string p1, p0, other;
  ASSERT_TRUE(Write(4, 1, run, &p1).ok());
  ASSERT_TRUE(Write(5, 1, run, &other).ok());
  // The family filed jointly afterwards: its individual file goes.
  ASSERT_TRUE(Write(4, 0, run, &p0).ok());
  EXPECT_TRUE(os::FileExists(p0));
  EXPECT_FALSE(os::FileExists(p1));
  EXPECT_TRUE(os::FileExists(other));
  EXPECT_TRUE(CloseSubmissionRegister(s_).ok());
  EXPECT_EQ(Register(), (std::vector<std::string>{"\\AEAT\\100\\100005_1.REN",
                                                  "\\AEAT\\100\\100004_0.REN"}));
  // And individually again: the joint file goes.
  SubmissionRun again;
  ASSERT_TRUE(Write(4, 1, again, &p1).ok());
  EXPECT_FALSE(os::FileExists(p0));
  EXPECT_TRUE(os::FileExists(p1));
  EXPECT_TRUE(CloseSubmissionRegister(s_).ok());
  EXPECT_EQ(Register(), (std::vector<std::string>{"\\AEAT\\100\\100005_1.REN",
                                                  "\\AEAT\\100\\100004_1.REN"}));
  // Back and forth within one run: each time the other way's file and
  // line go, whatever the run registered before.
  SubmissionRun third;
  ASSERT_TRUE(Write(4, 0, third, &p0).ok());
  ASSERT_TRUE(Write(5, 1, third, &other).ok());
  ASSERT_TRUE(Write(4, 1, third, &p1).ok());
  ASSERT_TRUE(Write(4, 0, third, &p0).ok());
  EXPECT_FALSE(os::FileExists(p1));
  EXPECT_TRUE(CloseSubmissionRegister(s_).ok());
  EXPECT_TRUE(FinishSubmissionRun(third).ok());
  EXPECT_EQ(Register(), (std::vector<std::string>{"\\AEAT\\100\\100005_1.REN",
                                                  "\\AEAT\\100\\100005_1.REN",
                                                  "\\AEAT\\100\\100004_0.REN"}));
  EXPECT_EQ(Folder(), (std::vector<std::string>{"100004_0.REN", "100005_1.REN"}));
}

TEST_F(SubmissionFiles, RegisterHeldByAnotherWorkstationWritesNothing) {
  Single(3, "TRES");
  std::unique_ptr<table::Table> other;
  ASSERT_TRUE(table::Table::Open(d_.File(store::kInterren), table::OpenMode::kShared, &other).ok());
  SubmissionRun run;
  std::string path;
  Status st = Write(3, 1, run, &path);
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  EXPECT_FALSE(std::filesystem::exists(s_.root_dir + "/AEAT/100/100003_1.REN"));
}

// Failures of the disk while a run writes: a file that could not be put
// under its name leaves neither the file, nor its temporary, nor a line of
// the register; a register that could not take the line takes the file
// with it. The run goes on with the next return.
TEST_F(SubmissionFiles, DiskFailuresLeaveNeitherFileNorRegisterLine) {
  Single(12, "DOCE");
  Single(13, "TRECE");
  Single(14, "CATORCE");
  const std::string dir = s_.root_dir + "/AEAT/100";
  auto leftovers = [&dir]() {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.path().string().find(".tmp~") != std::string::npos) ++n;
    return n;
  };
  SubmissionRun run;
  std::string path;
  {
    os::fault::Armed fail(os::fault::Op::kRename, 1, EIO);
    const Status st = Write(12, 1, run, &path);
    EXPECT_TRUE(st.IsIOError()) << st.ToString();
  }
  EXPECT_FALSE(os::FileExists(dir + "/100012_1.REN"));
  EXPECT_EQ(leftovers(), 0);
  {
    // Write 1 is the file's bytes; write 2 the register's new line.
    os::fault::Armed fail(os::fault::Op::kWrite, 2, ENOSPC);
    const Status st = Write(13, 1, run, &path);
    EXPECT_TRUE(st.IsIOError()) << st.ToString();
  }
  EXPECT_FALSE(os::FileExists(dir + "/100013_1.REN"));
  ASSERT_TRUE(Write(14, 1, run, &path).ok());
  EXPECT_TRUE(os::FileExists(dir + "/100014_1.REN"));
  EXPECT_TRUE(CloseSubmissionRegister(s_).ok());
  EXPECT_EQ(Register(), std::vector<std::string>{"\\AEAT\\100\\100014_1.REN"});
}

TEST_F(SubmissionFiles, AFigureTooWideForItsBoxWritesNoFile) {
  // A result below what "N" and 12 digits hold cannot come from amounts
  // the entry screens accept; a vector holding one is refused whole.
  MemoryReturn m;
  m.s.A_LIQUI[kResult] = -(100000000000.00_eur);
  std::string line;
  EXPECT_TRUE(BuildSubmissionLine(m.Return(1), &line).IsInvalidArgument());
  EXPECT_TRUE(line.empty());
}

}  // namespace
}  // namespace declarix::forms
