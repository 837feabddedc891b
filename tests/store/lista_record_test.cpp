// A family's LISTA18 records as stored: fields set in memory land as the
// table stores them (numbers to the right), read back by name or position;
// a table whose fields are not this year's is refused before any record
// is read by position.
#include "store/lista_record.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/table/dbf.h"
#include "platform/table/workareas.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/tempdir.h"

namespace declarix::store {
namespace {

TEST(ListaRecordTest, FieldsSetInMemoryReadAsStored) {
  ListaRecord r;
  EXPECT_EQ(r.S("DECLANOM"), "");  // no bytes yet
  EXPECT_EQ(r.C("DECLANOM"), ' ');
  ASSERT_TRUE(r.Set("RENTANUM", "7"));
  ASSERT_TRUE(r.Set("DECLANOM", "PEREZ GIL ANA"));
  ASSERT_TRUE(r.Set("BASEGEN", "1234.56"));
  ASSERT_TRUE(r.Set("PERIODO", "20181231"));
  EXPECT_FALSE(r.Set("NOEXISTE", "1"));
  EXPECT_FALSE(r.SetAt(0, "1"));
  EXPECT_EQ(r.S("RENTANUM"), "  7");  // N 3: right-aligned
  EXPECT_EQ(r.N("RENTANUM"), 7);
  EXPECT_EQ(r.S("DECLANOM").size(), 35u);  // C 35: blank-padded
  EXPECT_EQ(r.T("DECLANOM"), "PEREZ GIL ANA");
  EXPECT_EQ(r.M("BASEGEN"), Money::FromCents(123456));
  EXPECT_EQ(r.D("PERIODO"), Date::FromYmd(2018, 12, 31));
  EXPECT_TRUE(r.D("DECLANAC").empty());
  EXPECT_EQ(r.At(ListaRecord::Position("DECLANOM")), r.S("DECLANOM"));
  EXPECT_EQ(ListaRecord::Position("NOEXISTE"), 0);
  EXPECT_EQ(ListaRecord::Def(0), nullptr);
  ASSERT_NE(ListaRecord::Def(ListaRecord::Position("BASEGEN")), nullptr);
  EXPECT_EQ(ListaRecord::Def(ListaRecord::Position("BASEGEN"))->decimals, 2);
  // A text longer than its field is cut to it.
  ASSERT_TRUE(r.Set("DECLANOM", std::string(40, 'X')));
  EXPECT_EQ(r.S("DECLANOM"), std::string(35, 'X'));
}

// Same number of fields, one of them wider: reading by position would take
// the neighbours' bytes, so the table is refused as not of this year.
TEST(ListaRecordTest, ATableOfAnotherLayoutIsRefused) {
  testing::TempDir dir;
  table::Structure fields = Lista18Structure();
  for (table::FieldDef& f : fields)
    if (f.name == "DECLANOM") f.width = 40;
  ASSERT_TRUE(table::Table::Create(dir.File("LISTA18.DBF"), fields).ok());
  table::WorkAreas areas;
  ASSERT_TRUE(areas.Use(kAreaLista, dir.File("LISTA18.DBF"), "LISTA18").ok());
  FamilyRecords out;
  const Status st = ReadFamilyRecords(areas, 1, &out);
  EXPECT_TRUE(st.IsCorruption()) << st.ToString();
  EXPECT_TRUE(areas.CloseAll().ok());
}

}  // namespace
}  // namespace declarix::store
