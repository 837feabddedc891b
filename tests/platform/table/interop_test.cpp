// Independent readers and writers of the same files: the Debian python DBF
// modules and the Perl NTX reader run as subprocesses on files of this
// engine, and this engine opens a table the python writer made.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "platform/table/table_support.h"

namespace declarix::table {
namespace {

using testing::CreateAndOpen;
using testing::TempDir;

// The tests skip rather than fail when the interpreter is missing here; Available only checks that
// this path exists.
constexpr char kPython[] = "/usr/bin/python3";
constexpr char kPerl[] = "/usr/bin/perl";

// Runs `interpreter script args` and returns its standard output; the exit
// status goes to *status.
std::string RunScript(const TempDir& dir, const char* interpreter, const std::string& script,
                const std::string& args, int* status) {
  // Every call writes its script to the same file in the test's directory, so each run replaces
  // the previous script, and args reach the shell as given.
  const std::string path = dir.File("script.txt");
  EXPECT_TRUE(os::WriteWholeFile(path, script).ok());
  // "2>&1" merges standard error into the captured text, so a Python traceback or a Perl die
  // message shows up in the assertion message when the status is non-zero.
  std::string cmd = std::string(interpreter) + " " + path + " " + args + " 2>&1";
  // A null pipe means the shell could not be started; that case returns empty output with status
  // -1.
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  if (p == nullptr) {
    *status = -1;
    return out;
  }
  // The output is read in 4096-byte chunks until end of file. pclose then gives the shell's wait
  // status, which is 0 only for a normal exit with code 0, the value the tests assert.
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = ::pclose(p);
  return out;
}

// getline splits on '\n', so a trailing newline adds no empty last element and empty text gives an
// empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool Available(const char* program) { return os::FileExists(program); }

TEST(Interop, PythonDbfreadReadsOurTable) {
  if (!Available(kPython)) GTEST_SKIP() << "no " << kPython;
  TempDir dir;
  const std::string path = dir.File("LEIDA.DBF");
  // The structure has one field of each kind the reader must parse: character, integer,
  // two-decimal number, date and logical. The first output line checks name, type, length and
  // decimals of each.
  auto t = CreateAndOpen(path, {{"NOMBRE", 'C', 12, 0}, {"RENTANUM", 'N', 3, 0},
                                {"VALOR", 'N', 12, 2}, {"FECHA", 'D', 8, 0}, {"SI", 'L', 1, 0}});
  struct Row {
    const char* nombre;
    int64_t num, cents;
    const char* fecha;
    bool si, deleted;
  };
  // VALOR is given in cents, so -5000, 50 and 1 must read as -50.0, 0.5 and 0.01. Row two is
  // written in full and then deleted, so it may appear only in dbfread's deleted iteration. Row
  // three leaves name and date blank.
  const Row rows[] = {
      {"ESPA\xA5" "A", 5, -5000, "20181231", true, false},  // Ñ in code page 850
      {"BORRADO", 6, 1, "", false, true},
      {"", 998, 50, "", false, false},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(t->Append().ok());
    ASSERT_TRUE(t->PutString("NOMBRE", r.nombre).ok());
    ASSERT_TRUE(t->PutNumber("RENTANUM", r.num).ok());
    ASSERT_TRUE(t->PutNumber("VALOR", r.cents).ok());
    ASSERT_TRUE(t->PutDate("FECHA", r.fecha).ok());
    ASSERT_TRUE(t->PutLogical("SI", r.si).ok());
    // Delete marks the record just appended, which is still current.
    if (r.deleted) {
      ASSERT_TRUE(t->Delete().ok());
    }
  }
  ASSERT_TRUE(t->Close().ok());
  // char_decode_errors='strict' makes dbfread raise on any byte it cannot decode as cp850, so an
  // encoding mismatch gives a non-zero status. The script prints the field list, then live records
  // prefixed L, then deleted ones prefixed D.
  const char* script = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp850', char_decode_errors='strict')
print(';'.join('%s %s %d %d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))
for r in t:
    print('L;' + ';'.join(str(v) for v in r.values()))
for r in t.deleted:
    print('D;' + ';'.join(str(v) for v in r.values()))
)";
  int status = 0;
  std::string out = RunScript(dir, kPython, script, path, &status);
  ASSERT_EQ(status, 0) << out;
  // A blank date must come back as None and a blank character field as an empty value, while a
  // false logical reads as False.
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            "NOMBRE C 12 0;RENTANUM N 3 0;VALOR N 12 2;FECHA D 8 0;SI L 1 0",
                            "L;ESPAÑA;5;-50.0;2018-12-31;True",
                            "L;;998;0.5;None;False",
                            "D;BORRADO;6;0.01;None;False",
                        }));
}

