// The table file itself: the header we write, the header variants of other
// writers we accept, and damaged files, which must open as Corruption and
// stay byte for byte as they were.
#include <gtest/gtest.h>

#include <functional>

#include "platform/table/dbf.h"
#include "platform/table/table_support.h"

namespace declarix::table {
namespace {

using testing::CreateAndOpen;
using testing::ReadBytes;
using testing::Str;
using testing::TempDir;
using testing::WriteBytes;

// A record is 9 bytes: the delete flag, then 2 bytes for CLAVE, then 6 for IMPORTE. The header is
// 98 bytes: 32, plus 32 for each descriptor, plus the terminator bytes 0x0D and 0x00.
Structure Two() { return {{"CLAVE", 'C', 2, 0}, {"IMPORTE", 'N', 6, 2}}; }

// Header words are little-endian.
uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
void SetWord(std::string* b, size_t at, uint16_t v) {
  (*b)[at] = static_cast<char>(v & 0xFF);
  (*b)[at + 1] = static_cast<char>(v >> 8);
}

// A table of three records "A ", "B ", "C " with amounts 1.00, 2.00, 3.00.
std::string ThreeRecords(const TempDir& dir) {
  const std::string path = dir.File("BASE.DBF");
  auto t = CreateAndOpen(path, Two());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(t->Append().ok());
    EXPECT_TRUE(t->PutString("CLAVE", std::string(1, static_cast<char>('A' + i))).ok());
    EXPECT_TRUE(t->PutNumber("IMPORTE", 100 * (i + 1)).ok());
  }
  EXPECT_TRUE(t->Close().ok());
  // These are the bytes of the closed file, used as the base that the variant and damage cases
  // change.
  return ReadBytes(path);
}

// The record count is at bytes 4 to 7, the header length at 8, and the record length at 10. In
// each 32-byte descriptor the name takes 11 bytes, the type is at offset 11, the width at 16 and
// the decimals at 17.
TEST(TableHeader, CreateWritesAClipperStyleHeader) {
  TempDir dir;
  const std::string path = dir.File("NEW.DBF");
  ASSERT_TRUE(Table::Create(path, Two()).ok());
  std::string b = ReadBytes(path);
  // 99 bytes = a 32-byte header + two 32-byte descriptors + 0x0D 0x00 + the 0x1A end mark.
  ASSERT_EQ(b.size(), 32u * 3 + 2 + 1);
  EXPECT_EQ(static_cast<uint8_t>(b[0]), 0x03);
  EXPECT_GE(static_cast<uint8_t>(b[1]), 118);  // year - 1900, 2018 or later
  EXPECT_EQ(b.substr(4, 4), std::string(4, '\0'));
  EXPECT_EQ(Word(b, 8), 98);
  EXPECT_EQ(Word(b, 10), 1 + 2 + 6);
  EXPECT_EQ(b[29], '\0');
  EXPECT_EQ(b.substr(32, 11), std::string("CLAVE\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b[64 + 11], 'N');
  EXPECT_EQ(b[64 + 16], 6);
  EXPECT_EQ(b[64 + 17], 2);
  EXPECT_EQ(static_cast<uint8_t>(b[96]), 0x0D);
  EXPECT_EQ(b[97], '\0');
  EXPECT_EQ(static_cast<uint8_t>(b.back()), 0x1A);

  // Appends keep the count in the header and the 0x1A at the end.
  std::string three = ThreeRecords(dir);
  EXPECT_EQ(static_cast<uint8_t>(three[4]), 3);
  // 98 header bytes + 3 records of 9 bytes + the 0x1A end mark = 126.
  EXPECT_EQ(three.size(), 98u + 3 * 9 + 1);
  // A blank delete flag, then "A " for CLAVE, then 1.00 right-aligned in six columns.
  EXPECT_EQ(three.substr(98, 9), " A   1.00");
  EXPECT_EQ(static_cast<uint8_t>(three.back()), 0x1A);
}

// The refused structures are: no fields; a blank name; a name too long for the 11-byte name slot;
// a blank inside a name; type M; a numeric width of 21; N3,2; a date that is not 8 wide; and two
// names that differ only in case.
TEST(TableHeader, RefusesBadStructures) {
  TempDir dir;
  const Structure bad[] = {
      {},
      {{"", 'C', 2, 0}},
      {{"DEMASIADOLARGO", 'C', 2, 0}},
      {{"A B", 'C', 2, 0}},
      {{"X", 'M', 10, 0}},
      {{"X", 'N', 21, 0}},
      {{"X", 'N', 3, 2}},  // no room for the point
      {{"X", 'D', 6, 0}},
      {{"X", 'C', 1, 0}, {"x", 'C', 1, 0}},
  };
  for (const Structure& s : bad)
    EXPECT_TRUE(Table::Create(dir.File("BAD.DBF"), s).IsInvalidArgument()) << s.size();
}

TEST(TableHeader, AcceptsOtherWritersVariants) {
  TempDir dir;
  const std::string good = ThreeRecords(dir);
  struct Variant {
    const char* name;
    std::function<std::string(std::string)> change;
  };
  const Variant variants[] = {
      {"single 0x0D terminator",
       [](std::string b) {
         // The 0x00 after the 0x0D is removed and the header length drops to 97, so the records
         // still start where the header says.
         b.erase(97, 1);
         SetWord(&b, 8, 97);
         return b;
       }},
      {"no 0x1A at the end", [](std::string b) { b.pop_back(); return b; }},
      {"padding after the terminator",
       [](std::string b) {
         // 30 zero bytes after the terminator move the first record to 98 + 30 = 128.
         b.insert(98, std::string(30, '\0'));
         SetWord(&b, 8, 128);
         return b;
       }},
      {"year stored modulo 100", [](std::string b) { b[1] = 18; return b; }},
  };
  for (const Variant& v : variants) {
    const std::string path = dir.File("VAR.DBF");
    WriteBytes(path, v.change(good));
    std::unique_ptr<Table> t;
    Status s = Table::Open(path, OpenMode::kShared, &t);
    ASSERT_TRUE(s.ok()) << v.name << ": " << s.ToString();
    EXPECT_EQ(t->RecCount(), 3u) << v.name;
    ASSERT_TRUE(t->GoTo(3).ok());
    EXPECT_EQ(Str(*t, "CLAVE"), "C ") << v.name;
    EXPECT_EQ(testing::Num(*t, "IMPORTE"), 300) << v.name;
  }
}

TEST(TableHeader, DamagedTablesAreCorruptionAndStayUntouched) {
  TempDir dir;
  const std::string good = ThreeRecords(dir);
  struct Damage {
    const char* name;
    std::function<std::string(std::string)> change;
  };
  // In "count below the records" the record past the count holds data, so it is refused rather
  // than mended. In "name without terminator" the 11 letters fill every name byte, leaving no zero
  // byte to end the name.
  const Damage damages[] = {
      {"empty file", [](std::string) { return std::string(); }},
      {"cut inside the header", [](std::string b) { return b.substr(0, 20); }},
      {"cut inside the descriptors", [](std::string b) { return b.substr(0, 70); }},
      {"cut inside the last record", [](std::string b) { return b.substr(0, b.size() - 5); }},
      {"count above the records", [](std::string b) { b[4] = 5; return b; }},
      {"count below the records", [](std::string b) { b[4] = 2; return b; }},
      {"bad field type", [](std::string b) { b[64 + 11] = 'X'; return b; }},
      {"numeric width zero", [](std::string b) { b[64 + 16] = 0; return b; }},
      {"decimals not below width", [](std::string b) { b[64 + 17] = 6; return b; }},
      {"header length inside the descriptors",
       [](std::string b) { SetWord(&b, 8, 40); return b; }},
      {"header length past the end", [](std::string b) { SetWord(&b, 8, 5000); return b; }},
      {"terminator missing", [](std::string b) { b[96] = 'Z'; return b; }},
      {"record length disagrees", [](std::string b) { SetWord(&b, 10, 10); return b; }},
      {"record length zero", [](std::string b) { SetWord(&b, 10, 0); return b; }},
      {"not dBase III", [](std::string b) { b[0] = 0x30; return b; }},
      {"duplicate field names", [](std::string b) { b.replace(64, 7, "CLAVE\0\0", 7); return b; }},
      {"name without terminator",
       [](std::string b) { b.replace(32, 11, "ABCDEFGHIJK"); return b; }},
      {"no fields", [](std::string b) {
         // A 0x0D right after the 32-byte header, a header length of 34 and a file cut there leave
         // a table with no descriptors.
         b[32] = 0x0D;
         SetWord(&b, 8, 34);
         return b.substr(0, 34);
       }},
  };
  for (const Damage& d : damages) {
    const std::string path = dir.File("BAD.DBF");
    const std::string bytes = d.change(good);
    WriteBytes(path, bytes);
    // Both modes must report Corruption and hand back no table.
    for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
      std::unique_ptr<Table> t;
      Status s = Table::Open(path, mode, &t);
      EXPECT_TRUE(s.IsCorruption()) << d.name << ": " << s.ToString();
      EXPECT_EQ(t, nullptr) << d.name;
    }
    // The file is compared only after both opens, so neither open may have written to it.
    EXPECT_EQ(ReadBytes(path), bytes) << d.name;
  }
}

TEST(TableHeader, MissingFileIsNotFound) {
  TempDir dir;
  std::unique_ptr<Table> t;
  EXPECT_TRUE(Table::Open(dir.File("NADA.DBF"), OpenMode::kShared, &t).IsNotFound());
}

TEST(TableHeader, ExclusiveOpenExcludesEveryOtherOpen) {
  TempDir dir;
  const std::string path = dir.File("T.DBF");
  ASSERT_TRUE(Table::Create(path, Two()).ok());
  std::unique_ptr<Table> a, b;
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &a).ok());
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &b).ok());
  std::unique_ptr<Table> x;
  // Two shared opens block an exclusive one. Once they are released, the exclusive open blocks
  // every other open, shared or exclusive, until it is released too.
  EXPECT_TRUE(Table::Open(path, OpenMode::kExclusive, &x).IsLocked());
  a.reset();
  b.reset();
  ASSERT_TRUE(Table::Open(path, OpenMode::kExclusive, &x).ok());
  EXPECT_TRUE(Table::Open(path, OpenMode::kShared, &a).IsLocked());
  std::unique_ptr<Table> y;
  EXPECT_TRUE(Table::Open(path, OpenMode::kExclusive, &y).IsLocked());
  x.reset();
  EXPECT_TRUE(Table::Open(path, OpenMode::kShared, &a).ok());
}

}  // namespace
}  // namespace declarix::table
