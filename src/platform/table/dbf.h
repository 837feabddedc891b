// Table: one open dBase III table with its open NTX indexes, a current
// record, a record buffer and the workstation's locks on it.
//
// Position. RecNo() is 1..RecCount() on a record, RecCount() + 1 at end of
// file (then the buffer is a blank record). Moves follow the controlling
// index (SetOrder; order 0 = record-number order). While "deleted visible"
// is off (the default), GoTop, GoBottom, Skip, Seek, Locate and Count pass
// over records marked deleted; GoTo(n) goes to record n whatever its mark.
//
// Buffer. Put* and Delete/Recall change the record buffer only; Commit()
// writes it (record bytes, then in every open index whose key changed: old
// key removed, new key inserted). Every move, Append, Unlock, Flush, a lock
// and Close commit first. Writing to a table opened shared needs the
// record's lock or the table lock (Locked otherwise); an exclusive table
// needs no locks. After a record lock is taken the record is read again.
//
// Shared use. The record count is taken from the file size whenever it is
// needed, so records appended by other workstations are seen; records are
// read from the file at every move, never kept across moves.
//
// Damage. Open validates the header (dbf_format.h) and the file size. The
// end an append cut short leaves (a blank record not counted, a partial
// record) is mended under the header lock and said (TakeOpenRepair); bytes
// after the end-of-file mark are ignored; any other disagreement is
// Corruption and nothing is written. A numeric field whose text is not a
// number reads as Corruption. An index found damaged while the table is
// used (update mark left by a writer that stopped, keys out of order, a walk
// that goes round) is rebuilt in place under its lock and the operation
// retried once (TakeIndexRepairs names the files).
//
// Crash safety of writes: a record whose keys change is written between
// NtxIndex::BeginUpdate and EndUpdate of every index concerned; an append
// writes the blank record, then the count, then its keys, and a failure on
// the way (a full disk) undoes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ntx/ntx.h"
#include "platform/os/file.h"
#include "platform/status.h"
#include "platform/table/dbf_format.h"
#include "platform/table/field.h"
#include "platform/table/keyexpr.h"

namespace declarix::table {

enum class OpenMode { kShared, kExclusive };

// Whether a table file may be read through a shared mapping: only on a
// local file system, and not when DECLARIX_NO_MAP is set (to run the
// networked path on a local disk).
bool MappingAllowed(int fd);

// A field named by its name (any case) or by its 1-based position.
class FieldRef {
 public:
  FieldRef(int position) : pos_(position) {}  // NOLINT: implicit on purpose
  FieldRef(const char* name) : name_(name) {}  // NOLINT
  FieldRef(std::string_view name) : name_(name) {}  // NOLINT
  FieldRef(const std::string& name) : name_(name) {}  // NOLINT
  int position() const { return pos_; }
  std::string_view name() const { return name_; }

 private:
  int pos_ = 0;
  std::string_view name_;
};

// An index to open on a table: file path and key expression.
struct IndexFile {
  std::string path;
  std::string expression;
};

// What OpenIndexes had to do besides opening.
struct IndexReport {
  std::vector<std::string> built_missing;    // files that did not exist
  std::vector<std::string> rebuilt_damaged;  // files that failed to open (Corruption)
};

// What a bulk append did.
struct AppendStats {
  uint32_t records = 0;      // records appended
  uint32_t blank_fields = 0;  // values that did not fit or convert, left blank
};

class Table {
 public:
  using Predicate = std::function<bool(const Table&)>;

  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Creates an empty table (replacing any file at `path`): Clipper-style
  // header dated today, count 0, 0x0D 0x00 terminator, trailing 0x1A.
  // InvalidArgument for an invalid structure (dbf::ValidateStructure).
  static Status Create(const std::string& path, const Structure& fields);

  // Opens an existing table, positioned on the first visible record.
  // Shared: holds a shared lock on the open-mode byte; Locked when another
  // workstation has the table exclusively. Exclusive: Locked when anyone else
  // has it open. NotFound when absent; Corruption when damaged.
  static Status Open(const std::string& path, OpenMode mode, std::unique_ptr<Table>* out);

  // Commits, releases every lock, closes indexes and file. Idempotent.
  Status Close();

  const std::string& path() const { return file_.path(); }
  bool exclusive() const { return mode_ == OpenMode::kExclusive; }
  const Structure& structure() const { return layout_.fields; }
  int FieldCount() const { return static_cast<int>(layout_.fields.size()); }
  // 1-based position of a field name (any case), 0 when absent.
  int FieldPos(std::string_view name) const;

