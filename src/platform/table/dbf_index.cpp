// Table indexes: opening, building, rebuilding and choosing the order.
#include <cctype>

#include "platform/os/file.h"
#include "platform/table/dbf.h"

namespace declarix::table {

namespace {

constexpr uint32_t kBuildChunkRecords = 4096;

// Expression text compared as the engines write it: case and blanks aside.
std::string Normalized(std::string_view expr) {
  std::string out;
  for (char c : expr)
    if (c != ' ' && c != '\t') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

NtxIndex* Table::Index(int order) {
  if (order < 1 || order > IndexCount()) return nullptr;
  return indexes_[static_cast<size_t>(order - 1)].index.get();
}

const KeyExpr* Table::IndexKey(int order) const {
  if (order < 1 || order > IndexCount()) return nullptr;
  return &indexes_[static_cast<size_t>(order - 1)].key;
}

Status Table::SetOrder(int order) {
  DropLookahead();
  if (order < 0 || order > IndexCount())
    return Status::InvalidArgument(path() + ": no order " + std::to_string(order));
  Status s = Commit();
  if (!s.ok()) return s;
  order_ = order;
  return Status::OK();
}

Status Table::CloseIndexes() {
  DropLookahead();
  const Status s = Commit();
  indexes_.clear();
  order_ = 0;
  return s;
}

Status Table::OpenIndex(const std::string& path, const std::string& expression) {
  DropLookahead();
  Status s = Commit();
  if (!s.ok()) return s;
  std::unique_ptr<NtxIndex> ix;
  s = NtxIndex::Open(path, &ix);
  if (!s.ok()) return s;
  KeyExpr key;
  if (expression.empty()) {
    s = KeyExpr::Parse(ix->keydef().expression, layout_, &key);
    if (!s.ok()) return Status::Corruption(path + ": key expression does not fit the table");
  } else {
    s = KeyExpr::Parse(expression, layout_, &key);
    if (!s.ok()) return s;
    if (Normalized(ix->keydef().expression) != Normalized(expression))
      return Status::Corruption(path + ": built for \"" + ix->keydef().expression + "\", not \"" +
                                expression + "\"");
  }
  if (ix->keydef().key_length != key.length() || ix->keydef().decimals != key.decimals())
    return Status::Corruption(path + ": key length disagrees with \"" + key.text() + "\"");
  indexes_.push_back(OpenIndexEntry{std::move(ix), std::move(key)});
  if (indexes_.size() == 1) {
    order_ = 1;
    return GoTop();
  }
  return Status::OK();
}

Status Table::BuildEntries(const KeyExpr& key, std::vector<IndexEntry>* entries) {
  Status s = RefreshCount();
  if (!s.ok()) return s;
  entries->clear();
  entries->reserve(count_);
  std::string chunk;
  for (uint32_t first = 1; first <= count_; first += kBuildChunkRecords) {
    uint32_t n = std::min(kBuildChunkRecords, count_ - first + 1);
    chunk.resize(static_cast<size_t>(n) * layout_.record_length);
    s = file_.ReadAt(RecordOffset(first), chunk.data(), chunk.size());
    if (!s.ok()) return s;
    for (uint32_t i = 0; i < n; ++i)
      entries->push_back(
          IndexEntry{key.Evaluate(chunk.data() + static_cast<size_t>(i) * layout_.record_length),
                     first + i});
  }
  return Status::OK();
}

Status Table::RepairIndexFile(const std::string& path, const KeyExpr& key, bool only_if_damaged,
                              std::unique_ptr<NtxIndex>* out, bool* rebuilt) {
  // A missing file is created empty (by exactly one workstation) and then
  // built in place like a damaged one, so that workstations starting
  // together all end up with the same file.
  Status s = os::CreateNewFile(path);
  if (!s.ok()) return s;
  NtxKeyDef keydef{key.text(), key.length(), key.decimals()};
  std::unique_ptr<NtxIndex> ix;
  s = NtxIndex::OpenForRepair(path, keydef, &ix);
  if (!s.ok()) return s;
  s = ix->Rebuild([this, &key](std::vector<IndexEntry>* entries) { return BuildEntries(key, entries); },
                  only_if_damaged, rebuilt);
  if (!s.ok()) return s;
  *out = std::move(ix);
  return Status::OK();
}

Status Table::RepairIndex(size_t i) {
  DropLookahead();
  OpenIndexEntry& oi = indexes_[i];
  bool rebuilt = false;
  Status s = oi.index->Rebuild(
      [this, &oi](std::vector<IndexEntry>* entries) { return BuildEntries(oi.key, entries); },
      /*only_if_damaged=*/true, &rebuilt);
  if (!s.ok()) return s;
  if (rebuilt) repairs_.push_back(oi.index->path());
  return Status::OK();
}

Status Table::RebuildIndex(int order) {
  if (order < 1 || order > IndexCount())
    return Status::InvalidArgument(path() + ": no order " + std::to_string(order));
  DropLookahead();
  Status s = Commit();
  if (!s.ok()) return s;
  OpenIndexEntry& oi = indexes_[static_cast<size_t>(order - 1)];
  s = oi.index->Rebuild(
      [this, &oi](std::vector<IndexEntry>* entries) { return BuildEntries(oi.key, entries); },
      /*only_if_damaged=*/false, nullptr);
  if (!s.ok()) return s;
  repairs_.push_back(oi.index->path());
  return Status::OK();
}

std::vector<std::string> Table::TakeIndexRepairs() {
  std::vector<std::string> out;
  out.swap(repairs_);
  return out;
}

Status Table::BuildIndex(const std::string& path, const std::string& expression) {
  DropLookahead();
  Status s = Commit();
  if (!s.ok()) return s;
  KeyExpr key;
  s = KeyExpr::Parse(expression, layout_, &key);
  if (!s.ok()) return s;
  // In place, never by rename: a workstation that has the file open keeps
  // writing into the file everybody reads.
  std::unique_ptr<NtxIndex> ix;
  s = RepairIndexFile(path, key, /*only_if_damaged=*/false, &ix, nullptr);
  if (!s.ok()) return s;
  for (OpenIndexEntry& oi : indexes_) {
    if (oi.index->path() == path) {
      oi.index = std::move(ix);
      oi.key = std::move(key);
      return Status::OK();
    }
  }
  indexes_.push_back(OpenIndexEntry{std::move(ix), std::move(key)});
  if (indexes_.size() == 1) {
    order_ = 1;
    return GoTop();
  }
  return Status::OK();
}

Status Table::OpenIndexes(const std::vector<IndexFile>& list, IndexReport* report) {
  for (const IndexFile& keydef : list) {
    bool missing = !os::FileExists(keydef.path);
    if (!missing) {
      Status s = OpenIndex(keydef.path, keydef.expression);
      if (s.ok()) continue;
      if (s.IsNotFound()) {
        missing = true;
      } else if (!s.IsCorruption()) {
        return s;
      }
    }
    // Missing or damaged: built in place, unless another workstation did it
    // meanwhile (then it is only opened).
    Status s = Commit();
    if (!s.ok()) return s;
    KeyExpr key;
    s = KeyExpr::Parse(keydef.expression, layout_, &key);
    if (!s.ok()) return s;
    std::unique_ptr<NtxIndex> ix;
    bool rebuilt = false;
    s = RepairIndexFile(keydef.path, key, /*only_if_damaged=*/true, &ix, &rebuilt);
    if (!s.ok()) return s;
    indexes_.push_back(OpenIndexEntry{std::move(ix), std::move(key)});
    if (report && rebuilt) (missing ? report->built_missing : report->rebuilt_damaged).push_back(keydef.path);
  }
  if (!indexes_.empty()) {
    order_ = 1;
    return GoTop();
  }
  return Status::OK();
}

Status Table::Reindex() {
  DropLookahead();
  Status s = Commit();
  if (!s.ok()) return s;
  for (OpenIndexEntry& oi : indexes_) {
    // In place, with the entries read under the index lock, so that other
    // workstations with the file open see the new tree.
    s = oi.index->Rebuild(
        [this, &oi](std::vector<IndexEntry>* entries) { return BuildEntries(oi.key, entries); },
        /*only_if_damaged=*/false, nullptr);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

}  // namespace declarix::table
