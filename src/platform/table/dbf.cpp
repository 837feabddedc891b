// Table: opening, the record buffer, fields, locks and append.
// Navigation lives in dbf_nav.cpp, indexes in dbf_index.cpp, bulk copies in
// table_copy.cpp.
#include "platform/table/dbf.h"

#include <sys/mman.h>

#include <cctype>

#include "platform/table/field_codec.h"
#include "platform/table/locks.h"

namespace declarix::table {

namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string Blank(size_t n) { return std::string(n, ' '); }

}  // namespace

Table::~Table() { IgnoreInCleanup(Close()); }

Status Table::Create(const std::string& path, const Structure& fields) {
  Status s = dbf::ValidateStructure(fields);
  if (!s.ok()) return s;
  dbf::Layout layout = dbf::MakeLayout(fields);
  int y, m, d;
  dbf::Today(&y, &m, &d);
  std::string bytes = dbf::BuildHeader(layout, 0, y, m, d);
  bytes += static_cast<char>(dbf::kEndOfFile);
  os::File f;
  s = f.Create(path);
  if (!s.ok()) return s;
  return f.WriteAt(0, bytes.data(), bytes.size());
}

Status Table::Open(const std::string& path, OpenMode mode, std::unique_ptr<Table>* out) {
  std::unique_ptr<Table> t(new Table());
  t->mode_ = mode;
  Status s = t->file_.Open(path, os::File::Mode::kReadWrite);
  if (!s.ok()) return s;
  s = t->file_.TryLock(locks::kOpenModeByte, 1,
                       mode == OpenMode::kExclusive ? os::File::LockKind::kExclusive
                                                    : os::File::LockKind::kShared);
  if (s.IsLocked()) {
    return Status::Locked(path + (mode == OpenMode::kExclusive
                                      ? ": open by another workstation"
                                      : ": in exclusive use by another workstation"));
  }
  if (!s.ok()) return s;
  s = t->Init();
  if (!s.ok()) {
    t->file_.Close();
    return s;
  }
  *out = std::move(t);
  return Status::OK();
}

// Reads and checks header and size. In shared use the header byte is held
// shared meanwhile, so no append is half done while we look. An end of file
// left by an append that was cut short (a killed workstation, a full disk)
// is mended under the header byte held exclusively (RepairEnd); any other
// disagreement is Corruption.
Status Table::Init() {
  const std::string& path = file_.path();
  const bool shared = mode_ == OpenMode::kShared;
  for (int pass = 0;; ++pass) {
    const bool mending = pass > 0 || !shared;
    if (shared) {
      Status s = file_.Lock(locks::kHeaderByte, 1,
                            mending ? os::File::LockKind::kExclusive : os::File::LockKind::kShared);
      if (!s.ok()) return s;
    }
    auto done = [&](Status s) {
      if (shared) {
        const Status unlocked = file_.Unlock(locks::kHeaderByte, 1);
        if (s.ok()) s = unlocked;
      }
      if (!s.ok() && s.IsCorruption()) return Status::Corruption(path + ": " + s.message());
      return s;
    };
    uint64_t size = 0;
    Status s = file_.Size(&size);
    if (!s.ok()) return done(s);
    uint8_t first[dbf::kHeaderSize];
    if (size < dbf::kHeaderSize) return done(Status::Corruption("truncated header"));
    s = file_.ReadAt(0, first, sizeof first);
    if (!s.ok()) return done(s);
    uint32_t hlen = dbf::HeaderLengthOf(first);
    if (hlen < dbf::kHeaderSize) return done(Status::Corruption("bad header length"));
    if (hlen > size) return done(Status::Corruption("truncated header"));
    std::string header(hlen, '\0');
    s = file_.ReadAt(0, header.data(), hlen);
    if (!s.ok()) return done(s);
    field_index_.clear();
    s = dbf::ParseHeader(reinterpret_cast<const uint8_t*>(header.data()), header.size(), &layout_);
    if (!s.ok()) return done(s);
    const uint64_t count = layout_.header_count;
    if (count > locks::kMaxRecords) return done(Status::Corruption("too many records"));
    const uint64_t end = layout_.header_length + count * layout_.record_length;
    const uint64_t data = size - layout_.header_length;
    const uint64_t n = data / layout_.record_length;
    const uint64_t rest = data % layout_.record_length;
    bool sound = n == count && rest <= 1;
    if (!sound && n == count && size > end) {
      // Bytes after the end-of-file mark (shorter than a record) are not
      // part of the table.
      char mark = 0;
      s = file_.ReadAt(end, &mark, 1);
      if (!s.ok()) return done(s);
      sound = static_cast<uint8_t>(mark) == dbf::kEndOfFile;
    }
    if (sound) {
      count_ = static_cast<uint32_t>(n);
      map_allowed_ = MappingAllowed(file_.handle());
      for (size_t i = 0; i < layout_.fields.size(); ++i)
        field_index_[layout_.fields[i].name] = static_cast<int>(i);
      s = done(Status::OK());
      if (!s.ok()) return s;
      return GoTop();
    }
    if (!mending) {
      // Look again with the header byte held exclusively, then mend.
      s = file_.Unlock(locks::kHeaderByte, 1);
      if (!s.ok()) return s;
      continue;
    }
    if (pass >= 2) return done(Status::Corruption("end of file could not be mended"));
    s = RepairEnd(size, &open_repair_);
    if (!s.ok()) return done(s);
    if (shared) s = file_.Unlock(locks::kHeaderByte, 1);  // read the mended file again
    if (!s.ok()) return s;
  }
}