  // --- Position -----------------------------------------------------------
  Status GoTo(uint32_t recno);  // out of range: end of file
  Status GoTop();
  Status GoBottom();
  Status Skip(int64_t n = 1);  // Skip(0) reads the current record again
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool Found() const { return found_; }
  bool Deleted() const { return !buf_.empty() && buf_[0] == dbf::kDeletedFlag; }
  uint32_t RecNo() const { return recno_; }
  // Records in the file, deleted ones included (refreshed in shared use).
  uint32_t RecCount();

  // Seek in the controlling index: lands on the first visible entry whose key
  // compared over the length of the search text is >= it; Found() when that
  // key begins with the text; end of file when there is none. A numeric key
  // takes the number as text ("5", "-2.5"), encoded as the index stores it.
  // InvalidArgument without a controlling index.
  Status Seek(std::string_view text);
  // Numeric-key seek of `units` of 10^-decimals of the key.
  Status SeekNumber(int64_t units);
  // The controlling key of the current record (empty in natural order).
  std::string CurrentKey() const;

  enum class From { kTop, kCurrent };
  // Goes forward in the controlling order from the top or from the current
  // record (included) to the first visible record satisfying `pred`;
  // Found() tells; end of file when none.
  Status Locate(const Predicate& pred, From from = From::kTop);
  // Counts visible records satisfying `pred` (all when empty) from the top;
  // leaves the table at end of file.
  Status Count(uint32_t* n, const Predicate& pred = {});

  // --- Fields (of the record buffer) --------------------------------------
  // Raw field bytes as stored (C padded to the width, N right-aligned).
  Status GetString(FieldRef f, std::string* out) const;
  // C field: `value` cut or blank-padded to the width. Other types:
  // InvalidArgument.
  Status PutString(FieldRef f, std::string_view value);
  // N field: units of 10^-decimals of the field (blank = 0).
  Status GetNumber(FieldRef f, int64_t* units) const;
  // GetNumber of the `count` fields from position `first` into units[0..count):
  // the amounts of a record read in one call. Stops at the first failure.
  Status GetNumbers(int first, int count, int64_t* units) const;
  // InvalidArgument when the value does not fit; nothing changes then.
  Status PutNumber(FieldRef f, int64_t units);
  // N field in a chosen scale (units of 10^-scale): converted from/to the
  // field's decimals, rounding half away from zero where digits are lost.
  Status GetNumberScaled(FieldRef f, int scale, int64_t* value) const;
  Status PutNumberScaled(FieldRef f, int scale, int64_t value);
  // D field: "YYYYMMDD", or "" when blank. Put accepts a valid date, "" or
  // 8 blanks; InvalidArgument otherwise.
  Status GetDate(FieldRef f, std::string* yyyymmdd) const;
  Status PutDate(FieldRef f, std::string_view yyyymmdd);
  // L field: T/t/Y/y true; F, N, blank, '?' false.
  Status GetLogical(FieldRef f, bool* value) const;
  Status PutLogical(FieldRef f, bool value);

  Status Delete();  // sets the deletion mark of the buffer
  Status Recall();  // clears it
  // Writes a changed buffer and keeps the indexes current. A failed write
  // drops the change: the buffer is read again from the file.
  Status Commit();
  // Drops the changes of the buffer not written yet (after a failed Put, so
  // that the Commit of a later move or unlock does not write half a change).
  void Revert() {
    buf_ = orig_;
    dirty_ = false;
  }
  // The whole record (deletion flag first), and a whole record put back into
  // the buffer (the same length; the record writable as for any Put), so that
  // an operation can restore what it changed.
  const std::string& RecordBytes() const { return buf_; }
  Status PutRecordBytes(std::string_view bytes) {
    if (bytes.size() != buf_.size()) return Status::InvalidArgument(path() + ": record length");
    Status s = CheckWritable();
    if (!s.ok()) return s;
    buf_.assign(bytes);
    dirty_ = true;
    return Status::OK();
  }

  // --- Locks (see locks.h) ------------------------------------------------
  // One attempt at locking the current record; releases this table's other
  // record lock first; the record is read again. Locked when refused.
  Status LockRecord();
  // One attempt at the table lock; releases this table's record lock first.
  Status LockTable();
  // Commits, then releases the record lock and the table lock.
  Status Unlock();
  uint32_t LockedRecord() const { return locked_rec_; }
  bool TableLocked() const { return table_locked_; }

