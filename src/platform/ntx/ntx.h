// NtxIndex: one single-key index file in the NTX layout (the program names
// these files .NDX). Page layout, key encoding and the version counter are
// described in ntx.cpp; nobody outside ntx*.cpp touches pages.
//
// Keys are fixed-length byte strings compared as unsigned bytes. A character
// key is the evaluated expression text cut or padded to key_length; a numeric
// key is encoded by NtxNumericKey below. Equal keys keep insertion order: a new
// key goes after every equal key already present (after Build: the order of
// the entries given, which the table engine passes in record-number order).
//
// Sharing. Several workstations (processes, or several NtxIndex objects in one
// process) may have the same file open. Every operation takes the index lock
// (byte 1,000,000,000 of the file: shared to read, exclusive to change),
// re-reads header bytes 0-11 and drops its page cache when the version, root
// or free-list head changed; every change bumps the version counter before the
// lock is released. Navigation is stateless: Next/Prev take the entry to move
// from, so a cursor survives changes made by other workstations.
//
// Damage. Open and every read validate what they read (signature, key length
// against item size and page size, page pointers inside the file and on page
// boundaries, key counts within m, tree depth bounded, keys in order along a
// walk, no entry twice among equal keys, the update mark clear); a failure
// returns Corruption and nothing is written. The caller rebuilds the index
// in place (OpenForRepair, Rebuild).
//
// Crash safety. Every change sets an update mark in the header before its
// first page write and clears it with the header write that ends it, so a
// change cut short (a killed process, a full disk) leaves an index that
// reads as damaged, never a tree that silently lost entries. A table that
// writes a record and its keys brackets both with BeginUpdate/EndUpdate.
//
// Pages are cached between operations (at most a few MB per index); an
// NtxIndex is not thread-safe (one per workstation, like a work area).
// Build replaces the file by renaming a new one over it: only for a file that
// nobody has open (a new file, tests); every other rebuild is in place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file.h"
#include "platform/status.h"

namespace declarix::table {

struct IndexEntry {
  std::string key;     // exactly key_length bytes
  uint32_t recno = 0;  // 1-based record number in the table
  bool operator==(const IndexEntry&) const = default;
};

struct NtxKeyDef {
  std::string expression;  // as written in the header, e.g. "str(RENTANUM,3)+APARTADO"
  int key_length = 0;      // 1..250
  int decimals = 0;        // decimals of a numeric key, else 0
};

class NtxIndex {
 public:
  ~NtxIndex();

  // Opens an existing index for reading and writing (for reading only when
  // the file cannot be opened for writing; changes then give IOError).
  // NotFound when the file is absent, Corruption when the header is invalid.
  static Status Open(const std::string& path, std::unique_ptr<NtxIndex>* out);

  // Opens an existing file, damaged or empty, for Rebuild with this key,
  // without reading it. NotFound when absent.
  static Status OpenForRepair(const std::string& path, const NtxKeyDef& keydef,
                              std::unique_ptr<NtxIndex>* out);

  // Writes a complete, compact new index file at `path` (replacing any file
  // there) holding `entries` sorted by key, equal keys in the order given,
  // and opens it (`out` may be null). Keys are cut/padded to key_length;
  // InvalidArgument for a bad key definition or a record number 0. The file is written
  // under a temporary name and renamed, so a failure leaves the old file.
  static Status Build(const std::string& path, const NtxKeyDef& keydef,
                      std::vector<IndexEntry> entries, std::unique_ptr<NtxIndex>* out);

  // Rebuilds this index in place from `entries` (same key): the compact tree
  // is written into the file itself under the exclusive index lock and the
  // version counter is bumped, so other workstations that have the file open
  // drop their cached pages and read the new tree. (Build replaces the file
  // by a rename, which workstations holding the old file would never see.)
  Status Rebuild(std::vector<IndexEntry> entries);
  // The same, with the entries gathered by `gather` while the exclusive
  // index lock is held (every writer of the table changes keys under it, so
  // they are the table as it is). With `only_if_damaged` a file found sound
  // under the lock (another workstation rebuilt it meanwhile) is kept;
  // `rebuilt` tells which happened. A rebuild cut short leaves the update
  // mark set: the file reads as damaged, never as a partial tree.
  Status Rebuild(const std::function<Status(std::vector<IndexEntry>*)>& gather,
                 bool only_if_damaged, bool* rebuilt);

