// The cover sheet through the in-memory console: families created and
// edited with the keyboard, then the register read back (by this program
// and by an independent DBF reader).
#include "cover/cover.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "cover/cover_keys.h"
#include "cover/cover_sheet.h"
#include "platform/ntx/ntx.h"
#include "platform/table/reclock.h"
#include "shell/context.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/shell_fixture.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::cover {
namespace {

using console::key::kEnter;
using console::key::kEscape;
using console::key::kHome;
using table::Table;
using testing::CoverKeys;
using testing::InstallDelivered;
using testing::TempDir;
using testing::Workstation;

std::string Raw(Table* t, table::FieldRef f) {
  std::string v;
  EXPECT_TRUE(t->GetString(f, &v).ok());
  return v;
}
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class CoverTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // A new data directory and a workstation started on it.
  void Fresh() {
    w_.reset();
    dir_ = std::make_unique<TempDir>();
    InstallDelivered(dir_->path());
    w_ = std::make_unique<Workstation>(dir_->path());
    w_->Type("-");
    w_->con().Press(kEnter);
    ASSERT_TRUE(shell::RedStartUp(w_->sh()));
  }
  Workstation& w() { return *w_; }
  Table* lista() { return w().areas().At(store::kAreaLista); }
  Table* texto() { return w().areas().At(store::kAreaTexto); }
  CoverKeys keys() { return CoverKeys(w()); }

