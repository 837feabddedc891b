// Field values: exact number text, scales, dates, logicals, and values that
// must be refused without touching the record.
#include <gtest/gtest.h>

#include "platform/table/dbf.h"
#include "platform/table/field_codec.h"
#include "platform/table/table_support.h"

namespace declarix::table {
namespace {

using testing::CreateAndOpen;
using testing::ReadBytes;
using testing::Str;
using testing::TempDir;

// Units are the value times ten to the power of the decimals. For example -5000 with two decimals
// is -50.00, set right-aligned in twelve columns. Each text that is accepted must parse back to
// the same units. The refused cases have no room: 1000 needs four digits in width 3, -100 and -1
// need a column for the sign, and 99999 at two decimals is 999.99, six characters in width 5.
TEST(NumberText, FormatsParsesAndRescalesExactly) {
  struct Case {
    int64_t units;
    int width, decimals;
    const char* text;  // nullptr: refused
  };
  const Case cases[] = {
      {-5000, 12, 2, "      -50.00"}, {50, 5, 2, " 0.50"},  {-5, 5, 2, "-0.05"},
      {0, 3, 0, "  0"},               {999, 3, 0, "999"},   {1000, 3, 0, nullptr},
      {-99, 3, 0, "-99"},             {-100, 3, 0, nullptr}, {123456789012, 14, 2, " 1234567890.12"},
      {5, 1, 0, "5"},                 {-1, 1, 0, nullptr},  {99999, 5, 2, nullptr},
  };
  for (const Case& c : cases) {
    std::string text;
    Status s = FormatNumber(c.units, c.width, c.decimals, &text);
    if (c.text == nullptr) {
      EXPECT_TRUE(s.IsInvalidArgument()) << c.units << " in N" << c.width << "," << c.decimals;
      continue;
    }
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(text, c.text);
    int64_t back = 0;
    // ParseNumber gets only the decimals and not the width, so the text alone must carry the value
    // for the round trip to hold.
    ASSERT_TRUE(ParseNumber(text, c.decimals, &back).ok());
    EXPECT_EQ(back, c.units) << text;
  }

  struct ParseCase {
    const char* text;
    int decimals;
    int64_t units;
    bool ok;
  };
  // Only the first decimal past the scale decides the rounding, half away from zero. "1.005" at
  // two decimals gives 101 and "-1.005" gives -101, but "0.0049" gives 0. "+7.5" with no decimals
  // gives 8. Text that is all blanks is zero. A run of stars, a blank inside the number, a lone
  // sign, two points and more than eighteen significant digits are refused.
  const ParseCase parses[] = {
      {"        ", 2, 0, true},  {"  12", 2, 1200, true},   {"1.005", 2, 101, true},
      {"-1.005", 2, -101, true}, {"-1.004", 2, -100, true}, {"+7.5", 0, 8, true},
      {"*****", 2, 0, false},    {"1 2", 0, 0, false},      {"-", 0, 0, false},
      {"1.2.3", 2, 0, false},    {"12345678901234567890", 0, 0, false},
      // Leading zeros, a bare point, rounding on the first extra decimal
      // only, eighteen digits at most (leading zeros not counted).
      {"007.50", 2, 750, true},  {".5", 0, 1, true},        {"1.", 2, 100, true},
      {"-0.005", 2, -1, true},   {"0.0049", 2, 0, true},    {" -000 ", 0, 0, true},
      {"123456789012345678", 0, 123456789012345678, true},
      {"000000000000000000001", 0, 1, true},
      {"1234567890123456.785", 2, 123456789012345679, true},
      {"99999999999999999.99", 2, 0, false}, {"1234567890123456789", 0, 0, false},
      {".", 2, 0, false},        {"0.1x", 2, 0, false},     {"--1", 0, 0, false},
      // The short way of the program's own forms and its edges: all blanks
      // past eight, blanks after the number, fewer decimals, eighteen
      // digits, a digit missing before the point, a blank inside.
      {"                ", 2, 0, true},        {"  12.50   ", 2, 1250, true},
      {" 12.5", 2, 1250, true},                {"      -12.50", 2, -1250, true},
      {"9999999999999999.99", 2, 999999999999999999, true},
      {"99999999999999999.99", 2, 0, false},  {"-.50", 2, -50, true},
      {"  1 .50", 2, 0, false},
  };
  for (const ParseCase& p : parses) {
    // v starts at -1 so that a success which leaves the output unwritten fails the cases that
    // expect 0.
    int64_t v = -1;
    Status s = ParseNumber(p.text, p.decimals, &v);
    EXPECT_EQ(s.ok(), p.ok) << p.text;
    if (p.ok) {
      EXPECT_EQ(v, p.units) << p.text;
    }
  }

  struct ScaleCase {
    int64_t units;
    int from, to;
    int64_t out;
  };
  // Going down from four decimals to two divides by 100 and rounds half away from zero: 12350 is
  // 123.50 and becomes 124, while -12349 is -123.49 and becomes -123. Going up from zero to two
  // decimals multiplies, so 7 becomes 700.
  const ScaleCase scales[] = {
      {12345, 4, 2, 123}, {12350, 4, 2, 124}, {-12350, 4, 2, -124}, {-12349, 4, 2, -123},
      {250, 2, 0, 3},     {-250, 2, 0, -3},   {249, 2, 0, 2},       {7, 0, 2, 700},
  };
  for (const ScaleCase& c : scales) {
    int64_t out = 0;
    ASSERT_TRUE(Rescale(c.units, c.from, c.to, &out).ok());
    EXPECT_EQ(out, c.out) << c.units << " " << c.from << "->" << c.to;
  }
}

// There is one field of each type. TASA is N5,2, so it holds at most 99.99, and the refusal tests
// rely on that limit.
Structure AllTypes() {
  return {{"NOMBRE", 'C', 5, 0}, {"ENTERO", 'N', 5, 0}, {"IMPORTE", 'N', 12, 2},
          {"TASA", 'N', 5, 2},   {"FECHA", 'D', 8, 0},  {"SI", 'L', 1, 0}};
}

TEST(Fields, RoundTripThroughTheFile) {
  TempDir dir;
  const std::string path = dir.File("TIPOS.DBF");
  {
    auto t = CreateAndOpen(path, AllTypes());
    ASSERT_TRUE(t->Append().ok());
    // The field name is given in lower case and still matches NOMBRE, so names are found without
    // regard to case.
    ASSERT_TRUE(t->PutString("nombre", "ABCDEFG").ok());  // cut to the width
    // Fields can also be named by position, counting from 1: position 2 is ENTERO, and position 1
    // read at the end of this test is NOMBRE.
    ASSERT_TRUE(t->PutNumber(2, -7).ok());
    ASSERT_TRUE(t->PutNumber("IMPORTE", -5000).ok());
    // 50 units at two decimals is stored as 0.50.
    ASSERT_TRUE(t->PutNumber("TASA", 50).ok());
    ASSERT_TRUE(t->PutDate("FECHA", "20181231").ok());
    ASSERT_TRUE(t->PutLogical("SI", true).ok());
    ASSERT_TRUE(t->Append().ok());  // second record left blank
    ASSERT_TRUE(t->PutString("NOMBRE", "\xA5").ok());  // cp850 byte kept as is
    ASSERT_TRUE(t->Close().ok());
  }
  std::unique_ptr<Table> t;
  // Opening the file again makes every value below come from the bytes on disk.
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &t).ok());
  ASSERT_EQ(t->RecCount(), 2u);
  ASSERT_TRUE(t->GoTo(1).ok());
  struct Expect {
    const char* field;
    const char* raw;
  };
  for (const Expect& e : {Expect{"NOMBRE", "ABCDE"}, Expect{"ENTERO", "   -7"},
                          Expect{"IMPORTE", "      -50.00"}, Expect{"TASA", " 0.50"},
                          Expect{"FECHA", "20181231"}, Expect{"SI", "T"}}) {
    EXPECT_EQ(Str(*t, e.field), e.raw) << e.field;
  }
  int64_t v = 0;
  ASSERT_TRUE(t->GetNumber("IMPORTE", &v).ok());
  EXPECT_EQ(v, -5000);
  // GetNumberScaled returns the stored value in another scale: IMPORTE's -5000 at two decimals is
  // -50 at scale 0, and ENTERO's -7 is -700 at scale 2.
  ASSERT_TRUE(t->GetNumberScaled("IMPORTE", 0, &v).ok());
  EXPECT_EQ(v, -50);
  ASSERT_TRUE(t->GetNumberScaled("ENTERO", 2, &v).ok());
  EXPECT_EQ(v, -700);
  std::string date;
  ASSERT_TRUE(t->GetDate("FECHA", &date).ok());
  EXPECT_EQ(date, "20181231");
  bool yes = false;
  ASSERT_TRUE(t->GetLogical("SI", &yes).ok());
  EXPECT_TRUE(yes);