// The end of the file as an append cut short leaves it, mended (the header
// byte is held exclusively, so no append is running):
//   - a complete record after the counted ones that is blank (appended,
//     never counted, never written): dropped; when another workstation has
//     the table open it may already see that record, so it is kept, marked
//     deleted and counted instead of cut off;
//   - a partial record after the counted ones (a write cut short by a full
//     disk), or bytes after the end-of-file mark: cut off.
// Anything else is Corruption: the table is not what an append leaves.
Status Table::RepairEnd(uint64_t size, std::string* note) {
  const uint64_t count = layout_.header_count;
  const uint64_t rl = layout_.record_length;
  const uint64_t end = layout_.header_length + count * rl;
  const std::string name = path().substr(path().rfind('/') + 1);
  auto disagree = [&]() {
    return Status::Corruption("record count in header (" + std::to_string(count) +
                              ") disagrees with file size (" +
                              std::to_string((size - layout_.header_length) / rl) + " records)");
  };
  if (size < end) return disagree();
  std::string tail(static_cast<size_t>(std::min<uint64_t>(size - end, rl + 1)), '\0');
  Status s = file_.ReadAt(end, tail.data(), tail.size());
  if (!s.ok()) return s;
  const char eof = static_cast<char>(dbf::kEndOfFile);
  auto cut = [&]() {
    Status st = file_.Truncate(end);
    if (st.ok()) st = file_.WriteAt(end, &eof, 1);
    return st;
  };
  if (tail.size() >= rl && tail.compare(0, rl, std::string(rl, ' ')) == 0 &&
      (size - end == rl || (size - end == rl + 1 && tail[rl] == eof))) {
    // Alone with the file when the open-mode byte can be had exclusively.
    bool alone = mode_ == OpenMode::kExclusive ||
                 file_.TryLock(locks::kOpenModeByte, 1, os::File::LockKind::kExclusive).ok();
    if (alone) {
      s = cut();
      if (mode_ == OpenMode::kShared) {
        Status back = file_.Lock(locks::kOpenModeByte, 1, os::File::LockKind::kShared);
        if (s.ok()) s = back;
      }
    } else {
      const char deleted = dbf::kDeletedFlag;
      s = file_.WriteAt(end, &deleted, 1);
      if (s.ok() && size - end == rl) s = file_.WriteAt(end + rl, &eof, 1);
      int y, m, d;
      dbf::Today(&y, &m, &d);
      std::string stamp = dbf::DateAndCount(static_cast<uint32_t>(count + 1), y, m, d);
      if (s.ok()) s = file_.WriteAt(dbf::kOffYear, stamp.data(), stamp.size());
    }
    if (!s.ok()) return s;
    *note = "\xAD " + name + " REPARADO: REGISTRO EN BLANCO SIN CONTAR QUITADO !";
    return Status::OK();
  }
  if (size - end < rl || tail[0] == eof) {
    // A partial record, or anything after the end-of-file mark.
    s = cut();
    if (!s.ok()) return s;
    *note = "\xAD " + name + " REPARADO: FINAL INCOMPLETO CORTADO !";
    return Status::OK();
  }
  return disagree();
}

