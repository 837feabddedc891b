// Two workstations on one data directory: the second one is a forked process
// that opens the files itself and talks to the test through pipes.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <thread>

#include "platform/os/fault.h"
#include "platform/table/reclock.h"
#include "platform/table/table_support.h"
#include "platform/table/workareas.h"

namespace declarix::table {
namespace {

using testing::Channel;
using testing::NowMicros;
using testing::TempDir;
using testing::Workstation;

constexpr int kArea = 3;

// A pause that counts how often it was asked for; it sleeps only when the
// other workstation is a process that needs the time to pass.
class CountingPause : public Pause {
 public:
  explicit CountingPause(bool sleep) : sleep_(sleep) {}
  bool Wait(int ms) override {
    ++waits;
    if (sleep_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return !sleep_;  // as if a key had ended the pause
  }
  int waits = 0;

 private:
  bool sleep_;
};

void MakeItems(const TempDir& dir, int records) {
  auto t = testing::CreateAndOpen(dir.File("ITEMS.DBF"), testing::ItemsStructure());
  ASSERT_TRUE(t->OpenIndexes(testing::ItemIndexes(dir)).ok());
  for (int i = 1; i <= records; ++i) testing::AddItem(*t, {i, 1, "A ", "  ", "R" + std::to_string(i)});
}

// Opens the items table with its indexes in `areas` (child side: no gtest).
bool UseItems(WorkAreas& areas, const TempDir& dir) {
  if (!areas.Use(kArea, dir.File("ITEMS.DBF"), "ITEMS").ok()) return false;
  return areas.Current()->OpenIndexes(testing::ItemIndexes(dir)).ok();
}

TEST(Workstations, ReclockGivesUpAfterTwoSecondsAndWaitsForEverWithZero) {
  TempDir dir;
  MakeItems(dir, 3);
  Workstation other([&](Channel& ch) {
    WorkAreas areas;
    if (!UseItems(areas, dir) || !areas.Current()->GoTo(2).ok()) return 1;
    if (!RECLOCK(areas, 0).ok()) return 2;
    ch.Send("locked");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int64_t released = NowMicros();
    if (!areas.UnlockAll().ok()) return 3;
    ch.Send(std::to_string(released));
    std::string bye;
    ch.Receive(&bye);
    return 0;
  });
  std::string msg;
  ASSERT_TRUE(other.channel().Receive(&msg));
  ASSERT_EQ(msg, "locked");

  WorkAreas areas;
  ASSERT_TRUE(UseItems(areas, dir));
  ASSERT_TRUE(areas.Current()->GoTo(2).ok());
  CountingPause pause(true);
  int64_t start = NowMicros();
  EXPECT_TRUE(RECLOCK(areas, pause).IsLocked());
  double seconds = static_cast<double>(NowMicros() - start) / 1e6;
  EXPECT_GE(seconds, 1.5);
  EXPECT_LE(seconds, 2.9);
  EXPECT_EQ(pause.waits, 4);  // five attempts, four pauses between them
  // Another record of the same table is free meanwhile.
  ASSERT_TRUE(areas.Current()->GoTo(3).ok());
  EXPECT_TRUE(RECLOCK(areas, 1).ok());
  ASSERT_TRUE(areas.Current()->GoTo(2).ok());

  EXPECT_TRUE(RECLOCK(areas, 0).ok());
  int64_t got = NowMicros();
  EXPECT_EQ(areas.Current()->LockedRecord(), 2u);  // record 3 was let go
  ASSERT_TRUE(other.channel().Receive(&msg));
  int64_t released = std::stoll(msg);
  // At most one half-second pause (plus scheduling) after the release.
  EXPECT_LT(got - released, 1000000) << "RECLOCK(0) took too long after the release";
  other.channel().Send("bye");
  EXPECT_EQ(other.Wait(), 0);
}

// Adds `n` items tagged `tag` through ADDREC(0), writing the key fields at
// once as the program does. Returns 0 when every step worked.
int AppendItems(WorkAreas& areas, const std::string& tag, int n) {
  Table* t = areas.Current();
  for (int i = 0; i < n; ++i) {
    if (!ADDREC(areas, 0).ok()) return 10;
    if (!t->PutNumber("RENTANUM", (i * 37) % 300 + 1).ok()) return 11;
    if (!t->PutNumber("DECLANUM", i % 9).ok()) return 12;
    if (!t->PutString("APARTADO", i % 2 ? "A " : "C1").ok()) return 13;
    if (!t->PutString("CLAVE", i % 3 ? "  " : "01").ok()) return 14;
    if (!t->PutString("TEXTO", tag + std::to_string(i)).ok()) return 15;
    if (!t->Commit().ok()) return 16;
  }
  return areas.UnlockAll().ok() ? 0 : 17;
}

TEST(Workstations, SimultaneousAppendsKeepTableAndIndexesWhole) {
  TempDir dir;
  MakeItems(dir, 0);
  constexpr int kEach = 2000;
  Workstation other([&](Channel& ch) {
    WorkAreas areas;
    if (!UseItems(areas, dir)) return 1;
    ch.Send("ready");
    std::string go;
    if (!ch.Receive(&go)) return 2;
    return AppendItems(areas, "C", kEach);
  });
  std::string msg;
  ASSERT_TRUE(other.channel().Receive(&msg));
  WorkAreas areas;
  ASSERT_TRUE(UseItems(areas, dir));
  other.channel().Send("go");
  EXPECT_EQ(AppendItems(areas, "P", kEach), 0);
  EXPECT_EQ(other.Wait(), 0);

  // A fresh open checks the header count against the file size.
  ASSERT_TRUE(areas.Close(kArea).ok());
  ASSERT_TRUE(UseItems(areas, dir));
  Table& t = *areas.Current();
  ASSERT_EQ(t.RecCount(), 2u * kEach);
  std::set<std::string> texts;
  for (uint32_t r = 1; r <= t.RecCount(); ++r) {
    ASSERT_TRUE(t.GoTo(r).ok());
    std::string s = testing::Str(t, "TEXTO");
    texts.insert(s.substr(0, s.find(' ')));
  }
  EXPECT_EQ(texts.size(), 2u * kEach);  // no record lost or written twice
  EXPECT_TRUE(texts.count("P0") && texts.count("C1999"));
  testing::ExpectIndexesMatchRecords(t);
  for (int order = 1; order <= 3; ++order) {
    ASSERT_TRUE(t.SetOrder(order).ok());
    std::vector<uint32_t> walk = testing::WalkForward(t);
    EXPECT_EQ(walk.size(), 2u * kEach) << "order " << order;
  }
}

// The maintenance check needs every other workstation out: a workstation
// that merely has the tables open (no lock at all) refuses it, as does one
// holding a table lock; once it has closed them the check passes, and while
// it is held nobody can open a table.
TEST(Workstations, MaintenanceCheckNeedsEveryOtherWorkstationOut) {
  TempDir dir;
  for (int area = 2; area <= 5; ++area)
    ASSERT_TRUE(Table::Create(dir.File("T" + std::to_string(area) + ".DBF"), testing::ItemsStructure(1)).ok());
  auto open_all = [&](WorkAreas& areas) {
    for (int area = 2; area <= 5; ++area)
      if (!areas.Use(area, dir.File("T" + std::to_string(area) + ".DBF")).ok()) return false;
    return true;
  };
  Workstation other([&](Channel& ch) {
    WorkAreas areas;
    if (!open_all(areas)) return 1;
    if (!areas.At(4)->LockTable().ok()) return 2;
    ch.Send("locked 4");
    std::string cmd;
    while (ch.Receive(&cmd)) {
      if (cmd == "try 2") ch.Send(areas.At(2)->LockTable().ok() ? "yes" : "no");
      if (cmd == "free") {
        EXPECT_TRUE(areas.UnlockAll().ok());
        ch.Send("freed");
      }
      if (cmd == "close") {
        EXPECT_TRUE(areas.CloseAll().ok());
        ch.Send("closed");
      }
      if (cmd == "open") ch.Send(open_all(areas) ? "yes" : "no");
      if (cmd == "bye") return 0;
    }
    return 3;
  });
  std::string msg;
  ASSERT_TRUE(other.channel().Receive(&msg));
  WorkAreas areas;
  ASSERT_TRUE(open_all(areas));
  areas.Select(2);
  EXPECT_TRUE(LockMaintenanceTables(areas).IsLocked());
  EXPECT_EQ(areas.CurrentArea(), 5);
  EXPECT_FALSE(areas.At(2)->TableLocked());
  EXPECT_FALSE(areas.At(2)->InExclusiveUse());
  // What was taken before the refusal was let go again.
  other.channel().Send("try 2");
  ASSERT_TRUE(other.channel().Receive(&msg));
  EXPECT_EQ(msg, "yes");
  // Without any lock, the other workstation still has the tables open.
  other.channel().Send("free");
  ASSERT_TRUE(other.channel().Receive(&msg));
  EXPECT_TRUE(LockMaintenanceTables(areas).IsLocked());
  other.channel().Send("close");
  ASSERT_TRUE(other.channel().Receive(&msg));
  ASSERT_TRUE(LockMaintenanceTables(areas).ok());
  for (int area = 2; area <= 5; ++area) {
    EXPECT_TRUE(areas.At(area)->InExclusiveUse());
    EXPECT_TRUE(areas.At(area)->TableLocked());
  }
  // While it is held, the other workstation cannot start.
  other.channel().Send("open");
  ASSERT_TRUE(other.channel().Receive(&msg, 10000));
  EXPECT_EQ(msg, "no");
  EndMaintenance(areas);
  EXPECT_FALSE(areas.At(3)->InExclusiveUse());
  EXPECT_FALSE(areas.At(3)->TableLocked());
  other.channel().Send("open");
  ASSERT_TRUE(other.channel().Receive(&msg, 10000));
  EXPECT_EQ(msg, "yes");
  // And once it runs again, the check is refused again.
  EXPECT_TRUE(LockMaintenanceTables(areas).IsLocked());
  other.channel().Send("bye");
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_STREQ(kMsgOtroUsuarioRed, "\xAD HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR ");
}

// A mark byte is live while its holder keeps it: another workstation sees
// it held, cannot take it, and sees it free once the holder dropped it or
// ended (killed: the system drops its locks). Record and table locks leave
// mark bytes alone, and a table lock does not collide with them.
TEST(Workstations, MarkBytesAreLiveWhileTheirHolderRuns) {
  TempDir dir;
  MakeItems(dir, 4);
  Workstation other([&](Channel& ch) {
    WorkAreas areas;
    if (!UseItems(areas, dir)) return 1;
    Table* t = areas.Current();
    if (!t->HoldMark(2, 0).ok() || !t->HoldMark(3, 1).ok()) return 2;
    if (!t->GoTo(2).ok() || !t->LockRecord().ok() || !t->Unlock().ok()) return 3;
    ch.Send("held");
    std::string cmd;
    while (ch.Receive(&cmd)) {
      if (cmd == "drop 3") {
        EXPECT_TRUE(t->DropMark(3, 1).ok());
        ch.Send("dropped");
      }
      if (cmd == "hang") std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    return 4;
  });
  std::string msg;
  ASSERT_TRUE(other.channel().Receive(&msg));
  WorkAreas areas;
  ASSERT_TRUE(UseItems(areas, dir));
  Table* t = areas.Current();
  bool held = false;
  ASSERT_TRUE(t->MarkHeldElsewhere(2, 0, &held).ok());
  EXPECT_TRUE(held);
  ASSERT_TRUE(t->MarkHeldElsewhere(2, 1, &held).ok());
  EXPECT_FALSE(held);  // the other slot of the same record
  ASSERT_TRUE(t->MarkHeldElsewhere(3, 1, &held).ok());
  EXPECT_TRUE(held);
  EXPECT_TRUE(t->HoldMark(2, 0).IsLocked());
  EXPECT_FALSE(t->HoldsMark(2, 0));
  // Record and table locks are not in the way of marks, nor marks of them.
  ASSERT_TRUE(t->GoTo(2).ok());
  EXPECT_TRUE(t->LockRecord().ok());
  EXPECT_TRUE(t->LockTable().ok());
  EXPECT_TRUE(t->Unlock().ok());
  other.channel().Send("drop 3");
  ASSERT_TRUE(other.channel().Receive(&msg));
  ASSERT_TRUE(t->MarkHeldElsewhere(3, 1, &held).ok());
  EXPECT_FALSE(held);
  ASSERT_TRUE(t->HoldMark(3, 1).ok());
  EXPECT_TRUE(t->HoldsMark(3, 1));
  // Our own mark is not "held elsewhere"; dropped, it is free for others.
  ASSERT_TRUE(t->MarkHeldElsewhere(3, 1, &held).ok());
  EXPECT_FALSE(held);
  // The holder is killed: its marks are free at once.
  other.channel().Send("hang");
  other.Kill();
  ASSERT_TRUE(t->MarkHeldElsewhere(2, 0, &held).ok());
  EXPECT_FALSE(held);
  EXPECT_TRUE(t->HoldMark(2, 0).ok());
  EXPECT_TRUE(t->DropMark(2, 0).ok());
  EXPECT_FALSE(t->HoldsMark(2, 0));
}

TEST(Workstations, ChangesOfTheOtherAreSeenByAFreshRead) {
  TempDir dir;
  MakeItems(dir, 3);
  Workstation other([&](Channel& ch) {
    WorkAreas areas;
    if (!UseItems(areas, dir)) return 1;
    std::string cmd;
    if (!ch.Receive(&cmd)) return 2;
    Table* t = areas.Current();
    if (!t->GoTo(2).ok() || !RECLOCK(areas, 0).ok()) return 3;
    if (!t->PutNumber("RENTANUM", 77).ok() || !t->PutString("TEXTO", "CAMBIADO").ok()) return 4;
    if (!ADDREC(areas, 0).ok() || !t->PutNumber("RENTANUM", 78).ok()) return 5;
    if (!areas.UnlockAll().ok()) return 6;
    ch.Send("done");
    return 0;
  });
  WorkAreas areas;
  ASSERT_TRUE(UseItems(areas, dir));
  Table& t = *areas.Current();
  ASSERT_TRUE(t.GoTo(2).ok());
  EXPECT_EQ(testing::Num(t, "RENTANUM"), 2);
  other.channel().Send("go");
  std::string msg;
  ASSERT_TRUE(other.channel().Receive(&msg));
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(testing::Num(t, "RENTANUM"), 2);  // the buffer is what was read
  ASSERT_TRUE(t.GoTo(2).ok());
  EXPECT_EQ(testing::Num(t, "RENTANUM"), 77);
  EXPECT_EQ(t.RecCount(), 4u);
  ASSERT_TRUE(t.Seek(" 77").ok());
  EXPECT_TRUE(t.Found());
  EXPECT_EQ(t.RecNo(), 2u);
  ASSERT_TRUE(t.Skip(1).ok());
  EXPECT_EQ(t.RecNo(), 4u);
  EXPECT_EQ(testing::WalkForward(t), (std::vector<uint32_t>{1, 3, 2, 4}));
}

TEST(Workstations, AppendReleasesTheRecordLockAndLocksTheNewRecord) {
  TempDir dir;
  MakeItems(dir, 2);
  // Two tables objects in one process exclude each other like two stations.
  WorkAreas a, b;
  ASSERT_TRUE(UseItems(a, dir));
  ASSERT_TRUE(UseItems(b, dir));
  ASSERT_TRUE(a.Current()->GoTo(1).ok());
  ASSERT_TRUE(RECLOCK(a, 0).ok());
  ASSERT_TRUE(ADDREC(a, 0).ok());
  EXPECT_EQ(a.Current()->LockedRecord(), 3u);
  ASSERT_TRUE(b.Current()->GoTo(1).ok());
  EXPECT_TRUE(RECLOCK(b, 1).ok());
  ASSERT_TRUE(b.Current()->GoTo(3).ok());
  CountingPause pause(false);
  EXPECT_TRUE(RECLOCK(b, pause, 1).IsLocked());
  EXPECT_EQ(pause.waits, 2);
  EXPECT_EQ(b.Current()->LockedRecord(), 0u);  // the failed try let record 1 go
  ASSERT_TRUE(a.Current()->GoTo(1).ok());
  EXPECT_TRUE(RECLOCK(a, 1).ok());
  EXPECT_TRUE(b.Current()->LockTable().IsLocked());
  ASSERT_TRUE(a.UnlockAll().ok());
  EXPECT_TRUE(b.Current()->LockTable().ok());
  pause.waits = 0;
  EXPECT_TRUE(ADDREC(a, pause, 1).IsLocked());
  EXPECT_EQ(pause.waits, 2);
  EXPECT_TRUE(RECLOCK(a, pause, 1).IsLocked());
}

// A fault of the lock system is not another workstation: RECLOCK and ADDREC
// give it back at once, as it is, even when told to wait for ever, while a
// lock held elsewhere still reads Locked after the wait.
TEST(Workstations, ALockSystemFaultIsNotAnotherUser) {
  TempDir dir;
  MakeItems(dir, 2);
  WorkAreas a, b;
  ASSERT_TRUE(UseItems(a, dir));
  ASSERT_TRUE(UseItems(b, dir));
  ASSERT_TRUE(a.Current()->GoTo(1).ok());
  ASSERT_TRUE(b.Current()->GoTo(1).ok());
  ASSERT_TRUE(RECLOCK(a, 0).ok());
  CountingPause pause(false);
  EXPECT_TRUE(RECLOCK(b, pause, 1).IsLocked());
  ASSERT_TRUE(a.UnlockAll().ok());

  struct Case {
    const char* name;
    bool append;
    int err;
    bool locked;  // expected Locked rather than IOError
  };
  const Case kCases[] = {
      {"record lock, no locks left", false, ENOLCK, false},
      {"record lock, I/O error", false, EIO, false},
      {"record lock, held elsewhere", false, EAGAIN, true},
      {"append, no locks left", true, ENOLCK, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pause.waits = 0;
    ASSERT_TRUE(b.Current()->GoTo(1).ok());
    const uint32_t count = b.Current()->RecCount();
    Status st;
    {
      os::fault::Armed fail(os::fault::Op::kLock, 1, c.err);
      st = c.append ? ADDREC(b, pause, c.locked ? 1 : 0) : RECLOCK(b, pause, c.locked ? 1 : 0);
    }
    if (c.locked) {
      // One refusal, then the next attempt gets the free lock.
      EXPECT_TRUE(st.ok()) << st.ToString();
    } else {
      EXPECT_TRUE(st.IsIOError()) << st.ToString();
      EXPECT_EQ(pause.waits, 0);
      EXPECT_EQ(b.Current()->LockedRecord(), 0u);
      EXPECT_EQ(b.Current()->RecCount(), count);
    }
    ASSERT_TRUE(b.UnlockAll().ok());
  }
  // No current table is an error of its own.
  WorkAreas none;
  EXPECT_TRUE(RECLOCK(none, pause, 0).IsInvalidArgument());
  EXPECT_TRUE(ADDREC(none, pause, 0).IsInvalidArgument());
}

}  // namespace
}  // namespace declarix::table

namespace declarix::table {
namespace {

TEST(Workstations, ForwardSkipsSeeEntriesAddedMeanwhile) {
  TempDir dir;
  MakeItems(dir, 0);
  WorkAreas a, b;
  ASSERT_TRUE(UseItems(a, dir));
  ASSERT_TRUE(UseItems(b, dir));
  auto add = [](WorkAreas& w, int family, const char* text) {
    ASSERT_TRUE(ADDREC(w, 0).ok());
    ASSERT_TRUE(w.Current()->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(w.Current()->PutString("TEXTO", text).ok());
    ASSERT_TRUE(w.UnlockAll().ok());
  };
  add(a, 5, "A1");
  add(a, 5, "A2");
  add(a, 6, "NEXT");
  Table& ta = *a.Current();
  ASSERT_TRUE(ta.Seek("  5").ok());
  ASSERT_TRUE(ta.Skip(1).ok());  // reads a batch of the entries that follow
  EXPECT_EQ(ta.RecNo(), 2u);
  add(b, 5, "B3");  // record 4, in the group after record 2
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(ta.Skip(1).ok());
  EXPECT_EQ(ta.RecNo(), 4u);
  // Own appends are seen at once.
  add(a, 5, "A5");
  ASSERT_TRUE(ta.GoTo(4).ok());
  ASSERT_TRUE(ta.Skip(1).ok());
  EXPECT_EQ(ta.RecNo(), 5u);
  ASSERT_TRUE(ta.Skip(1).ok());
  EXPECT_EQ(ta.RecNo(), 3u);
}

}  // namespace
}  // namespace declarix::table

namespace declarix::table {
namespace {

// Records are read through the shared mapping only on a local file system
// (and never when DECLARIX_NO_MAP asks for the networked path); both paths
// see another workstation's writes.
TEST(Workstations, TheMappingIsUsedOnlyWhereTheFileSystemIsLocal) {
  TempDir dir;
  MakeItems(dir, 2);
  WorkAreas reader, writer;
  ASSERT_TRUE(UseItems(reader, dir));
  EXPECT_TRUE(reader.Current()->Mapped());  // /tmp is a local disk here
  ::setenv("DECLARIX_NO_MAP", "1", 1);
  WorkAreas unmapped;
  ASSERT_TRUE(UseItems(unmapped, dir));
  ::unsetenv("DECLARIX_NO_MAP");
  EXPECT_FALSE(unmapped.Current()->Mapped());
  ASSERT_TRUE(UseItems(writer, dir));
  ASSERT_TRUE(writer.Current()->GoTo(2).ok());
  ASSERT_TRUE(RECLOCK(writer, 0).ok());
  ASSERT_TRUE(writer.Current()->PutString("TEXTO", "CAMBIADO").ok());
  ASSERT_TRUE(writer.Current()->Commit().ok());
  for (WorkAreas* a : {&reader, &unmapped}) {
    ASSERT_TRUE(a->Current()->GoTo(2).ok());
    EXPECT_EQ(testing::Str(*a->Current(), "TEXTO").substr(0, 8), "CAMBIADO");
  }
}

}  // namespace
}  // namespace declarix::table
