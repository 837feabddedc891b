// Work income through the income menu and the keyboard, as an office
// clerk types it; what reaches RENTA18 is read back by the program and by
// independent readers.
#include "income/datosa.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "income/entraren.h"
#include "income/income_fixture.h"
#include "platform/os/file.h"

namespace declarix::income {
namespace {

using testing::IncomeTest;

// The fields of a work-income element in screen order: payer, relocation,
// kind, author's rights, V2, V4 | text, V1, V3, V14, V5 | V6, V18, V17, V7,
// V8, V9 | V10, V11, V12, V13.
constexpr int kFieldCount = 21;
// Width after which a typed value leaves its field by itself (confirm mode
// off): one-character pieces, the two-digit percentage V8, and amounts
// typed with both decimals.
bool FillsField(int index, const std::string& v) {
  if (v.empty()) return false;
  if (index == 1 || index == 2 || index == 3) return true;
  if (index == 15) return v.size() == 2;
  if (index == 0) return v.size() == 30;
  if (index == 6) return v.size() == 20;
  size_t point = v.find('.');
  return point != std::string::npos && v.size() - point == 3;
}

class WorkIncomeTest : public IncomeTest {
 protected:
  void SetUp() override {
    IncomeTest::SetUp();
    AddCouple();
    ChooseFamily();
    shell::SetKey(w().sh(), console::key::kF10, [this](shell::Shell&, console::Form&) {
      for (int r = 0; r < 25; ++r) rows_[r] = w().con().Row(r);
    });
  }
  // Keys typing the first fields of an element: values[i] for field i
  // ("" keeps what is there).
  void Fields(const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
      if (!values[i].empty()) Keys({values[i]});
      if (!FillsField(static_cast<int>(i), values[i])) Keys({"<Enter>"});
    }
  }
  // The whole element (fields not given are kept).
  void Element(std::vector<std::string> values) {
    values.resize(kFieldCount);
    Fields(values);
  }
  void Enters(int n) {
    for (int i = 0; i < n; ++i) Keys({"<Enter>"});
  }
  // The income menu, work income, declarant `decl`.
  void OpenWork(const char* decl = "1") { Keys({"A", "<Enter>", decl}); }
  // Leaves the element prompt (the screen kept as it is then), the
  // declarant prompt and the menu.
  void LeaveAll() { Keys({"<F10>", "-", "-", "-"}); }
  void Run() {
    ENTRAREN(w().sh());
    EXPECT_EQ(w().con().pending_keys(), 0u) << w().con().Dump();
  }
  // The screen at the last F10 (pressed at the element prompt).
  std::string At(int row, int col, int len) const {
    return cp850::ToUtf8(rows_[row].substr(col, len));
  }
  std::string rows_[25];
};

Money M(int64_t units) { return Money::Units(units); }

TEST_F(WorkIncomeTest, ComputedAmountsFollowTheFieldsLeft) {
  OpenWork();
  Keys({"+"});
  Element({"ACME SA", "1", "", "1", "1500", "25000",  // payer, relocation, -, author, V2, V4
           "B12345678", "1000", "200", "50", "999",   // V1, V3, V14; V5 typed over
           "10", "20", "30", "10000", "30", "2500",  // V6, V18, V17, V7, V8; V9 typed over
           "100", "200", "", ""});
  Keys({"<Enter>"});  // ¿ CORRECTO ?
  LeaveAll();
  Run();
  auto items = Group(1, "A ");
  ASSERT_EQ(items.size(), 1u);
  const auto& v = items[0].values;
  EXPECT_EQ(v[5 - 1], M(1150));  // V5 = V1 + V3 - V14: the 999 typed did not survive V18
  EXPECT_EQ(v[9 - 1], M(2500));  // V9 typed over after V7 x V8 = 3000: kept
  EXPECT_EQ(v[15 - 1], M(1));    // relocation flag "1"
  EXPECT_EQ(v[2 - 1], M(1500));
  EXPECT_EQ(v[4 - 1], M(25000));
  EXPECT_EQ(v[8 - 1], M(30));
  EXPECT_EQ(items[0].texto.substr(0, 30), "ACME SA                       ");
  EXPECT_EQ(items[0].texto.substr(30, 23), " B12345678           11");
  // The summary: income 25000 + 1150 + 10 + 20 + 30 - 2500, expenses 300.
  EXPECT_EQ(At(15, 67, 11), "  23,710.00");
  EXPECT_EQ(At(20, 67, 11), "     300.00");
  EXPECT_EQ(At(21, 67, 11), "  23,410.00");
  EXPECT_EQ(At(5, 12, 16), "RESUMEN DE TODOS");
  EXPECT_EQ(At(14, 55, 2), "  ");  // the percentage is not summed

  // Revised: the relocation flag cleared, V8 typed again gives V9 = 3000.
  OpenWork();
  Keys({"1", "<Enter>", "+"});
  Element({"", " ", "", "", "", "", "", "", "", "", "", "", "", "", "", "30", "", "", "", "", ""});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  items = Group(1, "A ");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].values[15 - 1], Money());
  EXPECT_EQ(items[0].values[9 - 1], M(3000));
  EXPECT_EQ(items[0].texto[52], ' ');
}