Status Table::Close() {
  if (!file_.is_open()) return Status::OK();
  Status s = Commit();
  Status d = WriteDateStamp();
  if (s.ok()) s = d;
  Status u = Unlock();
  if (s.ok()) s = u;
  indexes_.clear();
  order_ = 0;
  Unmap();
  file_.Close();
  held_marks_.clear();
  exclusive_use_ = false;
  return s;
}

int Table::FieldPos(std::string_view name) const {
  auto it = field_index_.find(name);
  if (it != field_index_.end()) return it->second + 1;
  it = field_index_.find(Upper(name));
  return it == field_index_.end() ? 0 : it->second + 1;
}

uint32_t Table::RecCount() {
  // A header that cannot be read again leaves the count known last; the
  // moves that follow read the records and report what fails there.
  if (!RefreshCount().ok()) return count_;
  return count_;
}

Status Table::RefreshCount() {
  if (mode_ == OpenMode::kExclusive) return Status::OK();
  uint64_t size = 0;
  Status s = file_.Size(&size);
  if (!s.ok()) return s;
  if (size < layout_.header_length) return Status::Corruption(path() + ": file cut short");
  uint64_t n = (size - layout_.header_length) / layout_.record_length;
  if (n > locks::kMaxRecords) n = locks::kMaxRecords;
  count_ = static_cast<uint32_t>(n);
  return Status::OK();
}

uint64_t Table::RecordOffset(uint32_t recno) const {
  return layout_.header_length + static_cast<uint64_t>(recno - 1) * layout_.record_length;
}

void Table::Unmap() {
  if (map_) ::munmap(const_cast<char*>(map_), map_len_);
  map_ = nullptr;
  map_len_ = 0;
}

const char* Table::MappedRecord(uint32_t recno) {
  if (!map_allowed_ || !RecordOk(recno)) return nullptr;
  const uint64_t end = RecordOffset(recno) + layout_.record_length;
  if (end > map_len_) {
    // Reserve in steps of 64 MiB so that a growing table is remapped rarely.
    constexpr uint64_t kStep = uint64_t{64} << 20;
    const uint64_t want = (end + kStep - 1) / kStep * kStep;
    Unmap();
    void* p = ::mmap(nullptr, want, PROT_READ, MAP_SHARED, file_.handle(), 0);
    if (p == MAP_FAILED) return nullptr;
    map_ = static_cast<const char*>(p);
    map_len_ = want;
  }
  return map_ + RecordOffset(recno);
}

Status Table::ReadRecord(uint32_t recno) {
  if (const char* rec = MappedRecord(recno)) {
    orig_.assign(rec, layout_.record_length);
  } else {
    orig_.resize(layout_.record_length);
    Status s = file_.ReadAt(RecordOffset(recno), orig_.data(), orig_.size());
    if (!s.ok()) {
      orig_ = buf_;
      return s;
    }
  }
  buf_ = orig_;
  recno_ = recno;
  eof_ = false;
  dirty_ = false;
  return Status::OK();
}

void Table::SetEof() {
  recno_ = count_ + 1;
  buf_ = Blank(layout_.record_length);
  orig_ = buf_;
  eof_ = true;
  dirty_ = false;
}

// --- Fields -----------------------------------------------------------------

