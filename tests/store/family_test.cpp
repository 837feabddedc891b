// The family records through their one owner: the positional blocks named
// where the structure has them, states and printed marks changed under the
// record's lock (a refused lock or a failed write writes nothing and says
// so), the reservation mark, and the reader that calls a damaged field an
// error.
#include "store/family.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/fault.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/tempdir.h"

namespace declarix::store {
namespace {

class FamilyStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", dir_.path()).ok());
    ASSERT_TRUE(os::RenameFile(dir_.File("LISTA18.RES"), dir_.File("LISTA18.DBF")).ok());
    ASSERT_TRUE(os::RenameFile(dir_.File("RENTA18.RES"), dir_.File("RENTA18.DBF")).ok());
    ASSERT_TRUE(OpenPermanentTables(dir_.path(), areas_).ok());
    record_ = Add(0);
    first_ = Add(1);
    spouse_ = Add(2);
  }
  void TearDown() override { (void)areas_.CloseAll(); }

  // A record of family 5 for declarant `decl` (0: the head record).
  uint32_t Add(int decl) {
    areas_.Select(kAreaLista);
    EXPECT_TRUE(table::ADDREC(areas_, 0).ok());
    table::Table* t = areas_.Current();
    EXPECT_TRUE(t->PutNumber("RENTANUM", 5).ok());
    EXPECT_TRUE(t->PutNumber("DECLANUM", decl).ok());
    EXPECT_TRUE(t->PutString(field::kEledeclar, "0").ok());
    EXPECT_TRUE(t->PutString(field::kPatimpres, "0 ").ok());
    EXPECT_TRUE(t->PutString(field::kRenimpres, "- ").ok());
    EXPECT_TRUE(t->PutString(field::kCaracter, "  ").ok());
    EXPECT_TRUE(t->Commit().ok());
    const uint32_t r = t->RecNo();
    EXPECT_TRUE(areas_.UnlockAll().ok());
    return r;
  }

  // The field as another workstation reads it from the file.
  std::string Stored(const char* name, uint32_t record = 0) {
    std::unique_ptr<table::Table> t;
    EXPECT_TRUE(table::Table::Open(dir_.File("LISTA18.DBF"), table::OpenMode::kShared, &t).ok());
    EXPECT_TRUE(t->GoTo(record ? record : record_).ok());
    std::string v;
    EXPECT_TRUE(t->GetString(name, &v).ok());
    return v;
  }

