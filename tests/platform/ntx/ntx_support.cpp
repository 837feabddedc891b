/*
 * Test helpers for the NTX index: a temporary directory made with mkdtemp and emptied when
 * destroyed, whole-file byte reads and writes, a reader of header and page fields taken straight
 * from a file's bytes, and key and tree-depth arithmetic. RawIndex keeps the whole file in
 * `bytes`. Its field accessors all go through U16 and U32, which use `at` and so throw
 * std::out_of_range past the end.
 */
#include "platform/ntx/ntx_support.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace declarix::table::ntxtest {

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp needs the name to end in the six X's, which it replaces. An unset or empty TMPDIR
  // falls back to /tmp.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/ntx_test_XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  // mkdtemp writes into its argument, so it gets a writable, NUL-terminated copy rather than the
  // string's own buffer.
  buf.push_back('\0');
  const char* made = ::mkdtemp(buf.data());
  EXPECT_NE(made, nullptr);
  path_ = made ? made : "/tmp";
}

ScratchDir::~ScratchDir() {
  // Only the entries listed by Names are unlinked, and rmdir fails while any subdirectory remains.
  for (const std::string& n : Names()) ::unlink(File(n).c_str());
  ::rmdir(path_.c_str());
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(path_.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint16_t RawIndex::U16(size_t off) const {
  // Little-endian: bytes 0x34 0x12 give 0x1234. The uint8_t cast keeps a byte above 0x7F from
  // sign-extending.
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(off)) |
                               static_cast<uint8_t>(bytes.at(off + 1)) << 8);
}

uint32_t RawIndex::U32(size_t off) const {
  // The low half comes first, so the bytes 01 00 02 00 read as 0x00020001.
  return static_cast<uint32_t>(U16(off)) | static_cast<uint32_t>(U16(off + 2)) << 16;
}

void RawIndex::Put16(size_t off, uint16_t v) {
  bytes.at(off) = static_cast<char>(v & 0xFF);
  bytes.at(off + 1) = static_cast<char>(v >> 8);
}

void RawIndex::Put32(size_t off, uint32_t v) {
  Put16(off, static_cast<uint16_t>(v & 0xFFFF));
  Put16(off + 2, static_cast<uint16_t>(v >> 16));
}

std::string RawIndex::expression() const {
  // The expression is stored from offset 22 in at most 256 bytes and ends at the first NUL, or at
  // the field's end if there is none.
  std::string e = bytes.substr(22, 256);
  return e.substr(0, e.find('\0'));
}

std::vector<IndexEntry> RawIndex::PageEntries(uint32_t page) const {
  std::vector<IndexEntry> out;
  for (int i = 0; i < count(page); ++i) out.push_back({key(page, i), recno(page, i)});
  return out;
}

std::vector<uint32_t> RawIndex::LeftmostPath() const {
  std::vector<uint32_t> path;
  // A zero child pointer marks a leaf. The cap of 64 pages stops the walk if a damaged file links
  // pages in a cycle.
  for (uint32_t p = root(); p != 0 && path.size() < 64; p = child(p, 0)) path.push_back(p);
  return path;
}

std::vector<uint32_t> RawIndex::RightmostPath() const {
  std::vector<uint32_t> path;
  // Slot count(p) is the pointer-only slot that follows the last key.
  for (uint32_t p = root(); p != 0 && path.size() < 64; p = child(p, count(p))) path.push_back(p);
  return path;
}

std::string RentaKey(int family, int declarant, const std::string& section) {
  char buf[16];
  // For family 5, declarant 1 and section "A", the key is "  51" plus "A " = "  51A ".
  std::snprintf(buf, sizeof buf, "%3d%1d", family, declarant);
  std::string s = section;
  s.resize(2, ' ');
  return buf + s;
}

int MinimalDepth(uint64_t n, int m) {
  int depth = 1;
  uint64_t capacity = static_cast<uint64_t>(m);  // keys a tree of `depth` levels holds
  while (capacity < n) {
    // A tree of d levels holds the root's m keys plus m+1 subtrees of d-1 levels. For m = 2 that
    // is 2, 8, 26, so n = 9 needs depth 3.
    capacity = capacity * static_cast<uint64_t>(m + 1) + static_cast<uint64_t>(m);
    ++depth;
  }
  return depth;
}

}  // namespace declarix::table::ntxtest