  // In the blank record a number reads as 0, a date as an empty string and a logical as false,
  // while the raw field keeps its blanks. The single byte stored in NOMBRE is padded with blanks
  // to the width of 5.
  ASSERT_TRUE(t->GoTo(2).ok());
  EXPECT_EQ(Str(*t, 1), "\xA5    ");
  ASSERT_TRUE(t->GetNumber("IMPORTE", &v).ok());
  EXPECT_EQ(v, 0);  // blank number
  ASSERT_TRUE(t->GetDate("FECHA", &date).ok());
  EXPECT_EQ(date, "");
  EXPECT_EQ(Str(*t, "FECHA"), "        ");
  ASSERT_TRUE(t->GetLogical("SI", &yes).ok());
  EXPECT_FALSE(yes);
}

// Each refused write must leave both the record buffer and the file bytes as they were.
TEST(Fields, RefusedValuesChangeNothing) {
  TempDir dir;
  const std::string path = dir.File("TIPOS.DBF");
  auto t = CreateAndOpen(path, AllTypes());
  ASSERT_TRUE(t->Append().ok());
  ASSERT_TRUE(t->PutNumber("ENTERO", 12).ok());
  // The commit comes before the snapshot so that the snapshot holds the record with ENTERO 12.
  ASSERT_TRUE(t->Commit().ok());
  const std::string before = ReadBytes(path);

  // ENTERO is N5,0, so 123456 has six digits and -10000 needs six columns. 100000 at scale 2 is
  // 1000.00, more than TASA holds. February 30 is not a date, seven digits are too short for a
  // date, and position 7 is past the six fields.
  EXPECT_TRUE(t->PutNumber("ENTERO", 123456).IsInvalidArgument());
  EXPECT_TRUE(t->PutNumber("ENTERO", -10000).IsInvalidArgument());
  EXPECT_TRUE(t->PutNumberScaled("TASA", 2, 100000).IsInvalidArgument());
  EXPECT_TRUE(t->PutDate("FECHA", "20180230").IsInvalidArgument());
  EXPECT_TRUE(t->PutDate("FECHA", "2018123").IsInvalidArgument());
  EXPECT_TRUE(t->PutString("ENTERO", "12").IsInvalidArgument());  // not a C field
  EXPECT_TRUE(t->PutNumber("NOMBRE", 1).IsInvalidArgument());
  EXPECT_TRUE(t->PutNumber("NOSUCH", 1).IsInvalidArgument());
  EXPECT_TRUE(t->PutNumber(7, 1).IsInvalidArgument());
  EXPECT_EQ(Str(*t, "ENTERO"), "   12");
  // Committing after the refusals must write nothing new. The absence of '*' anywhere shows that
  // no overflow stars were written.
  ASSERT_TRUE(t->Commit().ok());
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(before.find('*'), std::string::npos);
}