  // Overwrites the stored bytes of field `name` of record `record`, as a
  // damaged file would hold them.
  void Damage(uint32_t record, const char* name, const std::string& bytes) {
    const table::Structure fields = Lista18Structure();
    size_t offset = 1;  // the deletion mark
    size_t width = 0;
    for (const table::FieldDef& f : fields) {
      if (f.name == name) {
        width = static_cast<size_t>(f.width);
        break;
      }
      offset += static_cast<size_t>(f.width);
    }
    ASSERT_EQ(bytes.size(), width);
    std::fstream file(dir_.File("LISTA18.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    unsigned char head[12];
    file.read(reinterpret_cast<char*>(head), sizeof head);
    const size_t header = head[8] | (head[9] << 8), length = head[10] | (head[11] << 8);
    file.seekp(static_cast<std::streamoff>(header + (record - 1) * length + offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good());
  }

  testing::TempDir dir_;
  table::WorkAreas areas_;
  uint32_t record_ = 0, first_ = 0, spouse_ = 0;
};

TEST_F(FamilyStateTest, SetOnlyFromTheStateAskedFor) {
  ASSERT_TRUE(SetState(areas_, record_, field::kEledeclar, kIncomeInPreparation, kNotActivated).ok());
  EXPECT_EQ(Stored(field::kEledeclar), " ");
  // Already in preparation: "only from 0" leaves it, an unconditional set writes.
  ASSERT_TRUE(SetState(areas_, record_, field::kEledeclar, "C", kNotActivated).ok());
  EXPECT_EQ(Stored(field::kEledeclar), " ");
  ASSERT_TRUE(SetState(areas_, record_, field::kPatimpres, kWealthPending).ok());
  EXPECT_EQ(Stored(field::kPatimpres), "  ");
  EXPECT_EQ(areas_.Current(), areas_.At(kAreaLista));
}

// A fault of the lock system is reported, and nothing reaches the file; a
// failed write of the record is reported as well.
TEST_F(FamilyStateTest, LockAndWriteFailuresAreReported) {
  {
    // A fault of the lock system is its own error, not another user.
    os::fault::Armed fail(os::fault::Op::kLock, 1, ENOLCK);
    const Status st = SetState(areas_, record_, field::kEledeclar, kIncomeInPreparation);
    EXPECT_TRUE(st.IsIOError()) << st.ToString();
  }
  EXPECT_EQ(Stored(field::kEledeclar), "0");
  {
    os::fault::Armed fail(os::fault::Op::kWrite, 1, EIO);
    const Status st = SetState(areas_, record_, field::kEledeclar, kIncomeInPreparation);
    EXPECT_FALSE(st.ok());
  }
  EXPECT_EQ(Stored(field::kEledeclar), "0");  // not written after all by the unlock
  EXPECT_EQ(SetState(areas_, record_, field::kEledeclar, kIncomeInPreparation).ok(), true);
  EXPECT_EQ(Stored(field::kEledeclar), " ");
}

// A lock the caller's own lock routine refuses (another workstation holds
// the record) writes nothing.
TEST_F(FamilyStateTest, RefusedLockOfTheCallerWritesNothing) {
  const Status st =
      SetState(areas_, record_, field::kEledeclar, kIncomeInPreparation, [] { return Status::Locked("held"); });
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  EXPECT_EQ(Stored(field::kEledeclar), "0");
}

TEST(IncomePrintedMarkTest, ClassKeptOnlyWhenTheSettingsAskForIt) {
  struct Case {
    char answer;
    const char* mmemhaci;
    char clase;
    const char* not_printed;
    const char* expected;
  };
  const Case cases[] = {
      {'+', "+", 'S', "- ", "+S"}, {'+', "+", 'O', "- ", "+O"}, {'+', " ", 'S', "- ", "+ "},
      {'+', "", 'O', "  ", "+ "},  {'-', "+", 'S', "- ", "- "}, {'-', "+", 'S', "  ", "  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncomePrintedMark(c.answer, c.mmemhaci, c.clase, c.not_printed), c.expected)
        << c.answer << " \"" << c.mmemhaci << "\" " << c.clase;
  }
}

// Every return is marked under its own lock; one whose lock or write fails
// keeps its state, the others are marked all the same, and the first
// failure is what the caller gets.
TEST_F(FamilyStateTest, MarkPrintedEachReturnUnderItsLock) {
  const auto lock = [this] { return table::RECLOCK(areas_, 1); };
  ASSERT_TRUE(MarkPrinted(areas_, field::kRenimpres, {{first_, "+O"}, {spouse_, "+S"}}, lock).ok());
  EXPECT_EQ(Stored(field::kRenimpres, first_), "+O");
  EXPECT_EQ(Stored(field::kRenimpres, spouse_), "+S");
  EXPECT_EQ(areas_.Current(), areas_.At(kAreaLista));
  {
    os::fault::Armed fail(os::fault::Op::kLock, 1, ENOLCK);
    const Status st =
        MarkPrinted(areas_, field::kRenimpres, {{first_, "- "}, {spouse_, "- "}}, lock);
    EXPECT_TRUE(st.IsIOError()) << st.ToString();  // the lock system's fault, not another user
  }
  EXPECT_EQ(Stored(field::kRenimpres, first_), "+O");  // its lock failed
  EXPECT_EQ(Stored(field::kRenimpres, spouse_), "- ");
  {
    os::fault::Armed fail(os::fault::Op::kWrite, 1, EIO);
    EXPECT_FALSE(MarkPrinted(areas_, field::kPatimpres, {{first_, "+ "}}, lock).ok());
  }
  EXPECT_EQ(Stored(field::kPatimpres, first_), "0 ");
  // Another workstation holding a record: that return alone stays.
  table::WorkAreas other;
  ASSERT_TRUE(OpenPermanentTables(dir_.path(), other).ok());
  table::Table* theirs = other.At(kAreaLista);
  ASSERT_TRUE(theirs->GoTo(spouse_).ok());
  ASSERT_TRUE(theirs->LockRecord().ok());
  const Status st = MarkPrinted(areas_, field::kRenimpres, {{first_, "- "}, {spouse_, "+S"}}, lock);
  EXPECT_TRUE(st.IsLocked()) << st.ToString();
  EXPECT_EQ(Stored(field::kRenimpres, first_), "- ");
  EXPECT_EQ(Stored(field::kRenimpres, spouse_), "- ");
  (void)other.CloseAll();
}

// The reservation: "R " under the head record's lock with its mark byte
// held; another workstation is refused while it lives; a mark whose holder
// ended is cleared and said; a lock-system fault reserves nothing.
TEST_F(FamilyStateTest, ReserveAndGiveBack) {
  table::WorkAreas other;
  ASSERT_TRUE(OpenPermanentTables(dir_.path(), other).ok());
  table::Table* mine = areas_.At(kAreaLista);
  table::Table* theirs = other.At(kAreaLista);
  bool cleared = true;
  {
    os::fault::Armed fail(os::fault::Op::kLock, 1, ENOLCK);
    ASSERT_TRUE(mine->GoTo(record_).ok());
    EXPECT_FALSE(TakeFamily(*mine, &cleared).ok());
  }
  EXPECT_EQ(Stored(field::kCaracter), "  ");
  ASSERT_TRUE(mine->GoTo(record_).ok());
  ASSERT_TRUE(TakeFamily(*mine, &cleared).ok());
  EXPECT_FALSE(cleared);
  EXPECT_EQ(Stored(field::kCaracter), kReservedMark);
  ASSERT_TRUE(areas_.UnlockAll().ok());  // the mark outlives the record lock
  ASSERT_TRUE(theirs->GoTo(record_).ok());
  EXPECT_TRUE(TakeFamily(*theirs, &cleared).IsLocked());
  table::SleepPause pause;
  ASSERT_TRUE(GiveBackFamily(areas_, record_, pause, 1).ok());
  EXPECT_EQ(Stored(field::kCaracter), kFree);
  ASSERT_TRUE(theirs->GoTo(record_).ok());
  ASSERT_TRUE(TakeFamily(*theirs, &cleared).ok());
  // The other workstation ends without giving the family back: its mark
  // is stale, cleared by the next one that reserves the family.
  ASSERT_TRUE(other.CloseAll().ok());
  EXPECT_EQ(Stored(field::kCaracter), kReservedMark);
  ASSERT_TRUE(mine->GoTo(record_).ok());
  ASSERT_TRUE(TakeFamily(*mine, &cleared).ok());
  EXPECT_TRUE(cleared);
  EXPECT_EQ(Stored(field::kCaracter), kReservedMark);
  EXPECT_TRUE(GiveBackFamily(areas_, record_, pause, 1).ok());
}

// Every position the accessors give is the field of that name in the
// structure of LISTA18 (the names written out here, not built by the code
// under test's rules).
TEST(ListaLayoutTest, BlockPositionsAreTheNamedFields) {
  const table::Structure s = Lista18Structure();
  auto name = [&s](int position) { return s.at(static_cast<size_t>(position - 1)).name; };
  const char* child_line[] = {"CLA", "DNI", "NOM", "PAR", "REL", "DIS", "CON", "CEU"};
  const char* dependant_line[] = {"DNI", "NOM", "PAR", "REL", "DIS", "CON", "NUM"};
  const char* person[] = {"SEX", "NAC", "RES", "CAM", "FL1", "FL2", "FL3"};
  const char* child_person[] = {"SEX", "NAC", "RES", "CAM", "FL1",
                                "FL2", "FL3", "BOR", "ADO", "FAL"};
  const char* dependant_person[] = {"NAC", "ADO", "FAL", "NIV"};
  static_assert(std::size(child_line) == lista::ChildLine::kFields);
  static_assert(std::size(dependant_line) == lista::DependantLine::kFields);
  static_assert(std::size(child_person) == lista::ChildPerson::kFields);
  static_assert(std::size(dependant_person) == lista::DependantPerson::kFields);
  for (int n = 1; n <= lista::kChildren; ++n) {
    const std::string h = "HIJO" + std::to_string(n);
    for (int k = 0; k < lista::ChildLine::kFields; ++k)
      EXPECT_EQ(name(lista::ChildLineField(n, k)), h + child_line[k]);
    for (int k = 0; k < lista::ChildPerson::kFields; ++k)
      EXPECT_EQ(name(lista::ChildPersonField(n, k)), h + child_person[k]);
    EXPECT_EQ(name(lista::ChildCountryField(n)), h + "PAIC");
  }
  for (int n = 1; n <= lista::kDependants; ++n) {
    const std::string a = "ASCE" + std::to_string(n);
    for (int k = 0; k < lista::DependantLine::kFields; ++k)
      EXPECT_EQ(name(lista::DependantLineField(n, k)), a + dependant_line[k]);
    for (int k = 0; k < lista::DependantPerson::kFields; ++k)
      EXPECT_EQ(name(lista::DependantPersonField(n, k)), a + dependant_person[k]);
  }
  for (int k = 0; k < lista::Person::kBor; ++k) {
    EXPECT_EQ(name(lista::OwnPersonField(k)), std::string("DECLA") + person[k]);
    EXPECT_EQ(name(lista::PartnerPersonField(k)), std::string("CONYU") + person[k]);
  }
  EXPECT_EQ(name(lista::OwnPersonField(lista::Person::kBor)), "DECLABOR");
  EXPECT_EQ(name(lista::PartnerPersonField(lista::Person::kBor)), "CONYUBOR");
  EXPECT_EQ(name(lista::kOwnCountryAt), "DECLAPAIC");
  EXPECT_EQ(name(lista::kPartnerCountryAt), "CONYUPAIC");
}

TEST_F(FamilyStateTest, LayoutCheckedOnTheOpenTable) {
  EXPECT_TRUE(lista::CheckLayout(*areas_.At(kAreaLista)).ok());
  EXPECT_TRUE(lista::CheckLayout(*areas_.At(kAreaRenta)).IsCorruption());
}

// A number or a date that does not parse is an error of the reader (the
// first one kept), never a 0 or an empty date taken for data; blanks are
// 0 and no date.
TEST_F(FamilyStateTest, ReaderCallsADamagedFieldAnError) {
  Damage(first_, "COMUNIDAD", "1x");
  Damage(first_, "PERIODO", "2018AB31");
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::Open(dir_.File("LISTA18.DBF"), table::OpenMode::kShared, &t).ok());

  ASSERT_TRUE(t->GoTo(record_).ok());
  FieldReader blank(*t);
  EXPECT_EQ(blank.Number("COMUNIDAD"), 0);
  EXPECT_TRUE(blank.DateOf("PERIODO").empty());
  EXPECT_EQ(blank.Amount("PATGENER"), Money());
  EXPECT_EQ(blank.First(field::kEledeclar), kNotActivated);
  EXPECT_TRUE(blank.ok()) << blank.status().ToString();

  ASSERT_TRUE(t->GoTo(first_).ok());
  FieldReader damaged(*t);
  EXPECT_EQ(damaged.Text(field::kPatimpres), "0 ");
  EXPECT_EQ(damaged.Number("COMUNIDAD"), 0);
  EXPECT_TRUE(damaged.status().IsCorruption()) << damaged.status().ToString();
  EXPECT_NE(damaged.status().message().find("COMUNIDAD"), std::string::npos);
  EXPECT_TRUE(damaged.DateOf("PERIODO").empty());
  EXPECT_NE(damaged.status().message().find("COMUNIDAD"), std::string::npos);  // the first kept

  FieldReader date(*t);
  EXPECT_TRUE(date.DateOf("PERIODO").empty());
  EXPECT_TRUE(date.status().IsCorruption());
  FieldReader unknown(*t);
  EXPECT_EQ(unknown.Text("NOSUCHFIELD"), "");
  EXPECT_FALSE(unknown.ok());
  FieldReader none(nullptr);
  EXPECT_EQ(none.Number("COMUNIDAD"), 0);
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(FieldText(nullptr, "DECLANOM"), "");
}

}  // namespace
}  // namespace declarix::store
