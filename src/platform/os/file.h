// File: one open file of the shared data directory, with positional reads and
// writes and byte-range locks that belong to this open file (open file
// description locks), so that
//   - two File objects on the same path, even in one process, exclude each
//     other exactly as two workstations do;
//   - closing another descriptor of the same path never drops these locks;
//   - an external program started by the workstation inherits nothing
//     (the descriptor is opened close-on-exec).
#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"

namespace declarix::os {

// The failure of a system call on `path` with errno `err`: NotFound for
// ENOENT, IOError otherwise, the message "path: what: reason".
Status ErrnoStatus(const std::string& what, const std::string& path, int err);

class File {
 public:
  enum class Mode { kRead, kReadWrite };
  enum class LockKind { kShared, kExclusive };

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens an existing file. On failure returns NotFound or IOError.
  Status Open(const std::string& path, Mode mode);
  // Creates (or truncates) a file for reading and writing.
  Status Create(const std::string& path);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  // The operating system's descriptor (for memory-mapped reads).
  int handle() const { return fd_; }
  const std::string& path() const { return path_; }

  // Reads exactly n bytes at offset; a short read is Corruption ("truncated").
  Status ReadAt(uint64_t offset, void* buf, size_t n) const;
  // Reads up to n bytes at offset; *got receives the count read.
  Status ReadSome(uint64_t offset, void* buf, size_t n, size_t* got) const;
  Status WriteAt(uint64_t offset, const void* buf, size_t n);
  Status Size(uint64_t* size) const;
  Status Truncate(uint64_t size);
  Status Sync();

  // One attempt at a lock on [start, start+len). Returns Locked when another
  // open file holds a conflicting lock.
  Status TryLock(uint64_t start, uint64_t len, LockKind kind);
  // Waits until the lock is granted.
  Status Lock(uint64_t start, uint64_t len, LockKind kind);
  Status Unlock(uint64_t start, uint64_t len);
  // Whether another open file holds a lock on [start, start+len) that a
  // lock of `kind` would conflict with; this file's own locks never count.
  // Takes and changes nothing.
  Status HeldElsewhere(uint64_t start, uint64_t len, LockKind kind, bool* held) const;

 private:
  int fd_ = -1;
  std::string path_;
};

// The kind of file system holding a file or directory: local (a disk or
// memory file system of this machine, where every workstation sees the
// same page cache at once) or networked/unknown (a file server, a
// cluster volume, FUSE), where the data are read from the file after a
// lock is taken and never through a shared mapping.
enum class FileSystemKind { kLocal, kNetworked };
FileSystemKind FileSystemOf(int fd);
FileSystemKind FileSystemOfPath(const std::string& path);

// The cheap coherence test of a shared directory: a byte written under a
// lock through one descriptor of `probe_path` (created when missing) is
// read back through another descriptor opened afresh, with direct I/O
// where the file system allows it (past this client's cache, so a client
// that holds writes back is caught). *coherent false when the second
// descriptor read stale data.
Status ProbeCoherence(const std::string& probe_path, bool* coherent);

// Whole-file helpers for small text and settings files.
bool FileExists(const std::string& path);
Status ReadWholeFile(const std::string& path, std::string* out);
// Writes to a temporary name beside `path` and renames it over `path`, so a
// failure never leaves a half-written file.
Status WriteWholeFile(const std::string& path, const std::string& data);
Status RenameFile(const std::string& from, const std::string& to);
Status RemoveFile(const std::string& path);  // ok when the file is absent
// Creates an empty file when there is none (one creator wins when several
// try at once); ok when the file exists.
Status CreateNewFile(const std::string& path);
Status CopyFile(const std::string& from, const std::string& to);
// Removes the temporary files that writers of this program leave beside
// the file they replace ("NAME.PID.tmp~", "NAME.PID-N.tmp~",
// "NAME.PID.rebuild~") when their process is gone and the file has not
// changed for `min_age_seconds` (a workstation on another machine sharing
// the directory may be writing one right now: its process is not ours to
// see). Returns how many were removed.
int RemoveStaleTemporaries(const std::string& dir, int min_age_seconds = 60);
// Joins a directory and a plain file name (no separators allowed in `name`).
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace declarix::os
