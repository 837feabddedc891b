#include "store/items.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "platform/table/workareas.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/tempdir.h"

namespace declarix::store {
namespace {

using table::OpenMode;
using table::Table;
using testing::TempDir;

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Split and join are inverse for every section whose layout follows TEXTO;
// the sections with their own order put the pieces where their screens
// expect them.
TEST(ItemTextTest, PiecesGoBackWhereTheSectionKeepsThem) {
  constexpr TextPiece kWork[] = {{1, 1, 30}, {2, 31, 1}, {3, 32, 20}, {4, 52, 1}, {5, 53, 1}};
  const std::string texto = Pad(Pad("ACME SA", 30) + "1" + Pad("B12345678", 20) + " 1", 70);
  std::vector<std::string> pieces = SplitText(texto, kWork);
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0], Pad("ACME SA", 30));
  EXPECT_EQ(pieces[1], "1");
  EXPECT_EQ(pieces[4], "1");
  EXPECT_EQ(JoinText("A ", pieces), texto);

  struct Case {
    const char* apartado;
    std::vector<std::string> pieces;
    std::string expected;  // before padding to 70
  };
  const Case cases[] = {
      // Real estate: owner codes, reference, description, two blanks, code, NIF.
      {"B ", {"REF0001", "PISO CENTRO", "P ", "12345678Z", "V"},
       "P REF0001PISO CENTRO  V12345678Z"},
      // ... and with no reference the owner codes become blanks.
      {"B ", {"       ", "PISO", "P ", "", "V"}, "         PISO  V"},
      {"D1", {"N", "E", "C", "4", "5", "6", "7"}, "NEC6547"},
      {"D2", {"N", "E", "C", "4", "5", "6", "7"}, "NEC6547"},
      // Agricultural: name, pieces 14, 12, 13, then 2 .. count-3.
      {"D5", {"NAME", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "L", "M", "N"},
       "NAMENLMbcdefghijk"},
      {"C1", {"UNO", "DOS"}, "UNODOS"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinText(c.apartado, c.pieces), Pad(c.expected, 70)) << c.apartado;
  // Too long: cut to the 70 characters of TEXTO.
  EXPECT_EQ(JoinText("A ", {std::string(80, 'X')}), std::string(70, 'X'));
  EXPECT_EQ(LeftAlign("   ACME  ", 10), "ACME      ");
}

TEST(ItemTextTest, WealthClassLettersAndStoredCodes) {
  const std::pair<const char*, const char*> changed[] = {
      {"D ", "C3"}, {"E ", "D "}, {"F1", "E1"}, {"F2", "E2"}, {"G1", "F1"}, {"G4", "F4"},
      {"H1", "F6"}, {"H2", "F5"}, {"I ", "G "}, {"M ", "K "}, {"Q ", "O "}};
  for (const auto& [letter, stored] : changed) {
    EXPECT_EQ(F_ADAPPA(letter), stored) << letter;
    EXPECT_EQ(F_DEVUPA(stored), letter) << stored;
  }
  for (const char* same : {"A ", "B ", "C1", "C2", "DE", "DC", "  "}) {
    EXPECT_EQ(F_ADAPPA(same), same);
    EXPECT_EQ(F_DEVUPA(same), same);
  }
  EXPECT_EQ(F_ADAPPA("E"), "D ");  // one letter is blank-padded
}

TEST(ItemTextTest, WealthStateAfterAnElementIsSaved) {
  struct Case {
    const char* patimpres;
    const char* clave;
    const char* expected;
  };
  const Case cases[] = {
      {"0 ", "  ", "0 "},  // not activated, not a wealth item: unchanged
      {"0 ", "A ", "  "},  // a wealth item activates it
      {"- ", "  ", "  "},  // finished: in preparation again
      {"+1", "  ", "  "},  // printed: likewise
      {"  ", "B ", "  "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PatimpresAfterSave(c.patimpres, c.clave), c.expected)
        << c.patimpres << "/" << c.clave;
}

TEST(ItemTextTest, ImportedTextGetsTheEpigraphPoint) {
  const std::string name = Pad("CARPINTERIA", 27);
  const std::string rest = Pad("RESTO", 28);  // export positions 37-64
  // D1, D2, D4: "85122" in 28-36 becomes "851.22" in 28-33 and the rest
  // moves up to 34.
  for (const char* section : {"D1", "D2", "D4"}) {
    std::string got = NormaliseImportText(section, name + "85122    " + rest);
    EXPECT_EQ(got.substr(0, 27), name);
    EXPECT_EQ(got.substr(27, 6), "851.22") << section;
    EXPECT_EQ(got.substr(33, 5), "RESTO") << section;
  }
  // A code written with blanks in front is left-aligned first.
  EXPECT_EQ(NormaliseImportText("D1", name + " 85122   " + rest).substr(27, 6), "851.22");
  // A code that already has its point is kept as it is.
  std::string pointed = NormaliseImportText("D1", name + "851.22   " + rest);
  EXPECT_EQ(pointed.substr(27, 9), "851.22   ");
  // D5: position 19 is always blank.
  std::string agri = NormaliseImportText("D5", Pad("FINCA LOS OLIVOS", 18) + "X1.00");
  EXPECT_EQ(agri[18], ' ');
  EXPECT_EQ(agri.substr(19, 4), "1.00");
  EXPECT_GE(NormaliseImportText("C1", "").size(), 70u);
}

// The export tables as the maintenance import fills them from the text
// files, and the search of an activity by its number.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("EMPDN18.DBF");
    ASSERT_TRUE(Table::Create(path_, ExportStructure()).ok());
  }
  std::string Line(const std::string& numero, const std::string& texto,
                    const std::vector<std::string>& amounts) {
    std::string line = Pad(numero, kExportNumeroWidth) + Pad(texto, kExportTextoWidth);
    std::string values;
    for (const auto& a : amounts) values += std::string(13 - a.size(), ' ') + a;
    return line + Pad(values, 130 + 130 + 169);
  }
  TempDir dir_;
  std::string path_;
};

