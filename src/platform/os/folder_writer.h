// FolderWriter: one run that writes (and deletes) many whole files of one
// folder, such as the submission files of a batch.
//
// Every file is written under a temporary name and then put in place with
// one rename, as WriteWholeFile does, so that no half-written file is ever
// seen under its real name; unlike WriteWholeFile nothing is forced to disk
// file by file (the caller forces what must reach the disk, once).
//
// Creating a file right after others were deleted, and giving back the
// blocks of a file already on the disk, are the slow steps of a file system
// (ext4 without a journal scans every recently freed inode for each new
// file; a disk mounted with discard trims each freed block). So the writer
// reuses the files it takes out of the folder:
//   - a file written over an existing one swaps places with it in one step
//     (rename with exchange); the replaced file, now under a temporary name,
//     is the temporary of the next file written;
//   - Retire takes a file out of the folder (to every reader it is deleted)
//     and keeps it, under a temporary name, for the same use;
//   - a reused temporary is written over in place and cut to its new length.
// Only a plain file that no other name shares is reused: a symbolic or hard
// link found under a file's name is replaced or deleted as a name, and the
// file it leads to is never written.
// The files still kept when the run ends are deleted (Finish, or the
// destructor). Temporary names are "NAME.PID-fN.tmp~" beside the files,
// which os::RemoveStaleTemporaries clears when a killed run leaves them.
// Where the file system cannot swap two names, a plain rename over the
// file is used.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/status.h"

namespace declarix::os {

class FolderWriter {
 public:
  explicit FolderWriter(std::string dir);
  ~FolderWriter();
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;

  const std::string& dir() const { return dir_; }

  // Writes `data` as dir/name (a plain name, no separators), replacing the
  // file there. On failure the file under `name` is the one that was there
  // before (or none), and no temporary is left.
  Status Replace(const std::string& name, const std::string& data);

  // Takes dir/name out of the folder, as deleting it would (ok when there
  // is no such file).
  Status Retire(const std::string& name);

  // Deletes the kept files; the first failure is returned.
  Status Finish();

  // Files kept for reuse.
  size_t kept() const { return spares_.size(); }

 private:
  std::string TemporaryFor(const std::string& name);
  Status PutInPlace(const std::string& tmp, const std::string& path);

  std::string dir_;
  std::vector<std::string> spares_;
  std::unordered_set<std::string> retired_;  // paths taken out and not written since
  bool exchange_ = true;  // the file system swaps names
};

}  // namespace declarix::os