Status Table::FieldAt(FieldRef f, int* index) const {
  if (f.position() != 0) {
    if (f.position() < 1 || f.position() > FieldCount())
      return Status::InvalidArgument(path() + ": no field at position " +
                                     std::to_string(f.position()));
    *index = f.position() - 1;
    return Status::OK();
  }
  int pos = FieldPos(f.name());
  if (pos == 0) return Status::InvalidArgument(path() + ": no field " + std::string(f.name()));
  *index = pos - 1;
  return Status::OK();
}

std::string_view Table::FieldText(int index) const {
  return std::string_view(buf_).substr(layout_.offsets[static_cast<size_t>(index)],
                                       static_cast<size_t>(layout_.fields[static_cast<size_t>(index)].width));
}

void Table::SetFieldText(int index, std::string_view text) {
  buf_.replace(layout_.offsets[static_cast<size_t>(index)], text.size(), text);
  dirty_ = true;
}

Status Table::CheckWritable() const {
  if (eof_ || !RecordOk(recno_)) return Status::InvalidArgument(path() + ": no current record");
  if (mode_ == OpenMode::kShared && !table_locked_ && locked_rec_ != recno_)
    return Status::Locked(path() + ": record " + std::to_string(recno_) + " not locked");
  return Status::OK();
}

Status Table::GetString(FieldRef f, std::string* out) const {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  out->assign(FieldText(i));  // keeps the string's room: records are read field by field
  return Status::OK();
}

Status Table::PutString(FieldRef f, std::string_view value) {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  const FieldDef& fd = layout_.fields[static_cast<size_t>(i)];
  if (fd.type != 'C') return Status::InvalidArgument(fd.name + " is not a character field");
  s = CheckWritable();
  if (!s.ok()) return s;
  std::string text(value.substr(0, static_cast<size_t>(fd.width)));
  text.resize(static_cast<size_t>(fd.width), ' ');
  SetFieldText(i, text);
  return Status::OK();
}

Status Table::GetNumber(FieldRef f, int64_t* units) const {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  return GetNumbers(i + 1, 1, units);
}

Status Table::GetNumbers(int first, int count, int64_t* units) const {
  if (count <= 0) return Status::OK();
  if (first < 1 || first + count - 1 > FieldCount())
    return Status::InvalidArgument(path() + ": no fields at positions " + std::to_string(first) +
                                   " to " + std::to_string(first + count - 1));
  for (int n = 0; n < count; ++n) {
    const int i = first - 1 + n;
    const FieldDef& fd = layout_.fields[static_cast<size_t>(i)];
    if (fd.type != 'N') return Status::InvalidArgument(fd.name + " is not a numeric field");
    Status s = ParseNumber(FieldText(i), fd.decimals, &units[n]);
    if (!s.ok())
      return Status::Corruption(path() + ": record " + std::to_string(recno_) + " field " +
                                fd.name + ": " + s.message());
  }
  return Status::OK();
}

Status Table::PutNumber(FieldRef f, int64_t units) {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  const FieldDef& fd = layout_.fields[static_cast<size_t>(i)];
  if (fd.type != 'N') return Status::InvalidArgument(fd.name + " is not a numeric field");
  s = CheckWritable();
  if (!s.ok()) return s;
  std::string text;
  s = FormatNumber(units, fd.width, fd.decimals, &text);
  if (!s.ok()) return Status::InvalidArgument(fd.name + ": " + s.message());
  SetFieldText(i, text);
  return Status::OK();
}

Status Table::GetNumberScaled(FieldRef f, int scale, int64_t* value) const {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  int64_t units = 0;
  s = GetNumber(i + 1, &units);
  if (!s.ok()) return s;
  return Rescale(units, layout_.fields[static_cast<size_t>(i)].decimals, scale, value);
}

Status Table::PutNumberScaled(FieldRef f, int scale, int64_t value) {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  const FieldDef& fd = layout_.fields[static_cast<size_t>(i)];
  if (fd.type != 'N') return Status::InvalidArgument(fd.name + " is not a numeric field");
  int64_t units = 0;
  s = Rescale(value, scale, fd.decimals, &units);
  if (!s.ok()) return Status::InvalidArgument(fd.name + ": " + s.message());
  return PutNumber(i + 1, units);
}