TEST_F(ExportTest, TextFileLinesFillTheTableAndAreFoundByNumber) {
  std::vector<std::string> amounts(33, "");
  amounts[0] = "1234.56";
  amounts[9] = "10.00";
  amounts[10] = "-12.50";
  amounts[32] = "99999.99";
  const std::string text =
      Line("   3", "TALLER", {"1.00"}) + "\r\n" + Line("  12", "CARPINTERIA", amounts) + "\r\n" +
      Line("0040", "MALO", {"12,50"}) + "\r\n";
  EXPECT_EQ(Line("1", "", {}).size(), 497u);
  ASSERT_TRUE(os::WriteWholeFile(dir_.File("EMPDN18.TXT"), text).ok());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::Open(path_, OpenMode::kExclusive, &t).ok());
  ASSERT_TRUE(t->AppendFromSdf(dir_.File("EMPDN18.TXT")).ok());

  ExportRecord r;
  ASSERT_TRUE(FindExport(*t, 12, &r).ok());
  EXPECT_EQ(r.texto, Pad("CARPINTERIA", 64));
  EXPECT_EQ(r.amounts[0], Money::FromCents(123456));
  EXPECT_EQ(r.amounts[9], Money::Units(10));
  EXPECT_EQ(r.amounts[10], Money::FromCents(-1250));
  EXPECT_EQ(r.amounts[32], Money::FromCents(9999999));
  EXPECT_EQ(r.amounts[5], Money());
  ASSERT_TRUE(FindExport(*t, 3, &r).ok());
  EXPECT_EQ(r.amounts[0], Money::Units(1));
  EXPECT_TRUE(FindExport(*t, 5, &r).IsNotFound());
  // A slice that is not a number is damage, never a zero.
  EXPECT_TRUE(FindExport(*t, 40, &r).IsCorruption());
}

