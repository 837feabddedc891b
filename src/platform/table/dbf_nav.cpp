// Table navigation: natural order and controlling index, with deleted
// records passed over while they are invisible.
#include <chrono>

#include "platform/table/dbf.h"
#include "platform/table/field_codec.h"

namespace declarix::table {

namespace {
constexpr size_t kLookahead = 24;
constexpr int64_t kLookaheadMicros = 20000;
}  // namespace

Status Table::GoTo(uint32_t recno) {
  DropLookahead();
  Status s = Commit();
  if (!s.ok()) return s;
  bof_ = found_ = false;
  if (!RecordOk(recno)) {
    s = RefreshCount();
    if (!s.ok()) return s;
  }
  if (!RecordOk(recno)) {
    SetEof();
    return Status::OK();
  }
  return ReadRecord(recno);
}

Status Table::LandOnEntry(const std::optional<IndexEntry>& e) {
  if (!e) {
    SetEof();
    return Status::OK();
  }
  if (!RecordOk(e->recno)) {
    Status s = RefreshCount();
    if (!s.ok()) return s;
    if (!RecordOk(e->recno))
      return Status::Corruption(indexes_[static_cast<size_t>(order_ - 1)].index->path() +
                                ": entry for record " + std::to_string(e->recno) +
                                " past the end of the table");
  }
  return ReadRecord(e->recno);
}

// An operation on the controlling index, run again once after the index was
// found damaged and rebuilt in place (the rebuild is noted for the
// workstation's message line).
Status Table::WithRepair(const std::function<Status()>& op) {
  Status s = op();
  if (!s.IsCorruption() || order_ == 0) return s;
  const std::string& ix = indexes_[static_cast<size_t>(order_ - 1)].index->path();
  if (s.message().compare(0, ix.size(), ix) != 0) return s;  // the table's own damage
  Status r = RepairIndex(static_cast<size_t>(order_ - 1));
  if (!r.ok()) return s;
  return op();
}

// Top (forward) or bottom (backward) visible record; end of file and bof when
// there is none.
Status Table::FirstVisible(bool forward) {
  return WithRepair([this, forward] { return FirstVisibleOnce(forward); });
}

Status Table::FirstVisibleOnce(bool forward) {
  walk_steps_ = 0;
  Status s = RefreshCount();
  if (!s.ok()) return s;
  if (order_ == 0) {
    if (forward) {
      for (uint32_t r = 1; r <= count_; ++r) {
        s = ReadRecord(r);
        if (!s.ok()) return s;
        if (!Hidden()) return Status::OK();
      }
    } else {
      for (uint32_t r = count_; r >= 1; --r) {
        s = ReadRecord(r);
        if (!s.ok()) return s;
        if (!Hidden()) return Status::OK();
      }
    }
    SetEof();
    bof_ = true;
    return Status::OK();
  }
  NtxIndex* ix = indexes_[static_cast<size_t>(order_ - 1)].index.get();
  std::optional<IndexEntry> e;
  s = forward ? ix->First(&e) : ix->Last(&e);
  while (s.ok()) {
    s = LandOnEntry(e);
    if (!s.ok() || eof_ || !Hidden()) break;
    s = forward ? ix->Next(*e, &e) : ix->Prev(*e, &e);
  }
  if (!s.ok()) return s;
  if (eof_) bof_ = true;
  return Status::OK();
}

// The entry after `here` in the controlling order, from the lookahead batch
// when it is still good, else from a new batch.
Status Table::NextInOrder(const IndexEntry& here, std::optional<IndexEntry>* next) {
  const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  bool usable = ahead_order_ == order_ && ahead_pos_ < ahead_.size() && ahead_anchor_ == here &&
                now - ahead_time_ <= kLookaheadMicros;
  if (!usable) {
    NtxIndex* ix = indexes_[static_cast<size_t>(order_ - 1)].index.get();
    Status s = ix->NextEntries(here, kLookahead, &ahead_);
    if (!s.ok()) {
      ahead_.clear();
      return s;
    }
    ahead_pos_ = 0;
    ahead_order_ = order_;
    ahead_time_ = now;
  }
  if (ahead_pos_ >= ahead_.size()) {
    next->reset();
    ahead_.clear();
    return Status::OK();
  }
  *next = ahead_[ahead_pos_++];
  ahead_anchor_ = **next;
  return Status::OK();
}

// One visible record forward or backward from the current one. Past the end:
// end of file. Before the start: the top record with bof set.
Status Table::StepVisible(bool forward) {
  return WithRepair([this, forward] { return StepVisibleOnce(forward); });
}

Status Table::StepVisibleOnce(bool forward) {
  Status s;
  if (order_ == 0) {
    if (forward) {
      if (eof_) return Status::OK();
      for (uint32_t r = recno_ + 1;; ++r) {
        if (!RecordOk(r)) {
          s = RefreshCount();
          if (!s.ok()) return s;
          if (!RecordOk(r)) break;
        }
        s = ReadRecord(r);
        if (!s.ok()) return s;
        if (!Hidden()) return Status::OK();
      }
      SetEof();
      return Status::OK();
    }
    if (eof_) {
      s = RefreshCount();
      if (!s.ok()) return s;
    }
    for (uint32_t r = eof_ ? count_ : recno_ - 1; r >= 1; --r) {
      s = ReadRecord(r);
      if (!s.ok()) return s;
      if (!Hidden()) return Status::OK();
    }
  } else {
    NtxIndex* ix = indexes_[static_cast<size_t>(order_ - 1)].index.get();
    // A walk in one direction meets every record at most once; one that
    // goes on longer goes round in a damaged index.
    if (forward != walk_forward_) walk_steps_ = 0;
    walk_forward_ = forward;
    if (++walk_steps_ > static_cast<uint64_t>(count_) + 2) {
      s = RefreshCount();
      if (!s.ok()) return s;
      if (walk_steps_ > static_cast<uint64_t>(count_) + 2) {
        walk_steps_ = 0;
        return Status::Corruption(ix->path() + ": a walk in index order does not end");
      }
    }
    std::optional<IndexEntry> e;
    if (eof_) {
      if (forward) return Status::OK();
      s = ix->Last(&e);
    } else {
      IndexEntry here{indexes_[static_cast<size_t>(order_ - 1)].key.Evaluate(orig_.data()), recno_};
      s = forward ? NextInOrder(here, &e) : ix->Prev(here, &e);
    }
    while (s.ok()) {
      if (!e) break;
      s = LandOnEntry(e);
      if (!s.ok()) return s;
      if (!Hidden()) return Status::OK();
      s = forward ? NextInOrder(*e, &e) : ix->Prev(*e, &e);
    }
    if (!s.ok()) return s;
    if (forward) {
      SetEof();
      return Status::OK();
    }
  }
  // Before the first visible record.
  s = FirstVisible(true);
  if (!s.ok()) return s;
  bof_ = true;
  return Status::OK();
}

Status Table::GoTop() {
  DropLookahead();
  Status s = Commit();
  if (!s.ok()) return s;
  bof_ = eof_ = found_ = false;
  return FirstVisible(true);
}

Status Table::GoBottom() {
  DropLookahead();
  Status s = Commit();
  if (!s.ok()) return s;
  bof_ = eof_ = found_ = false;
  return FirstVisible(false);
}

Status Table::Skip(int64_t n) {
  Status s = Commit();
  if (!s.ok()) return s;
  found_ = false;
  bof_ = false;
  if (n == 0) {
    if (eof_) return Status::OK();
    return ReadRecord(recno_);
  }
  bool forward = n > 0;
  uint64_t steps = forward ? static_cast<uint64_t>(n) : static_cast<uint64_t>(-(n + 1)) + 1;
  for (uint64_t i = 0; i < steps; ++i) {
    s = StepVisible(forward);
    if (!s.ok()) return s;
    if (forward ? eof_ : bof_) break;
  }
  return Status::OK();
}

std::string Table::CurrentKey() const {
  if (order_ == 0) return "";
  return indexes_[static_cast<size_t>(order_ - 1)].key.Evaluate(buf_.data());
}

Status Table::Seek(std::string_view text) {
  DropLookahead();
  Status s = Commit();
  if (!s.ok()) return s;
  if (order_ == 0) return Status::InvalidArgument(path() + ": seek without an index");
  bof_ = eof_ = found_ = false;
  walk_steps_ = 0;
  std::string search = indexes_[static_cast<size_t>(order_ - 1)].key.SeekText(text);
  return WithRepair([this, &search] {
    OpenIndexEntry& oi = indexes_[static_cast<size_t>(order_ - 1)];
    if (search.size() > static_cast<size_t>(oi.key.length()))
      search.resize(static_cast<size_t>(oi.key.length()));
    std::optional<IndexEntry> e;
    Status st = oi.index->SeekGE(search, &e);
    while (st.ok()) {
      st = LandOnEntry(e);
      if (!st.ok() || eof_ || !Hidden()) break;
      st = oi.index->Next(*e, &e);
    }
    if (!st.ok()) return st;
    found_ = !eof_ && e && e->key.compare(0, search.size(), search) == 0;
    return Status::OK();
  });
}

Status Table::SeekNumber(int64_t units) {
  if (order_ == 0) return Status::InvalidArgument(path() + ": seek without an index");
  const KeyExpr& k = indexes_[static_cast<size_t>(order_ - 1)].key;
  if (!k.numeric()) return Status::InvalidArgument(path() + ": the controlling key is not numeric");
  std::string text;
  Status s = FormatNumber(units, k.length(), k.decimals(), &text);
  if (!s.ok()) return s;
  return Seek(text);
}

Status Table::Locate(const Predicate& pred, From from) {
  Status s = Commit();
  if (!s.ok()) return s;
  found_ = false;
  if (from == From::kTop) {
    s = GoTop();
    if (!s.ok()) return s;
  } else if (!eof_ && Hidden()) {
    s = StepVisible(true);
    if (!s.ok()) return s;
  }
  bof_ = false;
  while (!eof_) {
    if (pred(*this)) {
      found_ = true;
      return Status::OK();
    }
    s = StepVisible(true);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status Table::Count(uint32_t* n, const Predicate& pred) {
  *n = 0;
  Status s = GoTop();
  while (s.ok() && !eof_) {
    if (!pred || pred(*this)) ++*n;
    s = StepVisible(true);
  }
  return s;
}

}  // namespace declarix::table