Status Table::GetDate(FieldRef f, std::string* yyyymmdd) const {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  const FieldDef& fd = layout_.fields[static_cast<size_t>(i)];
  if (fd.type != 'D') return Status::InvalidArgument(fd.name + " is not a date field");
  std::string_view t = FieldText(i);
  if (t == "        " || t == "00000000") {
    yyyymmdd->clear();
  } else if (IsDateText(t)) {
    *yyyymmdd = std::string(t);
  } else {
    return Status::Corruption(path() + ": record " + std::to_string(recno_) + " field " +
                              fd.name + ": bad date \"" + std::string(t) + "\"");
  }
  return Status::OK();
}

Status Table::PutDate(FieldRef f, std::string_view yyyymmdd) {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  const FieldDef& fd = layout_.fields[static_cast<size_t>(i)];
  if (fd.type != 'D') return Status::InvalidArgument(fd.name + " is not a date field");
  bool blank = yyyymmdd.empty() || yyyymmdd == "        ";
  if (!blank && !IsDateText(yyyymmdd))
    return Status::InvalidArgument(fd.name + ": bad date \"" + std::string(yyyymmdd) + "\"");
  s = CheckWritable();
  if (!s.ok()) return s;
  SetFieldText(i, blank ? Blank(8) : std::string(yyyymmdd));
  return Status::OK();
}

Status Table::GetLogical(FieldRef f, bool* value) const {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  const FieldDef& fd = layout_.fields[static_cast<size_t>(i)];
  if (fd.type != 'L') return Status::InvalidArgument(fd.name + " is not a logical field");
  char c = FieldText(i)[0];
  *value = c == 'T' || c == 't' || c == 'Y' || c == 'y';
  return Status::OK();
}

Status Table::PutLogical(FieldRef f, bool value) {
  int i = 0;
  Status s = FieldAt(f, &i);
  if (!s.ok()) return s;
  const FieldDef& fd = layout_.fields[static_cast<size_t>(i)];
  if (fd.type != 'L') return Status::InvalidArgument(fd.name + " is not a logical field");
  s = CheckWritable();
  if (!s.ok()) return s;
  SetFieldText(i, value ? "T" : "F");
  return Status::OK();
}

Status Table::Delete() {
  Status s = CheckWritable();
  if (!s.ok()) return s;
  buf_[0] = dbf::kDeletedFlag;
  dirty_ = true;
  return Status::OK();
}

Status Table::Recall() {
  Status s = CheckWritable();
  if (!s.ok()) return s;
  buf_[0] = dbf::kLiveFlag;
  dirty_ = true;
  return Status::OK();
}

Status Table::Commit() {
  if (!dirty_) return Status::OK();
  if (eof_ || !RecordOk(recno_)) {
    dirty_ = false;
    return Status::OK();
  }
  Status s = WriteWithKeys(false);
  if (!s.ok()) {
    // A failed write is final: the change is dropped and the buffer holds
    // what the file holds, so that no later move writes it behind the
    // caller's back (perhaps after its lock was given up).
    dirty_ = false;
    if (!ReadRecord(recno_).ok()) buf_ = orig_;
    return s;
  }
  orig_ = buf_;
  dirty_ = false;
  DropLookahead();
  return Status::OK();
}