  // Runs the cover for a new family with the keys queued; the new number
  // (0 when abandoned).
  int Create() {
    w().s().MNUMERO = 999;
    w().s().MREGISLIS = 0;
    ENTRACAR(w().sh());
    return w().s().MNUMERO;
  }
  // Chooses an existing family as the family loop does (and reserves it),
  // then runs the cover with the keys `type` queues.
  void Edit(int family, const std::function<void()>& type) {
    shell::ReleaseFamily(w().sh());
    w().s().MMENSAJE = "";
    w().s().MOPCION = "1";  // F_RENTA hands back the caller's option
    w().s().MNUMERO = 0;
    w().Type(std::to_string(family));
    if (family < 100) w().con().Press(kEnter);
    ASSERT_EQ(shell::F_RENTA(w().sh()), "1") << w().con().Dump();
    ASSERT_EQ(w().s().MNUMERO, family);
    type();
    ENTRACAR(w().sh());
  }
  // The spouse's and the children's page-1 and page-2 keys of the family
  // used by several tests: first declarant, spouse, two children filing.
  void FullFamilyKeys() {
    keys().Period().Declarant("12345678Z", "GARCIA LOPEZ JUAN", "12", "G").Adult("1", "01011970");
    keys().T("CALLE").Text("MAYOR", 29).Text("12", 7).E().Text("3", 2).Text("B", 2);
    keys().Text("915551234", 10).T("28001").Text("MADRID", 18).Text("MADRID", 18).E().T("1");
    keys().Spouse("50000000R", "PEREZ RUIZ MARIA").Adult("2", "02021972");
    keys().Accept().T("+");
    keys().Child("+", "GARCIA PEREZ ANA", "0", "0").Minor("2", "03032005");
    keys().Child("+", "GARCIA PEREZ LUIS", "0", "1").Minor("1", "04042008");
    keys().Skip().Skip().Skip().Accept();
  }
  // Page 1 of a family with only the first declarant, up to the number
  // prompt (answered with `number`).
  void SmallFamilyKeys(const std::string& number = "+") {
    keys().Period().Declarant("12345678Z", "RUIZ GOMEZ ANA", "7").Adult("2", "05051980");
    keys().SkipAddress().NoSpouse().Accept().T(number);
  }
  // Record number of declarant `decl` (deleted ones too), 0 when none.
  uint32_t Declarant(int family, int decl, bool* deleted = nullptr) {
    table::WorkAreas& a = w().areas();
    a.SetDeletedVisible(true);
    uint32_t rec = 0;
    if (store::SeekFamily(a, family)) rec = FindDeclarant(*lista(), lista()->RecNo(), family, decl);
    if (rec && deleted) {
      EXPECT_TRUE(lista()->GoTo(rec).ok());
      *deleted = lista()->Deleted();
    }
    a.SetDeletedVisible(false);
    return rec;
  }
  int Counter() {
    int c = -1;
    EXPECT_TRUE(store::ReadFamilyCounter(*texto(), &c).ok());
    return c;
  }
  void SetCounter(int n) {
    ASSERT_TRUE(texto()->GoTo(1).ok());
    ASSERT_TRUE(texto()->LockRecord().ok());
    ASSERT_TRUE(store::WriteFamilyCounter(*texto(), n).ok());
    EXPECT_TRUE(texto()->Unlock().ok());
  }
  // A head record written straight into the register (a family made by
  // hand or by the maintenance).
  void AddHead(int family, bool deleted = false) {
    w().areas().Select(store::kAreaLista);
    ASSERT_TRUE(table::ADDREC(w().areas(), 0).ok());
    ASSERT_TRUE(lista()->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(lista()->PutString("DECLANOM", "A MANO").ok());
    if (deleted) ASSERT_TRUE(lista()->Delete().ok());
    ASSERT_TRUE(lista()->Commit().ok());
    EXPECT_TRUE(w().areas().UnlockAll().ok());
  }
  void SetField(int family, int decl, const char* field, const char* value) {
    uint32_t rec = decl == 0 ? (store::SeekFamily(w().areas(), family) ? lista()->RecNo() : 0)
                             : Declarant(family, decl);
    ASSERT_NE(rec, 0u);
    ASSERT_TRUE(lista()->GoTo(rec).ok());
    ASSERT_TRUE(lista()->LockRecord().ok());
    ASSERT_TRUE(lista()->PutString(field, value).ok());
    ASSERT_TRUE(lista()->Commit().ok());
    EXPECT_TRUE(w().areas().UnlockAll().ok());
  }
  std::string HeadField(int family, table::FieldRef f) {
    EXPECT_TRUE(store::SeekFamily(w().areas(), family));
    return Raw(lista(), f);
  }
  // Another workstation locks `recno` of `file` at the first attempt.
  bool OtherCanLock(const char* file, uint32_t recno) {
    std::unique_ptr<Table> t;
    if (!Table::Open(dir_->File(file), table::OpenMode::kShared, &t).ok()) return false;
    return t->GoTo(recno).ok() && t->LockRecord().ok();
  }
  uint32_t Records() { return lista()->RecCount(); }

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<Workstation> w_;
};

// The values typed for a family with spouse and two children reach the
// head record and the four declarant records at their positions, as an
// independent reader of DBF files sees them.
TEST_F(CoverTest, NewFamilyIsOnDiskWhereAnotherReaderLooks) {
  w().s().mem.MMEMDOS = "-";  // every save flushed to disk
  FullFamilyKeys();
  ASSERT_EQ(Create(), 1);
  EXPECT_EQ(w().con().pending_keys(), 0u);
  EXPECT_FALSE(w().con().script_ended());
  EXPECT_EQ(w().s().MMENUDECLA, "01234");
  EXPECT_EQ(Trim(w().s().MNOMBRE), "GARCIA LOPEZ JUAN");
  EXPECT_EQ(w().s().MCOMUNIDAD, 12);
  EXPECT_EQ(w().s().MCONYUCOM, 12);
  EXPECT_EQ(w().s().MPERITRA, Date::FromYmd(2018, 12, 31));
  EXPECT_EQ(Counter(), 1);
  EXPECT_EQ(w().At(1, 4, 35), "Familia    :   1 GARCIA LOPEZ JUAN ");
  // The dialogue leaves deleted records invisible and no lock behind; the
  // family stays reserved by its mark.
  EXPECT_FALSE(w().areas().DeletedVisible());
  EXPECT_TRUE(OtherCanLock(store::kLista18, w().s().MREGISLIS));
  EXPECT_TRUE(OtherCanLock(store::kRentexto, 1));

  const std::string script =
      "import sys\n"
      "from dbfread import DBF\n"
      "pos = [int(p) for p in sys.argv[2].split(',')]\n"
      "for r in DBF(sys.argv[1], encoding='cp850'):\n"
      "    v = list(r.values())\n"
      "    for p in pos:\n"
      "        x = v[p - 1]\n"
      "        x = x.isoformat() if hasattr(x, 'isoformat') else x\n"
      "        print('%s/%s|%d|%s' % (v[0], v[1], p, x))\n";
  const std::string script_file = dir_->File("read.py");
  FILE* f = std::fopen(script_file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.c_str(), f);
  std::fclose(f);
  const std::string cmd = "/usr/bin/python3 " + script_file + " " + dir_->File("LISTA18.DBF") +
                          " 3,4,5,6,16,17,18,21,30,31,32,33,35,37,39,41,43,47,109,110,117,118,"
                          "125,126,135,136,205,206,207,208";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::map<std::string, std::string> got;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string l(line);
    if (!l.empty() && l.back() == '\n') l.pop_back();
    size_t bar = l.rfind('|');
    got[l.substr(0, bar)] = l.substr(bar + 1);
  }
  ASSERT_EQ(::pclose(p), 0);
  struct Want {
    const char* record_pos;
    const char* value;
  };
  const Want want[] = {
      // Head record: marks and states, named fields, the positional blocks.
      {"1/0|3", "R"}, {"1/0|4", "0"}, {"1/0|5", "-"}, {"1/0|6", "0"},
      {"1/0|16", "12"}, {"1/0|17", "2018-12-31"}, {"1/0|18", "365"},
      {"1/0|21", "MAYOR"}, {"1/0|30", "+"}, {"1/0|31", " 12345678Z"},
      {"1/0|32", "GARCIA LOPEZ JUAN"},
      {"1/0|33", "+"}, {"1/0|35", "GARCIA PEREZ ANA"}, {"1/0|37", "0"}, {"1/0|39", "0"},
      {"1/0|41", "+"}, {"1/0|43", "GARCIA PEREZ LUIS"}, {"1/0|47", "1"},
      {"1/0|109", "1"}, {"1/0|110", "1970-01-01"}, {"1/0|117", "2"}, {"1/0|118", "1972-02-02"},
      {"1/0|125", "2"}, {"1/0|126", "2005-03-03"}, {"1/0|135", "1"}, {"1/0|136", "2008-04-04"},
      {"1/0|205", "1"}, {"1/0|206", "+"}, {"1/0|207", " 50000000R"},
      {"1/0|208", "PEREZ RUIZ MARIA"},
      // First declarant: own data, the spouse as partner.
      {"1/1|16", "12"}, {"1/1|31", " 12345678Z"}, {"1/1|32", "GARCIA LOPEZ JUAN"},
      {"1/1|109", "1"}, {"1/1|110", "1970-01-01"}, {"1/1|117", "2"},
      {"1/1|208", "PEREZ RUIZ MARIA"},
      // Spouse: the blocks swapped.
      {"1/2|16", "12"}, {"1/2|31", " 50000000R"}, {"1/2|32", "PEREZ RUIZ MARIA"},
      {"1/2|109", "2"}, {"1/2|110", "1972-02-02"}, {"1/2|117", "1"}, {"1/2|118", "1970-01-01"},
      {"1/2|208", "GARCIA LOPEZ JUAN"},
      // Children who file: their own person block.
      {"1/3|32", "GARCIA PEREZ ANA"}, {"1/3|109", "2"}, {"1/3|110", "2005-03-03"},
      {"1/4|32", "GARCIA PEREZ LUIS"}, {"1/4|109", "1"}, {"1/4|110", "2008-04-04"},
  };
  for (const auto& x : want) EXPECT_EQ(got[x.record_pos], x.value) << x.record_pos;
  EXPECT_EQ(got.count("1/5|32"), 0u);  // no other declarant
}