TEST_F(WorkIncomeTest, ExpenseCapsPerElementAndForTheGroup) {
  OpenWork();
  // V12 500.01 is refused and the cursor stays: the 400 typed next lands in
  // V12, not in V13.
  Keys({"+"});
  Fields({"UNO", "", "", "", "", "1000", "", "", "", "", "", "", "", "", "", "", "", "", "",
          "500.01", "400"});
  Keys({"<Enter>", "<Enter>"});  // V13, then ¿ CORRECTO ?
  Keys({"+"});
  Fields({"DOS", "", "", "", "", "1000", "", "", "", "", "", "", "", "", "", "", "", "", "",
          "400", "300.01", "300"});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "A ");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].values[12 - 1], M(400));
  EXPECT_EQ(items[0].values[13 - 1], Money());
  EXPECT_EQ(items[1].values[12 - 1], M(400));
  EXPECT_EQ(items[1].values[13 - 1], M(300));
  // Both 400.00 of V12 show as the group's 500.00; the totals below use it.
  EXPECT_EQ(At(18, 55, 11), "     500.00");
  EXPECT_EQ(At(19, 55, 11), "     300.00");
  EXPECT_EQ(At(20, 67, 11), "     800.00");
  EXPECT_EQ(At(21, 67, 11), "   1,200.00");
}

// Amounts the screen must refuse keep their field until a valid one is
// typed; a payer left blank writes nothing, whatever amounts were typed.
TEST_F(WorkIncomeTest, BadInputIsRefusedAndNothingIsHalfWritten) {
  std::string before;
  ASSERT_TRUE(os::ReadWholeFile(dir_.File("RENTA18.DBF"), &before).ok());
  auto refused_amounts = [this] {
    Keys({"+", "PAGADOR", "<Enter>", "<Enter>", "<Enter>", "<Enter>"});
    // V2: "-" is no key of an amount; the calculator makes 5 - 10 = -5,
    // refused on leaving; then 7.
    Keys({"-", "+", "5", "-", "10", "<Enter>", "<Enter>", "7", "<Enter>"});
    // V4: the calculator makes 9,999,999 x 10, more than the field holds;
    // then 100.
    Keys({"+", "9999999", "*", "10", "<Enter>", "<Enter>", "100", "<Enter>"});
    Enters(15);  // the other groups
  };
  OpenWork();
  refused_amounts();
  // Revised, the payer blanked: the element is shown cleared and not written.
  Keys({"+", "<Del>", "<Del>", "<Del>", "<Del>", "<Del>", "<Del>", "<Del>", "<Enter>",
        "<Enter>"});
  // A payer typed as blanks only: nothing either.
  Keys({"+", "   ", "<Enter>", "<Enter>"});
  LeaveAll();
  Run();
  std::string after;
  ASSERT_TRUE(os::ReadWholeFile(dir_.File("RENTA18.DBF"), &after).ok());
  EXPECT_EQ(after, before);
  EXPECT_EQ(At(5, 12, 7), "NINGUNO");

  // The same amounts confirmed: only the valid values are stored.
  OpenWork();
  refused_amounts();
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "A ");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].values[2 - 1], M(7));
  EXPECT_EQ(items[0].values[4 - 1], M(100));
  EXPECT_EQ(items[0].values[1 - 1], Money());
}