// Writes the record buffer (appended: the new blank record, its end-of-file
// mark and the header count) together with its keys. Every index whose key
// changes gets its update mark before the record is written, so a crash
// between the record and its keys leaves those indexes reading as damaged
// (and rebuilt from the table), never silently stale.
Status Table::WriteWithKeys(bool appended) {
  struct Change {
    size_t index;
    std::string before, now;
  };
  std::vector<Change> changes;
  for (size_t i = 0; i < indexes_.size(); ++i) {
    std::string now = indexes_[i].key.Evaluate(buf_.data());
    std::string before = appended ? std::string() : indexes_[i].key.Evaluate(orig_.data());
    if (appended || before != now) changes.push_back(Change{i, std::move(before), std::move(now)});
  }
  size_t begun = 0;
  auto end_all = [&](size_t from) {
    for (size_t c = from; c < begun; ++c) IgnoreInCleanup(indexes_[changes[c].index].index->EndUpdate());
  };
  for (; begun < changes.size(); ++begun) {
    NtxIndex* ix = indexes_[changes[begun].index].index.get();
    Status s = ix->BeginUpdate();
    if (s.IsCorruption()) {
      s = RepairIndex(changes[begun].index);
      if (s.ok()) s = ix->BeginUpdate();
    }
    if (!s.ok()) {
      end_all(0);
      return s;
    }
  }
  const uint64_t old_size = appended ? RecordOffset(recno_) : 0;
  std::string bytes = buf_;
  if (appended) bytes += static_cast<char>(dbf::kEndOfFile);
  Status result = file_.WriteAt(RecordOffset(recno_), bytes.data(), bytes.size());
  bool counted = false;
  if (appended) {
    if (result.ok()) {
      int y, m, d;
      dbf::Today(&y, &m, &d);
      std::string stamp = dbf::DateAndCount(recno_, y, m, d);
      result = file_.WriteAt(dbf::kOffYear, stamp.data(), stamp.size());
      counted = result.ok();
    }
  }
  // An append that failed is undone: the count first, then the record cut
  // off. When even the count cannot be written back, the blank record
  // stays, counted: a sound table either way.
  auto undo_append = [&]() {
    if (counted) {
      int y, m, d;
      dbf::Today(&y, &m, &d);
      std::string stamp = dbf::DateAndCount(recno_ - 1, y, m, d);
      if (!file_.WriteAt(dbf::kOffYear, stamp.data(), stamp.size()).ok()) return;
    }
    const char eof = static_cast<char>(dbf::kEndOfFile);
    if (file_.Truncate(old_size).ok()) IgnoreInCleanup(file_.WriteAt(old_size, &eof, 1));
  };
  if (!result.ok()) {
    if (appended) undo_append();
    end_all(0);
    return result;
  }
  modified_ = true;
  for (size_t c = 0; c < changes.size(); ++c) {
    const Change& ch = changes[c];
    NtxIndex* ix = indexes_[ch.index].index.get();
    Status s;
    if (!appended) {
      s = ix->Remove(ch.before, recno_);
      if (s.IsNotFound()) s = Status::OK();
    }
    if (s.ok()) s = ix->Insert(ch.now, recno_);
    if (s.ok()) {
      s = ix->EndUpdate();
    } else {
      ix->AbortUpdate();
    }
    if (!s.ok() && result.ok()) result = s;
  }
  if (!result.ok() && appended) undo_append();  // a key could not be written
  if (!result.ok()) {
    // The indexes left marked damaged are rebuilt from the table now when
    // the disk allows, else by the next workstation that reads them.
    for (const Change& ch : changes) IgnoreInCleanup(RepairIndex(ch.index));
  }
  return result;
}

// --- Locks ----------------------------------------------------------------

Status Table::ReleaseRecordLock() {
  if (locked_rec_ == 0) return Status::OK();
  uint32_t r = locked_rec_;
  locked_rec_ = 0;
  if (table_locked_ || mode_ == OpenMode::kExclusive) return Status::OK();
  return file_.Unlock(locks::kRecordBase + r, 1);
}

Status Table::LockRecord() {
  if (eof_ || !RecordOk(recno_)) return Status::InvalidArgument(path() + ": no current record");
  Status s = Commit();
  if (!s.ok()) return s;
  if (mode_ == OpenMode::kExclusive || table_locked_) return ReadRecord(recno_);
  if (locked_rec_ != recno_) {
    s = ReleaseRecordLock();
    if (!s.ok()) return s;
    s = file_.TryLock(locks::kRecordBase + recno_, 1, os::File::LockKind::kExclusive);
    if (!s.ok()) return s;
    locked_rec_ = recno_;
  }
  return ReadRecord(recno_);
}