TEST_F(CoverTest, NewFamilyNumbers) {
  struct Case {
    const char* name;
    int counter;
    std::vector<int> heads;  // families made by hand (negative: deleted)
    const char* answer;      // number dialogue keys
    int number;              // the family created, 0 none
    int counter_after;
    const char* message;     // shown after the prompt
    bool lost_by_index = false;  // the last head's entry gone from LISTA18.NDX
  };
  const Case cases[] = {
      {"first family", 0, {}, "+", 1, 1, nullptr},
      {"next after the counter", 40, {42}, "+", 41, 41, nullptr},
      {"counter's next taken", 40, {41, 50}, "+", 51, 51, nullptr},
      {"typed above the counter", 3, {}, "7\r", 7, 7, nullptr},
      {"typed below the counter", 9, {}, "2\r", 2, 9, nullptr},
      {"typed, exists", 9, {5}, "5\r-", 0, 9, "  ¡ YA EXISTE ESTE NUMERO !"},
      {"typed, deleted family", 9, {-6}, "6\r-", 0, 9, "  ¡ YA EXISTE ESTE NUMERO !"},
      {"deleted family counts as highest", 0, {1, -997}, "+", 998, 998, nullptr},
      {"counter at the end", 998, {}, "+-", 0, 998, "  ¡ NUMERO DEMASIADO ALTO !"},
      {"highest at the end", 0, {1, 998}, "+-", 0, 0, "  ¡ NUMERO DEMASIADO ALTO !"},
      {"0, 999 and letters refused", 0, {}, "0\r999ab-", 0, 0, nullptr},
      // A damaged index never frees a number: the table is asked.
      {"typed, lost by the index", 9, {5}, "5\r-", 0, 9, "  ¡ YA EXISTE ESTE NUMERO !", true},
      {"counter's next lost by the index", 4, {5}, "+", 6, 6, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetCounter(c.counter);
    for (int h : c.heads) AddHead(std::abs(h), h < 0);
    if (c.lost_by_index) {
      std::unique_ptr<table::NtxIndex> ix;
      ASSERT_TRUE(table::NtxIndex::Open(dir_->File("LISTA18.NDX"), &ix).ok());
      const int last = std::abs(c.heads.back());
      ASSERT_TRUE(ix->Remove(table::NtxNumericKey(std::to_string(last), 3, 0), Records()).ok());
    }
    const uint32_t before = Records();
    SmallFamilyKeys("");
    for (const char* k = c.answer; *k; ++k) {
      if (*k == '\r') w().con().Press(kEnter);
      else w().Type(std::string(1, *k));
    }
    keys().Skip().Skip().Skip().Accept();  // page 2, when reached
    const int got = Create();
    EXPECT_EQ(got, c.number);
    EXPECT_EQ(Counter(), c.counter_after);
    EXPECT_TRUE(OtherCanLock(store::kRentexto, 1));
    if (c.number == 0) {
      EXPECT_EQ(Records(), before);  // nothing written
    } else {
      EXPECT_EQ(Records(), before + 2);  // head and first declarant
      EXPECT_EQ(HeadField(c.number, "CARACTER"), "R ");
      EXPECT_EQ(Trim(HeadField(c.number, "DECLANOM")), "RUIZ GOMEZ ANA");
    }
    if (c.message) EXPECT_NE(w().Row(23).find(c.message), std::string::npos) << w().Row(23);
  }
}

// Refused input keeps the cursor in the field; when the operator goes no
// further nothing is written.
TEST_F(CoverTest, BadInputIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::function<void(CoverKeys&)> type;
    int row, col;
    const char* shown;  // the refused field as left on the screen ("" not looked at)
  };
  const Case cases[] = {
      {"31-02-2018", [](CoverKeys& k) { k.T("310218"); }, 5, 20, "31-02-18"},
      {"a period of 2019", [](CoverKeys& k) { k.T("010119"); }, 5, 20, "01-01-19"},
      {"letters in a date", [](CoverKeys& k) { k.T("ab3102").E(); }, 5, 20, "31-02-18"},
      {"NIF with a wrong check letter",
       [](CoverKeys& k) { k.Period().E().T("12345678A").E(); }, 11, 7, " 12345678Z"},
      {"blank NIF", [](CoverKeys& k) { k.Period().E().E(); }, 11, 7, "          "},
      {"blank name",
       [](CoverKeys& k) { k.Period().E().Text("12345678Z", 10).E(); }, 11, 18, "    "},
      {"letters in the region",
       [](CoverKeys& k) { k.Period().E().Text("12345678Z", 10).Text("A", 35).E(2).T("ab").E(); },
       11, 68, " 0"},
      {"region 14",
       [](CoverKeys& k) { k.Period().E().Text("12345678Z", 10).Text("A", 35).E(2).T("14"); },
       11, 68, "14"},
      {"birth date 31-02-1970",
       [](CoverKeys& k) {
         k.Period().Declarant("12345678Z", "A", "7").T("1").T("31021970");
       },
       13, 67, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t before = Records();
    CoverKeys k = keys();
    c.type(k);
    const int bells = w().con().bells();
    EXPECT_EQ(Create(), 0);
    EXPECT_GE(w().con().bells(), bells + 1);  // at least the refusal's beep
    const int len = static_cast<int>(std::string(c.shown).size());
    if (len > 0) EXPECT_EQ(w().At(c.row, c.col, len), c.shown);
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(Counter(), 0);
    EXPECT_TRUE(w().sh().A_MARCO.empty());  // windows of the fields closed
  }
}

// The skip key of the first declarant's line does not leave the family
// without its NIF and name: the line is asked again.
TEST_F(CoverTest, FirstDeclarantLineCannotBeSkippedBlank) {
  keys().Period().T(".");
  keys().Declarant("12345678Z", "RUIZ GOMEZ ANA", "7").Adult("2", "05051980");
  keys().SkipAddress().NoSpouse().Accept().T("+").Skip().Skip().Skip().Accept();
  ASSERT_EQ(Create(), 1);
  EXPECT_EQ(w().con().pending_keys(), 0u);
  EXPECT_EQ(HeadField(1, "DECLADNI"), " 12345678Z");
  EXPECT_EQ(Trim(HeadField(1, "DECLANOM")), "RUIZ GOMEZ ANA");
}

// No spouse; child 1 does not file, children 2 and 3 do: declarants 1, 4
// and 5. The declarant prompt then offers exactly those.
TEST_F(CoverTest, ChildrenWhoFileBecomeDeclarantsNPlusTwo) {
  keys().Period().Declarant("12345678Z", "RUIZ GOMEZ ANA", "7").Adult("2", "05051980");
  keys().SkipAddress().NoSpouse().Accept().T("+");
  keys().Child("-", "RUIZ PEDRO", "0", "1").Minor("1", "01012001");
  keys().Child("+", "RUIZ EVA", "0", "1").Minor("2", "01012002");
  keys().Child("+", "RUIZ LUIS", "0", "-").Minor("1", "01012003");
  keys().Skip().Skip().Skip().Accept();
  ASSERT_EQ(Create(), 1);
  EXPECT_EQ(w().s().MMENUDECLA, "145");
  EXPECT_NE(Declarant(1, 4), 0u);
  EXPECT_NE(Declarant(1, 5), 0u);
  EXPECT_EQ(Declarant(1, 3), 0u);
  EXPECT_EQ(Declarant(1, 2), 0u);
  EXPECT_EQ(w().s().MCONYUCOM, 7);

  w().s().MMENUVAL = w().s().MMENUDECLA;
  w().s().MMENSAJE = "";
  w().Type("4");
  shell::F_DECLARAN(w().sh(), "xx");
  EXPECT_EQ(w().s().MMENSAJE, "/ [1/4/5] Declarantes");
  EXPECT_EQ(Trim(Raw(lista(), "DECLANOM")), "RUIZ EVA");

  // The declarant table marks the declarant with items of the section.
  w().areas().Select(store::kAreaRenta);
  ASSERT_TRUE(table::ADDREC(w().areas(), 0).ok());
  Table* items = w().areas().Current();
  ASSERT_TRUE(items->PutNumber("RENTANUM", 1).ok());
  ASSERT_TRUE(items->PutNumber("DECLANUM", 4).ok());
  ASSERT_TRUE(items->PutString("APARTADO", "A ").ok());
  ASSERT_TRUE(items->Commit().ok());
  EXPECT_TRUE(w().areas().UnlockAll().ok());
  w().areas().Select(store::kAreaLista);
  shell::F_LOCADECL(w().sh(), "A ");
  EXPECT_EQ(w().At(11, 39, 14), "  1 RUIZ GOMEZ");
  EXPECT_EQ(w().At(12, 39, 10), "->4 RUIZ E");
  EXPECT_EQ(w().At(13, 39, 10), "  5 RUIZ L");
  shell::F_CIERCUAD(w().sh());
}

// A creation abandoned at the number prompt leaves nothing behind, and the
// family prompt of the family loop offers a new family again, also after
// a search.
TEST_F(CoverTest, AbandonedCreationBackInTheFamilyLoop) {
  shell::EntryRoutines routines;
  routines.F_RENTA = shell::F_RENTA;
  routines.ENTRACAR = ENTRACAR;
  w().Type("1+");
  SmallFamilyKeys("-");
  keys().T(".").Text("RUIZ", 35);
  shell::RedMainMenu(w().sh(), routines);
  EXPECT_EQ(Records(), 0u);
  EXPECT_EQ(Counter(), 0);
  EXPECT_EQ(w().s().MNUMERO, 0);
  EXPECT_NE(w().Row(23).find("¿ FAMILIA ?"), std::string::npos) << w().Row(23);
  EXPECT_NE(w().Row(23).find("(+) Alta"), std::string::npos) << w().Row(23);
  EXPECT_NE(w().Row(15).find("¡ NO HAY DECLARANTES !"), std::string::npos);
}

// The spouse removed: record 2 deleted and the spouse's data cleared on the
// head record; entered again: the same record comes back. A child who
// stops filing loses its record and its key.
TEST_F(CoverTest, DeclarantRecordsFollowTheCover) {
  FullFamilyKeys();
  ASSERT_EQ(Create(), 1);
  const uint32_t spouse = Declarant(1, 2);
  ASSERT_NE(spouse, 0u);

  // Page 1 revised: every field kept, the spouse flag blanked; page 2 left.
  auto revise_to_spouse = [this] {
    keys().Revise().Period().E(7).E(5).SkipAddress();
  };
  Edit(1, [&] {
    revise_to_spouse();
    keys().T(" ").Accept().Discard();
  });
  EXPECT_EQ(w().con().pending_keys(), 0u);
  bool deleted = false;
  EXPECT_EQ(Declarant(1, 2, &deleted), spouse);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(HeadField(1, "CONYUCLA"), " ");
  EXPECT_EQ(Trim(HeadField(1, "CONYUNOM")), "");
  EXPECT_EQ(HeadField(1, "CONYUSEX"), " ");  // person data cleared
  EXPECT_EQ(w().s().MMENUDECLA, "134");  // page 2 left: the children stay
  EXPECT_EQ(w().s().MCONYUCOM, 12);

  Edit(1, [&] {
    revise_to_spouse();
    keys().Spouse("50000000R", "PEREZ RUIZ MARIA").Adult("2", "02021972").Accept().Discard();
  });
  EXPECT_EQ(w().con().pending_keys(), 0u);
  EXPECT_EQ(Declarant(1, 2, &deleted), spouse);
  EXPECT_FALSE(deleted);
  int spouses = 0;
  for (uint32_t r = 1; r <= Records(); ++r) {
    EXPECT_TRUE(lista()->GoTo(r).ok());
    int64_t d = 0;
    EXPECT_TRUE(lista()->GetNumber("DECLANUM", &d).ok());
    if (d == 2) ++spouses;
  }
  EXPECT_EQ(spouses, 1);
  EXPECT_EQ(w().s().MMENUDECLA, "01234");

  // Page 1 accepted as shown; page 2 revised: child 2 stops filing.
  Edit(1, [&] {
    keys().Accept().Revise();
    keys().E(7).E(7);         // child 1 kept, its window kept
    keys().T("-").E(6).E(7);  // child 2 "-"
    keys().Skip().Skip().Skip().Accept();
  });
  EXPECT_EQ(w().con().pending_keys(), 0u);
  EXPECT_NE(Declarant(1, 4, &deleted), 0u);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(w().s().MMENUDECLA, "0123");
  EXPECT_EQ(HeadField(1, "HIJO2CLA"), "-");
}

TEST_F(CoverTest, SpouseRegionZeroTakesTheFamilysRegion) {
  FullFamilyKeys();
  ASSERT_EQ(Create(), 1);
  ASSERT_NE(Declarant(1, 2), 0u);
  EXPECT_TRUE(lista()->GoTo(Declarant(1, 2)).ok());
  ASSERT_TRUE(lista()->LockRecord().ok());
  ASSERT_TRUE(lista()->PutNumber("COMUNIDAD", 0).ok());
  ASSERT_TRUE(lista()->Commit().ok());
  EXPECT_TRUE(w().areas().UnlockAll().ok());

  Edit(1, [&] { keys().Discard(); });  // page 1 only looked at
  EXPECT_EQ(w().s().MCONYUCOM, 12);
  EXPECT_EQ(w().At(20, 68, 2), "12");

  Edit(1, [&] { keys().Revise().Period().E(7).E(5).SkipAddress().E(6).E(5).Accept().Discard(); });
  EXPECT_EQ(w().con().pending_keys(), 0u);
  EXPECT_TRUE(lista()->GoTo(Declarant(1, 2)).ok());
  int64_t region = -1;
  EXPECT_TRUE(lista()->GetNumber("COMUNIDAD", &region).ok());
  EXPECT_EQ(region, 12);
}

// A saved cover sends finished, unprinted returns back to preparation.
TEST_F(CoverTest, SavingResetsFinishedStates) {
  struct Case {
    const char* name;
    const char* ele, *renimpres, *patimpres;  // head record
    const char* decl_renimpres, *decl_patimpres;
    const char* ele_after, *pat_after;
  };
  const Case cases[] = {
      {"joint, not printed", "C", "- ", "0 ", "  ", "  ", " ", "0 "},
      {"joint, printed", "C", "+1", "0 ", "  ", "  ", "C", "0 "},
      {"individual, declarant not printed", "I", "- ", "0 ", "- ", "  ", " ", "0 "},
      {"individual, declarant printed", "I", "- ", "0 ", "+1", "  ", "I", "0 "},
      {"wealth finished", "0", "- ", "- ", "  ", "- ", "0", "  "},
      {"wealth finished, declarant not", "0", "- ", "- ", "  ", "  ", "0", "- "},
  };
  SmallFamilyKeys();
  keys().Skip().Skip().Skip().Accept();
  ASSERT_EQ(Create(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetField(1, 0, "ELEDECLAR", c.ele);
    SetField(1, 0, "RENIMPRES", c.renimpres);
    SetField(1, 0, "PATIMPRES", c.patimpres);
    SetField(1, 1, "RENIMPRES", c.decl_renimpres);
    SetField(1, 1, "PATIMPRES", c.decl_patimpres);
    Edit(1, [&] {
      keys().Revise().Period().E(7).E(5).SkipAddress().NoSpouse().Accept().Discard();
    });
    EXPECT_EQ(w().con().pending_keys(), 0u);
    EXPECT_EQ(HeadField(1, "ELEDECLAR"), c.ele_after);
    EXPECT_EQ(HeadField(1, "PATIMPRES"), c.pat_after);
  }
}

TEST_F(CoverTest, EscapeAndDiscardWriteNothing) {
  SmallFamilyKeys();
  keys().Skip().Skip().Skip().Accept();
  ASSERT_EQ(Create(), 1);
  const uint32_t before = Records();
  struct Case {
    const char* name;
    std::function<void(CoverKeys&)> type;
  };
  const Case cases[] = {
      {"Escape on page 1", [](CoverKeys& k) { k.Revise().E(2).T("OTRO").K(kEscape); }},
      {"Escape in the complementary data",
       [](CoverKeys& k) { k.Revise().E(1).E(2).Text("OTRO NOMBRE", 35).E(4).T("1").K(kEscape); }},
      {"discarded page 1",
       [](CoverKeys& k) {
         k.Revise().E(3).Text("OTRO NOMBRE", 35).E(4).E(5).SkipAddress().NoSpouse().Discard();
       }},
      {"Escape on page 2",
       [](CoverKeys& k) { k.Accept().Revise().Child("+", "OTRO HIJO", "0", "1").K(kEscape); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Edit(1, [&] {
      CoverKeys k = keys();
      c.type(k);
    });
    EXPECT_EQ(w().con().pending_keys(), 0u);
    EXPECT_EQ(Trim(HeadField(1, "DECLANOM")), "RUIZ GOMEZ ANA");
    EXPECT_EQ(HeadField(1, "HIJO1CLA"), " ");
    EXPECT_EQ(Records(), before);
    EXPECT_TRUE(w().sh().A_MARCO.empty());
    EXPECT_EQ(w().s().MMENUDECLA, "1");
  }
}

// Page 2 details: the period's days, a dependant who is an ascendant (no
// adoption date), a death date on the last day of the year refused, and a
// dependant line blanked by its NIF.
TEST_F(CoverTest, PeriodDaysDependantsAndDeathDates) {
  keys().Period("300618").Declarant("12345678Z", "RUIZ GOMEZ ANA", "7").Adult("2", "05051950");
  keys().SkipAddress().NoSpouse().Accept().T("+");
  keys().Skip();                                           // no children
  keys().Text("1234567L", 10).Text("GOMEZ ABUELA", 35).T("5").E().T("1").T("2");
  keys().T("01011920").T("31122018").K(kHome).T("30122018");  // birth; death refused, then 30-12
  keys().Skip().Skip().Accept();
  const int bells = w().con().bells();
  ASSERT_EQ(Create(), 1);
  EXPECT_EQ(w().con().pending_keys(), 0u);
  EXPECT_GE(w().con().bells() - bells, 1);
  EXPECT_EQ(HeadField(1, "DIAS"), "181");
  EXPECT_EQ(HeadField(1, "PERIODO"), "20180630");
  EXPECT_EQ(w().s().MPERITRA, Date::FromYmd(2018, 6, 30));
  EXPECT_EQ(HeadField(1, "ASCE1DNI"), "  1234567L");
  EXPECT_EQ(Trim(HeadField(1, "ASCE1NOM")), "GOMEZ ABUELA");
  EXPECT_EQ(HeadField(1, "ASCE1REL"), "5");
  EXPECT_EQ(HeadField(1, "ASCE1NUM"), "2");
  EXPECT_EQ(HeadField(1, "ASCE1NAC"), "19200101");
  EXPECT_EQ(HeadField(1, "ASCE1ADO"), "        ");  // adoption never asked
  EXPECT_EQ(HeadField(1, "ASCE1FAL"), "20181230");

  // The dependant's NIF blanked: the rest of the line goes at once, and the
  // line's data with it.
  Edit(1, [&] {
    keys().Accept().Revise().Skip().T("          ");
    keys().Skip().Skip().Accept();
  });
  EXPECT_EQ(w().con().pending_keys(), 0u);
  EXPECT_EQ(w().At(15, 16, 63), std::string(63, ' '));
  EXPECT_EQ(Trim(HeadField(1, "ASCE1NOM")), "");
  EXPECT_EQ(HeadField(1, "ASCE1REL"), " ");
  EXPECT_EQ(HeadField(1, "ASCE1NUM"), "0");
  EXPECT_EQ(HeadField(1, "ASCE1NAC"), "        ");
  EXPECT_EQ(HeadField(1, "ASCE1FAL"), "        ");
}

// ---- Two workstations ---------------------------------------------------------

// A console whose operator does not type while a lock is awaited: the
// pause really passes (briefly) and no scripted key is consumed.
class PatientConsole : public console::MemoryConsole {
 public:
  bool WaitKey(int, console::Key*) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return false;
  }
};

// One more workstation on the same data directory, with its own open files.
class Station {
 public:
  explicit Station(const std::string& dir) : templates_(areas_), shell_(session_, con_) {
    session_.data_dir = dir;
    session_.root_dir = dir + "/..";
    session_.areas = &areas_;
    shell_.templates = &templates_;
  }
  bool Open() {
    return store::OpenPermanentTables(session_.data_dir, areas_).ok() &&
           shell::LoadSettings(session_).ok();
  }
  // Creates `n` families with the keys of a small family; their numbers.
  std::vector<int> CreateFamilies(int n) {
    std::vector<int> got;
    for (int i = 0; i < n; ++i) {
      Type("\r");                                      // period
      Type("\r12345678Z\rCONCURRENTE\r\r\r7\r ");    // declarant line
      Type("101011980\r\r\r");                         // complementary data
      Type(". \r+...\r");  // address skipped, no spouse, "+" number, page 2
      session_.MNUMERO = 999;
      session_.MREGISLIS = 0;
      cover::ENTRACAR(shell_);
      got.push_back(session_.MNUMERO);
      shell::ReleaseFamily(shell_);
    }
    return got;
  }

 private:
  void Type(const std::string& keys) {
    for (char c : keys) con_.Press(c == '\r' ? kEnter : console::CharKey(c));
  }
  Session session_;
  table::WorkAreas areas_;
  PatientConsole con_;
  shell::RentextoTemplates templates_;
  shell::Shell shell_;
};

// Two processes create families at the same moment: every number is
// handed out once, and the counter ends at the last one.
TEST_F(CoverTest, TwoWorkstationsCreatingFamiliesNeverShareANumber) {
  constexpr int kEach = 40;
  int go[2], out[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Station other(dir_->path());
    if (!other.Open()) ::_exit(3);
    char c;
    if (::read(go[0], &c, 1) != 1) ::_exit(4);
    for (int n : other.CreateFamilies(kEach))
      if (::write(out[1], &n, sizeof n) != sizeof n) ::_exit(5);
    ::_exit(0);
  }
  Station mine(dir_->path());
  ASSERT_TRUE(mine.Open());
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  std::vector<int> numbers = mine.CreateFamilies(kEach);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ::close(out[1]);
  int n = 0;
  while (::read(out[0], &n, sizeof n) == sizeof n) numbers.push_back(n);
  ASSERT_EQ(numbers.size(), 2u * kEach);
  std::set<int> distinct(numbers.begin(), numbers.end());
  EXPECT_EQ(distinct.size(), numbers.size());
  EXPECT_EQ(*distinct.begin(), 1);
  EXPECT_EQ(*distinct.rbegin(), 2 * kEach);
  EXPECT_EQ(Counter(), 2 * kEach);
  uint32_t heads = 0;
  const Status counted = lista()->Count(&heads, [](const Table& t) {
    int64_t d = -1;
    EXPECT_TRUE(t.GetNumber("DECLANUM", &d).ok());
    return d == 0;
  });
  EXPECT_TRUE(counted.ok());
  EXPECT_EQ(heads, 2u * kEach);
}

}  // namespace
}  // namespace declarix::cover
