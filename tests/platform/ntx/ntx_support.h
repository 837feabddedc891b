// Helpers of the NTX index tests: a scratch directory, whole-file bytes, an
// independent reader of the page layout (read straight from the bytes, not
// through NtxIndex) and the program's key texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ntx/ntx.h"

namespace declarix::table::ntxtest {

// A fresh directory under the system temp dir, removed with its files.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The page layout, read from raw file bytes.
struct RawIndex {
  explicit RawIndex(std::string b) : bytes(std::move(b)) {}
  std::string bytes;

  uint16_t U16(size_t off) const;
  uint32_t U32(size_t off) const;
  void Put16(size_t off, uint16_t v);
  void Put32(size_t off, uint32_t v);

  uint16_t signature() const { return U16(0); }
  uint16_t version() const { return U16(2); }
  uint32_t root() const { return U32(4); }
  uint32_t free_list() const { return U32(8); }
  uint16_t item_size() const { return U16(12); }
  uint16_t key_length() const { return U16(14); }
  uint16_t decimals() const { return U16(16); }
  uint16_t max_keys() const { return U16(18); }
  uint16_t half_page() const { return U16(20); }
  std::string expression() const;

  // Key page at `page`: N, slot i's item offset (absolute in the file).
  uint16_t count(uint32_t page) const { return U16(page); }
  size_t slot_pos(uint32_t page, int i) const { return page + 2 + 2 * static_cast<size_t>(i); }
  size_t item(uint32_t page, int i) const { return page + U16(slot_pos(page, i)); }
  uint32_t child(uint32_t page, int i) const { return U32(item(page, i)); }
  uint32_t recno(uint32_t page, int i) const { return U32(item(page, i) + 4); }
  std::string key(uint32_t page, int i) const { return bytes.substr(item(page, i) + 8, key_length()); }
  // Entries of one page (keys 0..N-1).
  std::vector<IndexEntry> PageEntries(uint32_t page) const;
  // Offsets of the pages along the leftmost path, root first.
  std::vector<uint32_t> LeftmostPath() const;
  // ... and along the rightmost path (the pointer-only slots).
  std::vector<uint32_t> RightmostPath() const;
};

// "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO" of an item record.
std::string RentaKey(int family, int declarant, const std::string& section);

// Number of levels a compact B-tree with m keys per page needs for n keys.
int MinimalDepth(uint64_t n, int m);

}  // namespace declarix::table::ntxtest