Status Table::LockTable() {
  Status s = Commit();
  if (!s.ok()) return s;
  if (table_locked_) return Status::OK();
  s = ReleaseRecordLock();
  if (!s.ok()) return s;
  if (mode_ == OpenMode::kShared) {
    s = file_.TryLock(locks::kTableStart, locks::kTableLength, os::File::LockKind::kExclusive);
    if (!s.ok()) return s;
  }
  table_locked_ = true;
  if (!eof_) return ReadRecord(recno_);
  return Status::OK();
}

Status Table::Unlock() {
  Status s = Commit();
  if (table_locked_) {
    table_locked_ = false;
    locked_rec_ = 0;
    if (mode_ == OpenMode::kShared) {
      Status u = file_.Unlock(locks::kTableStart, locks::kTableLength);
      if (s.ok()) s = u;
    }
  }
  Status r = ReleaseRecordLock();
  return s.ok() ? r : s;
}

Status Table::Append() {
  Status s = Commit();
  if (!s.ok()) return s;
  DropLookahead();
  bool shared = mode_ == OpenMode::kShared;
  if (shared) {
    s = file_.Lock(locks::kHeaderByte, 1, os::File::LockKind::kExclusive);
    if (!s.ok()) return s;
  }
  auto release = [&](Status st) {
    // The append is decided by then (done or undone); a header byte that
    // stayed held is given back when the table closes.
    if (shared) IgnoreInCleanup(file_.Unlock(locks::kHeaderByte, 1));
    return st;
  };
  s = RefreshCount();
  if (!s.ok()) return release(s);
  if (count_ >= locks::kMaxRecords) return release(Status::IOError(path() + ": table full"));
  uint32_t n = count_ + 1;
  if (shared && !table_locked_) {
    s = file_.TryLock(locks::kRecordBase + n, 1, os::File::LockKind::kExclusive);
    if (!s.ok()) return release(s);
    uint32_t previous = locked_rec_;
    locked_rec_ = n;
    if (previous != 0) IgnoreInCleanup(file_.Unlock(locks::kRecordBase + previous, 1));
  }
  buf_ = Blank(layout_.record_length);
  orig_ = buf_;
  recno_ = n;
  bof_ = eof_ = found_ = false;
  dirty_ = false;
  s = WriteWithKeys(true);
  if (!s.ok()) {
    if (shared && !table_locked_ && locked_rec_ == n) {
      IgnoreInCleanup(file_.Unlock(locks::kRecordBase + n, 1));
      locked_rec_ = 0;
    }
    SetEof();
    return release(s);
  }
  count_ = n;
  return release(Status::OK());
}

Status Table::WriteDateStamp() {
  if (!modified_) return Status::OK();
  modified_ = false;
  int y, m, d;
  dbf::Today(&y, &m, &d);
  std::string stamp = dbf::DateAndCount(0, y, m, d).substr(0, 3);
  return file_.WriteAt(dbf::kOffYear, stamp.data(), stamp.size());
}

Status Table::Flush(bool sync) {
  Status s = Commit();
  if (!s.ok()) return s;
  s = WriteDateStamp();
  if (!s.ok()) return s;
  return sync ? file_.Sync() : Status::OK();
}

Status Table::Zap() {
  if (mode_ != OpenMode::kExclusive)
    return Status::InvalidArgument(path() + ": zap needs exclusive use");
  Status s = Commit();
  if (!s.ok()) return s;
  Unmap();
  s = file_.Truncate(layout_.header_length);
  if (!s.ok()) return s;
  const char eof = static_cast<char>(dbf::kEndOfFile);
  s = file_.WriteAt(layout_.header_length, &eof, 1);
  if (!s.ok()) return s;
  int y, m, d;
  dbf::Today(&y, &m, &d);
  std::string stamp = dbf::DateAndCount(0, y, m, d);
  s = file_.WriteAt(dbf::kOffYear, stamp.data(), stamp.size());
  if (!s.ok()) return s;
  count_ = 0;
  SetEof();
  s = Reindex();
  if (!s.ok()) return s;
  return GoTop();
}

Status Table::CopyStructure(const std::string& path) const {
  return Create(path, layout_.fields);
}

}  // namespace declarix::table