  // A change that spans the table record and several keys: BeginUpdate
  // takes the exclusive lock and writes the update mark; Insert and Remove
  // then change pages in memory; EndUpdate writes the pages and the header
  // (mark cleared, version + 1) and releases the lock. AbortUpdate releases
  // the lock and forgets the changes, leaving the mark: the index is then
  // damaged and must be rebuilt.
  Status BeginUpdate();
  Status EndUpdate();
  void AbortUpdate();
  bool updating() const;

  const std::string& path() const;
  const NtxKeyDef& keydef() const;
  int key_length() const { return keydef().key_length; }

  // Adds (key, recno) after all equal keys. `key` is cut/padded (with blanks)
  // to key_length; InvalidArgument for record number 0.
  Status Insert(std::string_view key, uint32_t recno);
  // Removes the entry with this key and record number; NotFound if absent.
  Status Remove(std::string_view key, uint32_t recno);

  // Navigation. *out is empty when there is no such entry.
  Status First(std::optional<IndexEntry>* out);
  Status Last(std::optional<IndexEntry>* out);
  // First entry whose key, compared over prefix.size() bytes, is >= prefix
  // (prefix longer than the key is cut to key_length).
  Status SeekGE(std::string_view prefix, std::optional<IndexEntry>* out);
  // The entry after / before the entry (from.key, from.recno).
  // When that entry is gone (another workstation removed it or changed its
  // key), the position is taken from the key and record number:
  //   Next: among the entries with key == from.key, the first (in index
  //         order) whose recno > from.recno; else the first entry with
  //         key > from.key;
  //   Prev: among the entries with key == from.key, the last whose
  //         recno < from.recno; else the last entry with key < from.key.
  // Equal keys are normally in record-number order, so a cursor neither
  // skips nor repeats an entry; it never loops: an entry with a smaller key
  // after `from` (greater, for Prev) or `from` found twice among its equal
  // keys is Corruption, so a walk by Next or Prev always ends.
  Status Next(const IndexEntry& from, std::optional<IndexEntry>* out);
  Status Prev(const IndexEntry& from, std::optional<IndexEntry>* out);
  // Up to n entries following `from`, as n calls of Next would give them,
  // read under one lock: for a loop that reads a group forward, which would
  // otherwise lock the index once per entry (each lock and header read costs
  // system calls). A snapshot: another workstation may change the index
  // right after; Next from the last one continues correctly either way.
  Status NextEntries(const IndexEntry& from, size_t n, std::vector<IndexEntry>* out);

  // Every entry in key order (tests, verification, tools).
  Status Scan(std::vector<IndexEntry>* out);
  // Full structural check: ordering, fill (every page but the root at least
  // half full), equal depth, pointers, no page reached twice, record number
  // 0 in every pointer-only slot and in no entry.
  Status Verify();
  // Verify, and report the shape of the tree.
  struct Shape {
    int depth = 0;           // levels; 1 = the root is a leaf
    uint32_t pages = 0;      // key pages reachable from the root
    uint64_t entries = 0;
    uint16_t version = 0;    // version counter read under the lock
  };
  Status Inspect(Shape* out);

  // Most keys per page (m) this engine writes for a key length:
  // 2 -> 84, 3 -> 76, 6 -> 62, 36 -> 20.
  static int MaxKeysPerPage(int key_length);

  // Parses a header page alone (the fuzz target and Open use it).
  static Status ParseHeader(const uint8_t* page, size_t size, NtxKeyDef* keydef);

 private:
  NtxIndex();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Numeric key text of a numeric value given as its DBF field text (which may
// be blank, signed, with or without decimals): the value formatted to `width`
// and `decimals` with leading blanks turned to '0'; a negative value has every
// digit d replaced by the byte 0x2C - d. Examples: ("  5",3,0) -> "005";
// ("-5",3,0) -> ",,'"; ("12.5",6,2) -> "012.50"; ("",3,0) -> "000".
// More decimals than `decimals` round half away from zero; -0 is "000".
// Text that is not a number counts as 0, except a field overflow ("***"),
// which, like any value too wide for `width`, gives the largest key (all 9s;
// all encoded 9s for a negative value), so that key order stays value order.
std::string NtxNumericKey(std::string_view field_text, int width, int decimals);

}  // namespace declarix::table