  // Exclusive use of a table opened shared (marks.cpp): one attempt at
  // turning this workstation's "in use" lock on the open-mode byte into the
  // exclusive one; Locked while any other workstation has the table open.
  // EndExclusiveUse turns it back into the shared lock.
  Status TryExclusiveUse();
  Status EndExclusiveUse();
  bool InExclusiveUse() const { return exclusive_use_; }

  // Live marks (marks.cpp): a persistent mark written in a record (a
  // family's reservation) is backed by a lock on the record's mark byte of
  // `slot` (0 or 1), held by the workstation that set the mark until it
  // drops it or closes the table (or ends, however it ends). A mark whose
  // byte nobody holds is stale. Record and table locks do not touch these.
  Status HoldMark(uint32_t recno, int slot);  // one attempt; Locked when held elsewhere
  Status DropMark(uint32_t recno, int slot);
  bool HoldsMark(uint32_t recno, int slot) const;
  // Whether another workstation holds the mark byte (changes nothing).
  Status MarkHeldElsewhere(uint32_t recno, int slot, bool* held) const;
  // Whether records are read through the shared mapping: only on a local
  // file system (os::FileSystemOf).
  bool Mapped() const { return map_allowed_; }

  // One attempt at appending a blank record: header byte locked (waiting),
  // count taken from the file size, new record locked (Locked when another
  // workstation holds the table lock), record and 0x1A written, header
  // count updated, header byte released. The new record is current and
  // locked; every open index gets its (blank) keys.
  Status Append();

  // --- Whole table ----------------------------------------------------------
  // Exclusive use only (InvalidArgument otherwise): no records, open indexes
  // rebuilt empty.
  Status Zap();
  // Commits; with `sync` also forces the file to disk.
  Status Flush(bool sync = false);
  // An empty table with this structure at `path`.
  Status CopyStructure(const std::string& path) const;
  // Appends every live record of `src` (record-number order), fields matched
  // by name; see table_copy.cpp for conversions. Values that cannot be
  // stored are left blank and counted. With `keep`, only the source records
  // it accepts (it sees `src` on the record).
  Status AppendFrom(Table& src, AppendStats* stats = nullptr, const Predicate& keep = {});
  // Fixed-width text: one line per record, fields side by side in order,
  // lines ended by CR LF or LF; short lines padded with blanks.
  Status AppendFromSdf(const std::string& text_path, AppendStats* stats = nullptr);
  // Writes the visible records in the controlling order as fixed-width lines
  // ended by CR LF. Leaves the table at end of file.
  Status CopyToSdf(const std::string& text_path, uint32_t* written = nullptr);

  // --- Indexes --------------------------------------------------------------
  // Opens an existing index (after those already open; the first one opened
  // becomes controlling). `expression` empty: the one in the file. The file's
  // key length must match the expression (Corruption otherwise).
  Status OpenIndex(const std::string& path, const std::string& expression = "");
  // Builds `path` from the whole table (deleted records included, equal keys
  // in record-number order) and opens it as above (replacing the same path
  // if open).
  Status BuildIndex(const std::string& path, const std::string& expression);
  // Opens each index; a missing file is built, a damaged one (Corruption) is
  // rebuilt; both are listed in `report`. The first becomes controlling.
  Status OpenIndexes(const std::vector<IndexFile>& list, IndexReport* report = nullptr);
  // Rebuilds every open index from the table, in place (other workstations
  // that have the files open see the new trees).
  Status Reindex();
  // Index files found damaged and rebuilt in place since the last call
  // (file paths), and repairs of the table itself made when it was opened
  // (texts): for the workstation's message line or standard error.
  std::vector<std::string> TakeIndexRepairs();
  // Rebuilds index `order` in place although it reads as sound (it was
  // found to disagree with the table); noted like a repair.
  Status RebuildIndex(int order);
  std::string TakeOpenRepair() {
    std::string out;
    out.swap(open_repair_);
    return out;
  }
  Status CloseIndexes();  // a pending change is committed first (its result)
  int IndexCount() const { return static_cast<int>(indexes_.size()); }
  // 0 = record-number order, 1..IndexCount(). Keeps the current record.
  Status SetOrder(int order);
  int Order() const { return order_; }
  NtxIndex* Index(int order);  // 1-based; nullptr when out of range
  const KeyExpr* IndexKey(int order) const;

  void SetDeletedVisible(bool visible) { deleted_visible_ = visible; }
  bool DeletedVisible() const { return deleted_visible_; }

