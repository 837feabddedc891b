// Whole-table operations: append from another table and from SDF text, copy
// to SDF, copy of the structure, zap.
#include <gtest/gtest.h>

#include "platform/table/dbf.h"
#include "platform/table/table_support.h"

namespace declarix::table {
namespace {

using testing::CreateAndOpen;
using testing::Num;
using testing::ReadBytes;
using testing::Str;
using testing::TempDir;
using testing::WriteBytes;

TEST(AppendFrom, MatchesFieldsByNameAndConverts) {
  TempDir dir;
  // Old structure: fields in another order, other widths and types.
  auto src = CreateAndOpen(dir.File("OLD.DBF"), {{"NOMBRE", 'C', 12, 0},
                                                 {"IMPORTE", 'N', 10, 3},
                                                 {"NUMERO", 'C', 6, 0},
                                                 {"CODIGO", 'N', 4, 0},
                                                 {"FECHA", 'D', 8, 0},
                                                 {"SOLOVIEJO", 'C', 3, 0}});
  struct Row {
    const char* nombre;
    int64_t importe;  // thousandths
    const char* numero;
    int64_t codigo;
    const char* fecha;
    bool deleted;
  };
  const Row rows[] = {
      {"GARCIA LOPEZ", 12345, "  42  ", 7, "20180615", false},
      {"BORRADO", 1, "1", 1, "", true},
      {"PEREZ", -5, "ABC", 12345 / 10, "", false},
      {"RUIZ", 999999999, "-3.5", 0, "20181231", false},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(src->Append().ok());
    ASSERT_TRUE(src->PutString("NOMBRE", r.nombre).ok());
    ASSERT_TRUE(src->PutNumber("IMPORTE", r.importe).ok());
    ASSERT_TRUE(src->PutString("NUMERO", r.numero).ok());
    ASSERT_TRUE(src->PutNumber("CODIGO", r.codigo).ok());
    ASSERT_TRUE(src->PutDate("FECHA", r.fecha).ok());
    if (r.deleted) {
      ASSERT_TRUE(src->Delete().ok());
    }
  }
  ASSERT_TRUE(src->Commit().ok());

  auto dst = CreateAndOpen(dir.File("NEW.DBF"), {{"CODIGO", 'C', 3, 0},
                                                 {"NOMBRE", 'C', 8, 0},
                                                 {"IMPORTE", 'N', 8, 2},
                                                 {"NUMERO", 'N', 5, 1},
                                                 {"FECHA", 'C', 8, 0},
                                                 {"NUEVO", 'N', 3, 0}});
  AppendStats stats;
  ASSERT_TRUE(dst->AppendFrom(*src, &stats).ok());
  EXPECT_EQ(stats.records, 3u);
  // PEREZ: CODIGO 1234 does not fit C 3, NUMERO "ABC" is no number;
  // RUIZ: 999999.999 does not fit N 8,2.
  EXPECT_EQ(stats.blank_fields, 3u);
  ASSERT_EQ(dst->RecCount(), 3u);
  struct Expect {
    const char* codigo;
    const char* nombre;
    const char* importe;
    const char* numero;
    const char* fecha;
  };
  const Expect expect[] = {
      {"7  ", "GARCIA L", "   12.35", " 42.0", "20180615"},
      {"   ", "PEREZ   ", "   -0.01", "     ", "        "},
      {"0  ", "RUIZ    ", "        ", " -3.5", "20181231"},
  };
  for (uint32_t r = 1; r <= 3; ++r) {
    ASSERT_TRUE(dst->GoTo(r).ok());
    const Expect& e = expect[r - 1];
    EXPECT_EQ(Str(*dst, "CODIGO"), e.codigo) << r;
    EXPECT_EQ(Str(*dst, "NOMBRE"), e.nombre) << r;
    EXPECT_EQ(Str(*dst, "IMPORTE"), e.importe) << r;
    EXPECT_EQ(Str(*dst, "NUMERO"), e.numero) << r;
    EXPECT_EQ(Str(*dst, "FECHA"), e.fecha) << r;
    EXPECT_EQ(Str(*dst, "NUEVO"), "   ") << r;
  }
  const std::string bytes = ReadBytes(dir.File("NEW.DBF"));
  EXPECT_EQ(bytes.find('*'), std::string::npos);
}

TEST(Sdf, RoundTripAndShortLines) {
  TempDir dir;
  const Structure s = {{"NUMERO", 'C', 4, 0}, {"IMPORTE", 'N', 9, 2}, {"FECHA", 'D', 8, 0},
                       {"TEXTO", 'C', 6, 0}};
  auto t = CreateAndOpen(dir.File("EXP.DBF"), s);
  // Short lines, LF and CR LF, a last line without end, a stray 0x1A.
  WriteBytes(dir.File("IN.TXT"),
             "0001   123.4520180101HOLA  \r\n"
             "0002      -7\n"
             "0003      0.52018XXXXLARGO_DE_MAS\r\n"
             "0004\x1A" "ignored");
  AppendStats stats;
  ASSERT_TRUE(t->AppendFromSdf(dir.File("IN.TXT"), &stats).ok());
  EXPECT_EQ(stats.records, 4u);
  EXPECT_EQ(stats.blank_fields, 1u);  // the bad date
  ASSERT_EQ(t->RecCount(), 4u);
  ASSERT_TRUE(t->GoTo(2).ok());
  EXPECT_EQ(Num(*t, "IMPORTE"), -700);
  EXPECT_EQ(Str(*t, "TEXTO"), "      ");
  ASSERT_TRUE(t->GoTo(3).ok());
  EXPECT_EQ(Str(*t, "IMPORTE"), "     0.50");
  EXPECT_EQ(Str(*t, "FECHA"), "        ");
  EXPECT_EQ(Str(*t, "TEXTO"), "LARGO_");
  ASSERT_TRUE(t->Delete().ok());

  uint32_t written = 0;
  ASSERT_TRUE(t->CopyToSdf(dir.File("OUT.TXT"), &written).ok());
  EXPECT_EQ(written, 3u);  // the deleted record stays out
  const std::string out = ReadBytes(dir.File("OUT.TXT"));
  EXPECT_EQ(out, "0001   123.4520180101HOLA  \r\n"
                 "0002    -7.00" + std::string(14, ' ') + "\r\n" +
                 "0004" + std::string(23, ' ') + "\r\n");
  // Reading our own output gives the same records back.
  auto again = CreateAndOpen(dir.File("AGAIN.DBF"), s);
  ASSERT_TRUE(again->AppendFromSdf(dir.File("OUT.TXT")).ok());
  uint32_t again_written = 0;
  ASSERT_TRUE(again->CopyToSdf(dir.File("OUT2.TXT"), &again_written).ok());
  EXPECT_EQ(ReadBytes(dir.File("OUT2.TXT")), out);
}

TEST(WholeTable, CopyStructureAndZap) {
  TempDir dir;
  auto t = CreateAndOpen(dir.File("ITEMS.DBF"), testing::ItemsStructure());
  ASSERT_TRUE(t->OpenIndexes(testing::ItemIndexes(dir)).ok());
  for (int i = 1; i <= 50; ++i) testing::AddItem(*t, {i, 1, "A ", "  ", "X"});
  ASSERT_TRUE(t->CopyStructure(dir.File("EMPTY.DBF")).ok());
  std::unique_ptr<Table> empty;
  ASSERT_TRUE(Table::Open(dir.File("EMPTY.DBF"), OpenMode::kShared, &empty).ok());
  EXPECT_EQ(empty->RecCount(), 0u);
  EXPECT_EQ(empty->structure().size(), t->structure().size());
  for (size_t i = 0; i < t->structure().size(); ++i) {
    EXPECT_EQ(empty->structure()[i].name, t->structure()[i].name);
    EXPECT_EQ(empty->structure()[i].width, t->structure()[i].width);
    EXPECT_EQ(empty->structure()[i].decimals, t->structure()[i].decimals);
  }
  const std::string header = ReadBytes(dir.File("ITEMS.DBF")).substr(8, 4);  // lengths

  ASSERT_TRUE(t->Zap().ok());
  EXPECT_EQ(t->RecCount(), 0u);
  EXPECT_TRUE(t->Eof());
  for (int order = 1; order <= 3; ++order) {
    std::vector<IndexEntry> all;
    ASSERT_TRUE(t->Index(order)->Scan(&all).ok());
    EXPECT_TRUE(all.empty());
  }
  const std::string bytes = ReadBytes(dir.File("ITEMS.DBF"));
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
  EXPECT_EQ(bytes.substr(8, 4), header);
  EXPECT_EQ(static_cast<uint8_t>(bytes.back()), 0x1A);
  EXPECT_EQ(bytes.size(), 32u * (t->structure().size() + 1) + 2 + 1);
  // The table and its indexes work after the zap.
  testing::AddItem(*t, {3, 1, "A ", "  ", "Y"});
  ASSERT_TRUE(t->Seek("  31A").ok());
  EXPECT_TRUE(t->Found());

  std::unique_ptr<Table> shared;
  ASSERT_TRUE(Table::Open(dir.File("EMPTY.DBF"), OpenMode::kShared, &shared).ok());
  EXPECT_TRUE(shared->Zap().IsInvalidArgument());
}

}  // namespace
}  // namespace declarix::table