TEST(Interop, PythonDbfreadReadsAWideTable) {
  if (!Available(kPython)) GTEST_SKIP() << "no " << kPython;
  TempDir dir;
  const std::string path = dir.File("ANCHA.DBF");
  Structure wide;
  // F001 to F260 alternate: odd numbers are 3-wide character fields and even numbers are 8-wide
  // numbers with 2 decimals, so F259 is character and F260 numeric.
  for (int i = 1; i <= 260; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%03d", i);
    wide.push_back({name, i % 2 ? 'C' : 'N', i % 2 ? 3 : 8, i % 2 ? 0 : 2});
  }
  auto t = CreateAndOpen(path, wide);
  ASSERT_TRUE(t->Append().ok());
  ASSERT_TRUE(t->PutString("F001", "uno").ok());
  // -12345 cents in an N(8,2) field must read as -123.45.
  ASSERT_TRUE(t->PutNumber("F260", -12345).ok());
  // The field number is 1-based, so 259 addresses F259, the same field the script reads by name.
  ASSERT_TRUE(t->PutString(259, "fin").ok());
  ASSERT_TRUE(t->Close().ok());
  const char* script = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp850')
r = list(t)
print(len(t.fields), len(r), r[0]['F001'], r[0]['F259'], r[0]['F260'], r[0]['F002'])
)";
  int status = 0;
  std::string out = RunScript(dir, kPython, script, path, &status);
  ASSERT_EQ(status, 0) << out;
  // F002 was never written, and its blank numeric text reads as None.
  EXPECT_EQ(out, "260 1 uno fin -123.45 None\n");
}

TEST(Interop, TableWrittenByPythonDbfOpensAndIndexes) {
  if (!Available(kPython)) GTEST_SKIP() << "no " << kPython;
  TempDir dir;
  const std::string path = dir.File("AJENA.DBF");
  // The python dbf module writes a dBase III table in cp850. t[3] is zero-based, so the deleted
  // row is record 4 ('BORRADA').
  const char* script = R"(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'RENTANUM N(3,0); DECLANUM N(1,0); APARTADO C(2); TEXTO C(20); FECHA D; VALOR N(12,2)',
              codepage='cp850', dbf_type='db3')
t.open(dbf.READ_WRITE)
rows = [(51, 1, 'A ', 'F51', datetime.date(2018, 3, 1), 1.5),
        (5, 1, 'A ', 'ESPAÑA', datetime.date(2018, 1, 1), -12.5),
        (15, 1, 'A ', 'F15', None, 0),
        (5, 1, 'B ', 'BORRADA', None, 2),
        (5, 1, 'A ', 'SEGUNDA', None, 99999.99)]
for row in rows:
    t.append(row)
