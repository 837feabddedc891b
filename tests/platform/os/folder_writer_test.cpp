// The writer of many files of one folder: whole files under their names,
// the replaced and deleted files reused, nothing left when it ends.
#include "platform/os/folder_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/os/fault.h"
#include "platform/os/file.h"
#include "support/tempdir.h"

namespace declarix::os {
namespace {

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename());
  return out;
}

std::string Content(const std::string& path) {
  std::string got;
  EXPECT_TRUE(ReadWholeFile(path, &got).ok()) << path;
  return got;
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// New files, files written over, deleted files: each name holds exactly
// the last bytes written for it, longer or shorter than the file whose
// inode it reuses, and the folder holds only those names once it ends.
TEST(FolderWriter, WholeFilesReusingWhatItReplacesAndDeletes) {
  declarix::testing::TempDir dir;
  std::set<ino_t> inodes;
  {
    FolderWriter w(dir.path());
    ASSERT_TRUE(w.Replace("A.REN", std::string(9000, 'a')).ok());
    ASSERT_TRUE(w.Replace("B.REN", "bbb").ok());
    EXPECT_EQ(w.kept(), 0u);
    inodes = {Inode(dir.File("A.REN")), Inode(dir.File("B.REN"))};

    // Written over: the old A is kept and becomes the next temporary.
    ASSERT_TRUE(w.Replace("A.REN", "a2").ok());
    EXPECT_EQ(Content(dir.File("A.REN")), "a2");
    EXPECT_EQ(w.kept(), 1u);
    // Deleted: gone from the folder at once, kept for reuse.
    ASSERT_TRUE(w.Retire("B.REN").ok());
    EXPECT_FALSE(FileExists(dir.File("B.REN")));
    EXPECT_TRUE(w.Retire("MISSING.REN").ok());
    EXPECT_EQ(w.kept(), 2u);

    // Reused: a short file over 9000 bytes, a long one over three.
    ASSERT_TRUE(w.Replace("C.REN", "c").ok());
    ASSERT_TRUE(w.Replace("D.REN", std::string(20000, 'd')).ok());
    EXPECT_EQ(w.kept(), 0u);
    EXPECT_EQ(Content(dir.File("C.REN")), "c");
    EXPECT_EQ(Content(dir.File("D.REN")), std::string(20000, 'd'));
    for (const char* name : {"C.REN", "D.REN"})
      EXPECT_EQ(inodes.count(Inode(dir.File(name))), 1u) << name << " is not a reused file";

    ASSERT_TRUE(w.Replace("C.REN", "c2").ok());
    EXPECT_EQ(w.kept(), 1u);
    EXPECT_TRUE(w.Finish().ok());
    EXPECT_EQ(w.kept(), 0u);
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"A.REN", "C.REN", "D.REN"}));
    ASSERT_TRUE(w.Retire("D.REN").ok());  // kept past Finish: the destructor deletes it
  }
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"A.REN", "C.REN"}));
  EXPECT_EQ(Content(dir.File("A.REN")), "a2");
  EXPECT_EQ(Content(dir.File("C.REN")), "c2");
}

// A write or rename that fails leaves the file that was there (or none)
// and no temporary; a temporary that vanished meanwhile is passed over.
TEST(FolderWriter, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  declarix::testing::TempDir dir;
  FolderWriter w(dir.path());
  ASSERT_TRUE(w.Replace("A.REN", "old").ok());
  ASSERT_TRUE(w.Retire("A.REN").ok());
  ASSERT_TRUE(w.Replace("A.REN", "old").ok());  // reuses the retired file
  for (fault::Op op : {fault::Op::kWrite, fault::Op::kRename}) {
    for (const char* name : {"A.REN", "NEW.REN"}) {
      fault::Armed armed(op, 1, EIO);
      EXPECT_TRUE(w.Replace(name, "new").IsIOError()) << name;
    }
    EXPECT_EQ(Content(dir.File("A.REN")), "old");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"A.REN"});
  }
  ASSERT_TRUE(w.Replace("A.REN", "new").ok());
  ASSERT_EQ(w.kept(), 1u);
  std::set<std::string> names = Names(dir.path());
  names.erase("A.REN");
  ASSERT_EQ(names.size(), 1u);
  ASSERT_TRUE(RemoveFile(dir.File(*names.begin())).ok());  // someone removed the kept file
  ASSERT_TRUE(w.Replace("B.REN", "b").ok());
  EXPECT_EQ(Content(dir.File("B.REN")), "b");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"A.REN", "B.REN"}));
}

// A symbolic or a hard link under a file's name (to a table, say) is
// replaced or deleted as a name only: the file it leads to keeps its bytes,
// however the writer goes on.
TEST(FolderWriter, LinksUnderAFilesNameNeverLeadTheWriting) {
  declarix::testing::TempDir dir;
  const std::string folder = dir.path() + "/AEAT";
  std::filesystem::create_directories(folder);
  const std::string table = dir.File("LISTA18.DBF");
  ASSERT_TRUE(WriteWholeFile(table, "TABLE").ok());
  std::filesystem::create_symlink(table, folder + "/S.REN");
  std::filesystem::create_hard_link(table, folder + "/H.REN");
  std::filesystem::create_symlink(table, folder + "/R.REN");
  std::filesystem::create_hard_link(table, folder + "/Q.REN");
  {
    FolderWriter w(folder);
    ASSERT_TRUE(w.Replace("S.REN", "s").ok());
    ASSERT_TRUE(w.Replace("H.REN", "h").ok());
    ASSERT_TRUE(w.Retire("R.REN").ok());
    ASSERT_TRUE(w.Retire("Q.REN").ok());
    EXPECT_EQ(w.kept(), 0u);
    for (const char* name : {"A.REN", "B.REN", "C.REN"}) ASSERT_TRUE(w.Replace(name, name).ok());
  }
  EXPECT_EQ(Content(table), "TABLE");
  EXPECT_EQ(Content(folder + "/S.REN"), "s");
  EXPECT_FALSE(std::filesystem::is_symlink(folder + "/S.REN"));
  EXPECT_EQ(Content(folder + "/H.REN"), "h");
  EXPECT_EQ(Names(folder), (std::set<std::string>{"A.REN", "B.REN", "C.REN", "H.REN", "S.REN"}));
}

// The temporaries carry the process number, so that a killed run's are
// cleared by the stale-temporary sweep once that process is gone.
TEST(FolderWriter, TemporariesAreNamedAsTheSweepKnowsThem) {
  declarix::testing::TempDir dir;
  FolderWriter w(dir.path());
  ASSERT_TRUE(w.Replace("A.REN", "a").ok());
  ASSERT_TRUE(w.Retire("A.REN").ok());
  std::set<std::string> names = Names(dir.path());
  ASSERT_EQ(names.size(), 1u);
  const std::string kept = *names.begin();
  EXPECT_EQ(kept.rfind("A.REN." + std::to_string(::getpid()) + "-", 0), 0u) << kept;
  EXPECT_EQ(kept.substr(kept.size() - 5), ".tmp~") << kept;
  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), 0), 0);  // its process is alive
}

}  // namespace
}  // namespace declarix::os
