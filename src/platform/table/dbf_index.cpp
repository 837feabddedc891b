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

void Table::CloseIndexes() {
  DropLookahead();
  Commit();
  indexes_.clear();
  order_ = 0;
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

Status Table::BuildIndex(const std::string& path, const std::string& expression) {
  DropLookahead();
  Status s = Commit();
  if (!s.ok()) return s;
  KeyExpr key;
  s = KeyExpr::Parse(expression, layout_, &key);
  if (!s.ok()) return s;
  std::vector<IndexEntry> entries;
  s = BuildEntries(key, &entries);
  if (!s.ok()) return s;
  NtxKeyDef keydef{key.text(), key.length(), key.decimals()};
  std::unique_ptr<NtxIndex> ix;
  s = NtxIndex::Build(path, keydef, std::move(entries), &ix);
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
    Status s;
    bool missing = !os::FileExists(keydef.path);
    if (!missing) {
      s = OpenIndex(keydef.path, keydef.expression);
      if (s.ok()) continue;
      if (s.IsNotFound()) {
        missing = true;
      } else if (!s.IsCorruption()) {
        return s;
      }
    }
    s = BuildIndex(keydef.path, keydef.expression);
    if (!s.ok()) return s;
    if (report) (missing ? report->built_missing : report->rebuilt_damaged).push_back(keydef.path);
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
    std::vector<IndexEntry> entries;
    s = BuildEntries(oi.key, &entries);
    if (!s.ok()) return s;
    // In place, so that other workstations with the file open see the new
    // tree.
    s = oi.index->Rebuild(std::move(entries));
    if (!s.ok()) return s;
  }
  return Status::OK();
}

}  // namespace declarix::table