dbf.delete(t[3])
t.close()
)";
  int status = 0;
  std::string out = RunScript(dir, kPython, script, path, &status);
  ASSERT_EQ(status, 0) << out;

  std::unique_ptr<Table> t;
  Status s = Table::Open(path, OpenMode::kShared, &t);
  ASSERT_TRUE(s.ok()) << s.ToString();
  // RecCount includes the deleted record.
  ASSERT_EQ(t->RecCount(), 5u);
  IndexReport report;
  // The NDX file does not exist yet, so OpenIndexes builds it from the records and names it in
  // report.built_missing.
  ASSERT_TRUE(t->OpenIndexes({{dir.File("AJENA.NDX"), testing::kKeyFamDeclSec}}, &report).ok());
  EXPECT_EQ(report.built_missing.size(), 1u);
  ASSERT_TRUE(t->Seek("  51").ok());
  ASSERT_TRUE(t->Found());
  std::vector<std::string> texts;
  // "  51" is family 5 right-justified to 3 plus declarant 1. F51's key begins " 511", so it falls
  // outside the group, and BORRADA, though it matches, is deleted.
  while (!t->Eof() && t->CurrentKey().compare(0, 4, "  51") == 0) {
    std::string text = testing::Str(*t, "TEXTO");
    // Trailing blanks are trimmed; for an all-blank text, find_last_not_of gives npos, and npos +
    // 1 wraps to 0, giving "".
    texts.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    ASSERT_TRUE(t->Skip(1).ok());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"ESPA\xA5" "A", "SEGUNDA"}));  // the deleted one hidden
  ASSERT_TRUE(t->GoTo(2).ok());
  // The python writer stored -12.5; GetNumber returns cents.
  EXPECT_EQ(testing::Num(*t, "VALOR"), -1250);
  std::string date;
  ASSERT_TRUE(t->GetDate("FECHA", &date).ok());
  EXPECT_EQ(date, "20180101");
  ASSERT_TRUE(t->GoTo(5).ok());
  // 99999.99 is the largest value N(12,2) takes here and must come back exactly as 9999999 cents.
  EXPECT_EQ(testing::Num(*t, "VALOR"), 9999999);
  ASSERT_TRUE(t->GoTo(3).ok());
  ASSERT_TRUE(t->GetDate("FECHA", &date).ok());
  // A date the python writer left as None reads back as an empty string.
  EXPECT_EQ(date, "");
  testing::ExpectIndexesMatchRecords(*t);
}

TEST(Interop, PerlXBaseReadsOurIndexOrder) {
  if (!Available(kPerl)) GTEST_SKIP() << "no " << kPerl;
  TempDir dir;
  auto t = CreateAndOpen(dir.File("ITEMS.DBF"), testing::ItemsStructure());
  std::vector<IndexFile> index_files = testing::ItemIndexes(dir);
  // A fourth index on the bare numeric field gives the walk below an order whose keys the Perl
  // reader decodes as numbers.
  index_files.push_back({dir.File("FAMILIA.NDX"), "RENTANUM"});
  ASSERT_TRUE(t->OpenIndexes(index_files).ok());
  for (int i = 0; i < 700; ++i)
    testing::AddItem(*t, {(i * 53) % 400 + 1, i % 9, i % 4 ? "A " : "J4", i % 5 ? "  " : "02", "X"});
  ASSERT_TRUE(t->GoTo(10).ok());
  // Record 10 is changed after it was committed, so its entry must move within every index whose
  // key uses RENTANUM.
  ASSERT_TRUE(t->PutNumber("RENTANUM", 999).ok());  // a moved key
  ASSERT_TRUE(t->Commit().ok());
  const char* script = R"(
use XBase::Index;
my $i = XBase::ntx->new($ARGV[0], type => $ARGV[1]) or die XBase::Index->errstr;
$i->prepare_select;
while (my ($k, $r) = $i->fetch) { print "$k\t$r\n"; }
)";
  // Order n is index_files[n - 1], so order 4 is FAMILIA.NDX.
  for (int order = 1; order <= 4; ++order) {
    const bool numeric = order == 4;
    int status = 0;
    const IndexFile& keydef = index_files[static_cast<size_t>(order - 1)];
    // The second argument sets the key type for XBase::ntx: N for the numeric index and C for the
    // others.
    std::string out = RunScript(dir, kPerl, script, keydef.path + (numeric ? " N" : " C"), &status);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> expect;
    ASSERT_TRUE(t->SetOrder(order).ok());
    // The expected lines come from this engine's own forward walk in the same order, so any
    // mismatch in order or in record numbers shows.
    for (uint32_t r : testing::WalkForward(*t)) {
      ASSERT_TRUE(t->GoTo(r).ok());
      // The Perl reader decodes numeric keys back to the number.
      std::string key = numeric ? std::to_string(testing::Num(*t, "RENTANUM")) : t->CurrentKey();
      expect.push_back(key + "\t" + std::to_string(r));
    }
    EXPECT_EQ(Lines(out), expect) << keydef.expression;
  }
}

}  // namespace
}  // namespace declarix::table