// Runs a script of /usr/bin/python3 or perl on `path`; its output.
std::string RunScript(const std::string& dir, const std::string& interpreter,
                      const std::string& script, const std::string& path, int* status) {
  const std::string file = dir + "/script";
  EXPECT_TRUE(os::WriteWholeFile(file, script).ok());
  std::string cmd = interpreter + " '" + file + "' '" + path + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  *status = pclose(p);
  return out;
}

// Two payers of declarant 1 typed at the keyboard: the records and their
// order as programs that share nothing with ours read them.
TEST_F(WorkIncomeTest, TwoPayersAreOnDiskForOtherReaders) {
  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-dbfread not installed";
  // Items written before: declarant 2's work income and declarant 1's
  // capital income, which surround the new group in index order.
  areas().Select(store::kAreaRenta);
  for (auto [decl, apartado] : {std::pair{2, "A "}, {1, "C1"}}) {
    ASSERT_TRUE(table::ADDREC(areas(), 0).ok());
    table::Table* t = areas().Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", kFamily).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(t->PutString("APARTADO", apartado).ok());
    ASSERT_TRUE(t->PutNumber("ELEMENTO", 1).ok());
    ASSERT_TRUE(t->PutString("TEXTO", "ANTES").ok());
    ASSERT_TRUE(t->Commit().ok());
  }
  EXPECT_TRUE(areas().UnlockAll().ok());
  OpenWork();
  Keys({"+"});
  Element({"HOSPITAL GENERAL", "", "", "", "3210.45", "28750", "", "", "", "", "", "1200"});
  Keys({"<Enter>"});
  Keys({"+"});
  Element({"PENSION SEG SOCIAL", "", "1", "", "812.3", "9100.5", "", "", "", "", "", "", "", "",
           "", "", "", "310"});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_TRUE(areas().CloseAll().ok()); // everything on disk, nothing held

  const char* script = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1] + '/RENTA18.DBF', encoding='cp850')
for i, r in enumerate(t, 1):
    if r['RENTANUM'] == 7 and r['DECLANUM'] == 1 and r['APARTADO'] == 'A':
        print(i, r['ELEMENTO'], r['TEXTO'].rstrip(), r['VALOR2'], r['VALOR4'], r['VALOR6'],
              r['VALOR10'], r['TEXTO'].ljust(70)[30])
)";
  int status = 0;
  std::string out = RunScript(dir_.path(), "/usr/bin/python3", script, dir_.path(), &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out, "3 1 HOSPITAL GENERAL 3210.45 28750.0 1200.0 0.0  \n"
                 "4 2 PENSION SEG SOCIAL" + std::string(12, ' ') + "1 812.3 9100.5 0.0 310.0 1\n");

  // The order of RENTA18.NDX: family, declarant, section, then as added.
  if (std::system("perl -MXBase::Index -e 1 >/dev/null 2>&1") != 0) return;
  const char* walk = R"(
use XBase::Index;
my $ix = XBase::ntx->new($ARGV[0] . '/RENTA18.NDX', type => 'C') or die XBase::Index->errstr;
$ix->prepare_select;
while (my ($key, $recno) = $ix->fetch) { print "[$key] $recno\n"; }
)";
  out = RunScript(dir_.path(), "perl", walk, dir_.path(), &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out, "[  71A ] 3\n[  71A ] 4\n[  71C1] 2\n[  72A ] 1\n");
}

}  // namespace
}  // namespace declarix::income
