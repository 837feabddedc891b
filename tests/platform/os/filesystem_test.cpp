// The kind of file system under the data directory, the lock test that
// changes nothing, and the start-up coherence probe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/file.h"

namespace declarix::os {
namespace {

class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/dx-fs-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& n) const { return path_ + "/" + n; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(FileSystem, LocalDisksAndMemoryAreLocalOthersAreNot) {
  ScratchDir d;
  EXPECT_EQ(FileSystemOfPath(d.path()), FileSystemKind::kLocal);  // /tmp: a disk or tmpfs
  if (std::filesystem::exists("/dev/shm")) EXPECT_EQ(FileSystemOfPath("/dev/shm"), FileSystemKind::kLocal);
  // procfs is no place for data: not known to be local.
  EXPECT_EQ(FileSystemOfPath("/proc"), FileSystemKind::kNetworked);
  EXPECT_EQ(FileSystemOfPath(d.File("missing/dir")), FileSystemKind::kNetworked);
}

// Another open file's lock is seen; this file's own never; nothing changes.
TEST(FileSystem, HeldElsewhereSeesOnlyOtherOpenFiles) {
  ScratchDir d;
  File a, b;
  ASSERT_TRUE(a.Create(d.File("T")).ok());
  ASSERT_TRUE(b.Open(d.File("T"), File::Mode::kReadWrite).ok());
  bool held = true;
  ASSERT_TRUE(b.HeldElsewhere(100, 1, File::LockKind::kExclusive, &held).ok());
  EXPECT_FALSE(held);
  ASSERT_TRUE(a.TryLock(100, 1, File::LockKind::kShared).ok());
  ASSERT_TRUE(b.HeldElsewhere(100, 1, File::LockKind::kExclusive, &held).ok());
  EXPECT_TRUE(held);
  ASSERT_TRUE(b.HeldElsewhere(100, 1, File::LockKind::kShared, &held).ok());
  EXPECT_FALSE(held);  // two shared locks do not conflict
  ASSERT_TRUE(a.HeldElsewhere(100, 1, File::LockKind::kExclusive, &held).ok());
  EXPECT_FALSE(held);  // its own lock
  // The test took nothing: a's shared lock is still the only one.
  EXPECT_TRUE(b.TryLock(100, 1, File::LockKind::kExclusive).IsLocked());
  ASSERT_TRUE(a.Unlock(100, 1).ok());
  EXPECT_TRUE(b.TryLock(100, 1, File::LockKind::kExclusive).ok());
}

TEST(FileSystem, CoherenceProbeReadsBackWhatItWrote) {
  ScratchDir d;
  for (int round = 0; round < 3; ++round) {  // created, then rewritten
    bool coherent = false;
    ASSERT_TRUE(ProbeCoherence(d.File("PROBE"), &coherent).ok());
    EXPECT_TRUE(coherent);
  }
  bool coherent = true;
  EXPECT_FALSE(ProbeCoherence(d.File("no/such/dir/PROBE"), &coherent).ok());
}

}  // namespace
}  // namespace declarix::os
