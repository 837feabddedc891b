// The fault seam of the file layer and the clock seam.
#include "platform/os/fault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/os/clock.h"
#include "platform/os/file.h"
#include "support/tempdir.h"

namespace declarix::os {
namespace {

// The Nth write fails once with the errno armed; the others go through.
TEST(FaultSeam, NthWriteFailsOnce) {
  declarix::testing::TempDir dir;
  File f;
  ASSERT_TRUE(f.Create(dir.File("A.DAT")).ok());
  fault::Armed armed(fault::Op::kWrite, 2, ENOSPC);
  EXPECT_TRUE(f.WriteAt(0, "a", 1).ok());
  const Status second = f.WriteAt(1, "b", 1);
  EXPECT_TRUE(second.IsIOError());
  EXPECT_NE(second.message().find(std::strerror(ENOSPC)), std::string::npos) << second.ToString();
  EXPECT_TRUE(f.WriteAt(1, "c", 1).ok());
}

// A failed rename of a whole-file write keeps the old contents and leaves
// no temporary file; a failed sync likewise.
TEST(FaultSeam, WholeFileWriteKeepsTheOldFile) {
  declarix::testing::TempDir dir;
  const std::string path = dir.File("RENMEMOR.MEM");
  ASSERT_TRUE(WriteWholeFile(path, "old").ok());
  for (fault::Op op : {fault::Op::kRename, fault::Op::kSync}) {
    fault::Armed armed(op, 1, EIO);
    EXPECT_TRUE(WriteWholeFile(path, "new").IsIOError());
    std::string got;
    ASSERT_TRUE(ReadWholeFile(path, &got).ok());
    EXPECT_EQ(got, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// A lock refused as another holder refuses it (EAGAIN) is Locked; any other
// errno of the lock system is an IOError, never "locked by another user".
TEST(FaultSeam, LockFaults) {
  declarix::testing::TempDir dir;
  File f;
  ASSERT_TRUE(f.Create(dir.File("L.DAT")).ok());
  {
    fault::Armed armed(fault::Op::kLock, 1, EAGAIN);
    EXPECT_TRUE(f.TryLock(10, 1, File::LockKind::kExclusive).IsLocked());
  }
  {
    fault::Armed armed(fault::Op::kLock, 1, ENOLCK);
    EXPECT_TRUE(f.TryLock(10, 1, File::LockKind::kExclusive).IsIOError());
  }
  EXPECT_TRUE(f.TryLock(10, 1, File::LockKind::kExclusive).ok());
}

TEST(ClockSeam, FixedAndBack) {
  FixClock(LocalTime{2019, 6, 30, 23, 59, 58});
  const LocalTime t = Now();
  EXPECT_EQ(t.year, 2019);
  EXPECT_EQ(t.month, 6);
  EXPECT_EQ(t.day, 30);
  EXPECT_EQ(t.second, 58);
  FixClock(std::nullopt);
  EXPECT_GE(Now().year, 2024);
}

}  // namespace
}  // namespace declarix::os