 private:
  struct OpenIndexEntry {
    std::unique_ptr<NtxIndex> index;
    KeyExpr key;
  };

  Table() = default;
  Status Init();
  Status RefreshCount();
  bool RecordOk(uint32_t recno) const { return recno >= 1 && recno <= count_; }
  uint64_t RecordOffset(uint32_t recno) const;
  Status ReadRecord(uint32_t recno);  // into buf_ and orig_, sets recno_
  // Records are read through a read-only shared mapping of the file (the
  // page cache every workstation writes through, so other workstations'
  // writes are seen at once). The mapping reserves more than the file holds;
  // only records up to the known count, which lie inside the file, are read
  // through it. Tables are never shortened while shared (zap needs exclusive
  // use and drops the mapping first).
  const char* map_ = nullptr;
  size_t map_len_ = 0;
  // On a networked file system the mapping could show pages older than
  // what the lock protects: records are then read with pread after every
  // lock and move.
  bool map_allowed_ = false;
  bool exclusive_use_ = false;
  std::vector<uint64_t> held_marks_;  // mark bytes this table holds
  const char* MappedRecord(uint32_t recno);
  void Unmap();
  void SetEof();
  bool Hidden() const { return !deleted_visible_ && Deleted(); }
  Status CheckWritable() const;
  Status FieldAt(FieldRef f, int* index) const;
  std::string_view FieldText(int index) const;
  void SetFieldText(int index, std::string_view text);
  // Navigation helpers; controlling index or natural order.
  Status FirstVisible(bool forward);  // top or bottom
  Status StepVisible(bool forward);   // one visible record on
  Status FirstVisibleOnce(bool forward);
  Status StepVisibleOnce(bool forward);
  Status WithRepair(const std::function<Status()>& op);
  // Steps of the current walk in index order, in one direction: more than
  // the table has records means the index goes round (damage).
  uint64_t walk_steps_ = 0;
  bool walk_forward_ = true;
  // Index damage repaired in place, in file paths, not yet reported.
  std::vector<std::string> repairs_;
  // Rebuilds index i in place when it is still damaged under its lock.
  Status RepairIndex(size_t i);
  // Creates `path` when missing and rebuilds it in place from this table
  // unless it is found sound under the lock (only_if_damaged).
  Status RepairIndexFile(const std::string& path, const KeyExpr& key, bool only_if_damaged,
                         std::unique_ptr<NtxIndex>* out, bool* rebuilt);
  // Repairs of the end of the file found at open (header lock held shared).
  Status RepairEnd(uint64_t size, std::string* note);
  // The key updates of a record write: every index whose key changes is
  // marked before the record is written (BeginUpdate) and brought up to date
  // after it.
  Status WriteWithKeys(bool appended);
  Status LandOnEntry(const std::optional<IndexEntry>& e);
  Status BuildEntries(const KeyExpr& key, std::vector<IndexEntry>* entries);
  Status ReleaseRecordLock();
  Status WriteDateStamp();

  os::File file_;
  OpenMode mode_ = OpenMode::kShared;
  dbf::Layout layout_;
  uint32_t count_ = 0;
  uint32_t recno_ = 0;
  bool bof_ = false, eof_ = true, found_ = false;
  std::string buf_;   // current record bytes
  std::string orig_;  // the record as read or last written
  bool dirty_ = false;
  std::string open_repair_;  // what Open mended at the end of the file
  bool modified_ = false;      // a write happened since open (date stamp)
  uint32_t locked_rec_ = 0;
  bool table_locked_ = false;
  bool deleted_visible_ = false;
  std::vector<OpenIndexEntry> indexes_;
  int order_ = 0;
  // Forward skips in index order read the following entries in batches
  // under one index lock (NtxIndex::NextEntries). The batch is used only
  // while the current entry is the one it was read after (`ahead_anchor_`,
  // its key taken from the freshly read record), for the same order, and
  // for at most kLookaheadMicros; every other move and every own index
  // change drops it. A change by another workstation inside that window is
  // seen as if it had come right after the batch was read.
  std::vector<IndexEntry> ahead_;
  size_t ahead_pos_ = 0;
  IndexEntry ahead_anchor_;
  int ahead_order_ = 0;
  int64_t ahead_time_ = 0;
  void DropLookahead() { ahead_.clear(); }
  Status NextInOrder(const IndexEntry& here, std::optional<IndexEntry>* next);
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Upper-case name -> 0-based index; looked up without a copy when the
  // caller already writes the name in upper case.
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> field_index_;
};

}  // namespace declarix::table