// Scaled writes round the same way as Rescale. For example 12350 at scale 4 is 1.2350 and is
// stored as 1.24 in IMPORTE's two decimals.
TEST(Fields, ScaledWriteRoundsHalfAwayFromZero) {
  TempDir dir;
  auto t = CreateAndOpen(dir.File("T.DBF"), AllTypes());
  ASSERT_TRUE(t->Append().ok());
  struct Case {
    const char* field;
    int scale;
    int64_t value;
    const char* raw;
  };
  const Case cases[] = {
      {"IMPORTE", 4, 12345, "        1.23"}, {"IMPORTE", 4, 12350, "        1.24"},
      {"IMPORTE", 4, -12350, "       -1.24"}, {"ENTERO", 2, 250, "    3"},
      {"ENTERO", 2, -250, "   -3"},          {"ENTERO", 2, 249, "    2"},
      {"IMPORTE", 0, 7, "        7.00"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(t->PutNumberScaled(c.field, c.scale, c.value).ok());
    EXPECT_EQ(Str(*t, c.field), c.raw) << c.value;
  }
}

// In a shared open only the lock that Append takes, or one taken by LockRecord, allows a write.
// Without it both a write and a delete report Locked.
TEST(Fields, SharedWritesNeedTheRecordLock) {
  TempDir dir;
  const std::string path = dir.File("T.DBF");
  auto t = CreateAndOpen(path, AllTypes(), OpenMode::kShared);
  ASSERT_TRUE(t->Append().ok());  // the new record is locked
  ASSERT_TRUE(t->PutNumber("ENTERO", 1).ok());
  ASSERT_TRUE(t->Unlock().ok());
  EXPECT_TRUE(t->PutNumber("ENTERO", 2).IsLocked());
  EXPECT_TRUE(t->Delete().IsLocked());
  ASSERT_TRUE(t->LockRecord().ok());
  EXPECT_TRUE(t->PutNumber("ENTERO", 3).ok());
  ASSERT_TRUE(t->GoTo(2).ok());  // end of file: no current record
  // Past the last record, a write is refused as invalid rather than as Locked.
  EXPECT_TRUE(t->PutNumber("ENTERO", 4).IsInvalidArgument());
  ASSERT_TRUE(t->GoTo(1).ok());
  EXPECT_EQ(testing::Num(*t, "ENTERO"), 3);
}

}  // namespace
}  // namespace declarix::table