// Totals, element search and first record of a group over a real table.
TEST(ItemGroupTest, TotalsAndSearchStayInsideTheGroup) {
  TempDir dir;
  table::WorkAreas areas;
  ASSERT_TRUE(Table::Create(dir.File(kRenta18), Renta18Structure()).ok());
  ASSERT_TRUE(Table::Create(dir.File(kLista18), Lista18Structure()).ok());
  ASSERT_TRUE(Table::Create(dir.File(kRentexto), RentextoStructure()).ok());
  ASSERT_TRUE(Table::Create(dir.File(kRentabla), RentablaStructure()).ok());
  ASSERT_TRUE(OpenPermanentTables(dir.path(), areas).ok());
  areas.Select(kAreaRenta);
  Table* t = areas.Current();
  struct Row {
    int family, decl;
    const char* apartado;
    int elemento;
    int64_t v1, v3;
  };
  // Family 5 declarant 1 "A " (elements 1, 4, 2), with neighbours that share
  // digits of its key.
  const Row rows[] = {{51, 1, "A ", 1, 700, 0},  {5, 1, "A ", 1, 100, 5},  {15, 1, "A ", 1, 800, 0},
                      {5, 1, "A ", 4, 250, 0},   {5, 2, "A ", 1, 900, 0},  {5, 1, "B ", 1, 300, 0},
                      {5, 1, "A ", 2, 10, 1}};
  for (const auto& r : rows) {
    ASSERT_TRUE(t->Append().ok());
    ASSERT_TRUE(t->PutNumber("RENTANUM", r.family).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", r.decl).ok());
    ASSERT_TRUE(t->PutString("APARTADO", r.apartado).ok());
    ASSERT_TRUE(t->PutNumber("ELEMENTO", r.elemento).ok());
    ASSERT_TRUE(t->PutString("TEXTO", "X").ok());
    ASSERT_TRUE(t->PutNumberScaled(kRentaValorBase + 1, 0, r.v1).ok());
    ASSERT_TRUE(t->PutNumberScaled(kRentaValorBase + 3, 0, r.v3).ok());
    ASSERT_TRUE(t->Commit().ok());
  }
  const std::string prefix = GroupPrefix(5, 1, "A ");
  EXPECT_EQ(prefix, "  51A");
  const uint32_t first = FirstOfGroup(*t, prefix);
  EXPECT_EQ(first, 2u);
  ASSERT_TRUE(t->GoTo(first).ok());
  GroupTotals totals;
  ASSERT_TRUE(SumGroup(*t, prefix, kRentaValorBase, 3, &totals).ok());
  EXPECT_EQ(totals.count, 3);
  EXPECT_EQ(totals.highest, 4);
  EXPECT_EQ(totals.sums[0], Money::Units(360));
  EXPECT_EQ(totals.sums[2], Money::Units(6));
  EXPECT_TRUE(FindElement(*t, first, prefix, 4));
  EXPECT_EQ(t->RecNo(), 4u);
  EXPECT_FALSE(FindElement(*t, first, prefix, 3));
  EXPECT_EQ(FirstOfGroup(*t, GroupPrefix(5, 3, "A ")), 0u);

  // A damaged amount (the "*" fill of an overflow typed into the file)
  // counts as 0 and is reported; the pass goes on to the end of the group.
  EXPECT_TRUE(areas.CloseAll().ok());
  std::string bytes;
  ASSERT_TRUE(os::ReadWholeFile(dir.File(kRenta18), &bytes).ok());
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  const size_t reclen = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  size_t valor1 = 1;  // deletion flag
  for (int i = 0; i < kRentaValorBase; ++i) valor1 += Renta18Structure()[i].width;
  bytes.replace(header + 3 * reclen + valor1, kValorWidth, std::string(kValorWidth, '*'));
  ASSERT_TRUE(os::WriteWholeFile(dir.File(kRenta18), bytes).ok());
  ASSERT_TRUE(OpenPermanentTables(dir.path(), areas).ok());
  t = areas.At(kAreaRenta);
  ASSERT_TRUE(t->GoTo(first).ok());
  EXPECT_TRUE(SumGroup(*t, prefix, kRentaValorBase, 3, &totals).IsCorruption());
  EXPECT_EQ(totals.count, 3);
  EXPECT_EQ(totals.sums[0], Money::Units(110));
  ASSERT_TRUE(t->GoTo(4).ok());
  ItemRecord item;
  EXPECT_TRUE(ReadItem(*t, kRentaValorBase, 3, &item).IsCorruption());
  EXPECT_EQ(item.elemento, 4);
}

}  // namespace
}  // namespace declarix::store
