// NTX index files: page layout, page cache, B-tree operations, bulk build.
//
// All integers are little-endian. The file is a sequence of 1024-byte pages;
// every page pointer (root, child, free list) is the byte offset of a page
// from the start of the file, so a multiple of 1024 and never 0 (the header).
//
// Header page (page 0)
//   Offset  Size  Meaning
//   0       2     signature: 6 normal index (written); 3 older format (read);
//                 7 (FOR condition) and 0x0E (temporary index) are refused
//   2       2     version counter, + 1 (mod 65536) by every change
//   4       4     offset of the root page
//   8       4     head of the free-page list. This engine never releases a
//                 page (pages emptied by merges stay unreachable until the
//                 next rebuild) and never allocates from the list: it writes
//                 0 and keeps whatever value it finds
//   12      2     item size = k + 8
//   14      2     key length k, 1..250
//   16      2     decimals of a numeric key, else 0
//   18      2     m, the most keys a page holds
//   20      2     m / 2, the fewest keys of a page other than the root
//   22      256   key expression text, NUL-terminated and NUL-padded
//   278     1     unique flag: 0 (1 is refused)
//   279     1     update mark: 0 normally; 1 while this engine writes the
//                 pages of a change (set before the first page is written,
//                 cleared by the header write that ends the change). A file
//                 found with the mark set was left by a writer that died or
//                 failed half-way: it is damaged and must be rebuilt
//   280     1     descending flag: 0 (1 is refused)
//   281     1     unused
//   282     256   FOR condition text: empty
//   538     12    tag name: empty
//   550     474   zero
//
// Key page
//   Offset       Size          Meaning
//   0            2             N, keys in this page (0..m)
//   2            2 (m + 1)     slot table: slot i holds the offset, inside
//                              this page, of item i
//   2 (m + 2)    (m + 1)(k+8)  item storage (a fresh page has slot i at
//                              2 (m + 2) + i (k + 8))
//
// Item (k + 8 bytes, at the offset a slot names)
//   0            4             child page: the keys that sort before this
//                              item's key (0 in a leaf)
//   4            4             record number
//   8            k             key
//
// Slots 0..N-1 are the page's keys in index order; slot N is pointer-only:
// its child holds the keys after key N-1, its record number is 0 and its key
// bytes mean nothing. In-order walk: child 0, key 0, child 1, ..., key N-1,
// child N. Keys are added and removed by shifting the slot table (the free
// item position of slot N+1 moves into place), item bytes never move; so
// item storage order means nothing.
//
// The tree is a classic B-tree: every entry occurs once, interior entries
// are real entries, all leaves are at the same depth; keys compare as
// unsigned bytes over k bytes; equal keys keep insertion order.
//
// m = floor((1024 - 2) / (k + 10)) - 1, made even when it is odd and > 2:
// the most items whose slot and item fit beside N, less the pointer-only
// slot. k 2 -> 84, 3 -> 76, 6 -> 62, 36 -> 20, 250 -> 2.
//
// Sharing. Every operation takes the index lock (byte 1,000,000,000 of the
// file, length 1; shared to read, exclusive to change; waiting), re-reads
// header bytes 0-11 and drops every cached page when the version, root or
// free-list head differ from what it saw last. A change writes the changed
// pages, then header bytes 0-11 with the version + 1, then releases the lock.
//
// Crash safety. A change sets the update mark (byte 279) before it writes
// any page and clears it in the same write as the new version. Its pages go
// in an order that never hides an entry that was there before: new pages
// first (nothing points to them yet), then pages that gain entries, then
// pages that lose entries; a crash between them leaves at worst an entry
// twice, which a walk reports as damage. The mark makes any such tree, and
// one whose writer failed on a full disk, read as damaged until it is rebuilt.
// A table that changes a record and its keys sets the mark on every index
// before it writes the record (BeginUpdate), so an index never silently
// disagrees with its table after a crash either.
#include "platform/ntx/ntx.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace declarix::table {

namespace {

// ---- File layout ----------------------------------------------------------

constexpr uint32_t kPageSize = 1024;

// Header page.
constexpr size_t kHdrSignature = 0;
constexpr size_t kHdrVersion = 2;
constexpr size_t kHdrRoot = 4;
constexpr size_t kHdrFreeList = 8;
constexpr size_t kHdrItemSize = 12;
constexpr size_t kHdrKeyLength = 14;
constexpr size_t kHdrDecimals = 16;
constexpr size_t kHdrMaxKeys = 18;
constexpr size_t kHdrHalfPage = 20;
constexpr size_t kHdrExpression = 22;
constexpr size_t kExpressionSize = 256;
constexpr size_t kHdrUnique = 278;
constexpr size_t kHdrUpdateMark = 279;
constexpr size_t kHdrDescending = 280;
// Bytes 0-279 (through the update mark) are read under the lock by every
// operation; a change ends by writing them at once.
constexpr size_t kHeadSize = kHdrUpdateMark + 1;
constexpr uint8_t kUpdateMarkSet = 1;
// Bytes 0-11 (signature, version, root, free list) are the live part that
// every operation re-reads under the lock and every change rewrites.
constexpr size_t kLiveHeaderSize = 12;

constexpr uint16_t kSignatureNormal = 6;
constexpr uint16_t kSignatureOld = 3;
constexpr uint16_t kSignatureFor = 7;
constexpr uint16_t kSignatureTemporary = 0x0E;

// Key page.
constexpr size_t kPageCount = 0;
constexpr size_t kCountSize = 2;
constexpr size_t kPageSlots = 2;
constexpr size_t kSlotSize = 2;

// Item.
constexpr size_t kItemChild = 0;
constexpr size_t kItemRecno = 4;
constexpr size_t kItemKey = 8;
constexpr int kItemOverhead = 8;

constexpr int kMaxKeyLength = 250;
constexpr int kMinMaxKeys = 2;  // a split of m + 1 keys needs m >= 2

// The index lock byte; the file must stay below it.
constexpr uint64_t kIndexLockByte = 1'000'000'000;

// Deeper trees cannot occur (m >= 2 and 1 GB files give at most ~20 levels);
// the bound stops a loop of child pointers in a damaged file.
constexpr int kMaxDepth = 32;

// Pages kept in memory between operations, per index (4 MB).
constexpr size_t kCachePages = 4096;

// Bulk build writes this many pages per write call.
constexpr size_t kBuildBatchPages = 256;

// Character keys are padded with blanks.
constexpr char kKeyPad = ' ';

// ---- Little-endian access -------------------------------------------------

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// ---- Page geometry --------------------------------------------------------

int ComputeMaxKeys(int key_length) {
  // m + 1 items, each with its slot, beside the key count.
  int fit = static_cast<int>((kPageSize - kCountSize) /
                             (static_cast<size_t>(key_length) + kItemOverhead + kSlotSize));
  int m = fit - 1;
  if (m > kMinMaxKeys && m % 2 == 1) --m;
  return m;
}

// Size of a page's fixed parts for key length k and m keys.
size_t PageBytesNeeded(int k, int m) {
  return kCountSize + kSlotSize * static_cast<size_t>(m + 1) +
         static_cast<size_t>(m + 1) * static_cast<size_t>(k + kItemOverhead);
}

struct Layout {
  int key_length = 0;  // k
  int item_size = 0;   // k + 8
  int max_keys = 0;    // m
  int half = 0;        // m / 2
  size_t ItemBase() const { return kPageSlots + kSlotSize * static_cast<size_t>(max_keys + 1); }
  size_t FreshItemOffset(int i) const { return ItemBase() + static_cast<size_t>(item_size) * i; }
};

Layout MakeLayout(int key_length, int max_keys) {
  Layout l;
  l.key_length = key_length;
  l.item_size = key_length + kItemOverhead;
  l.max_keys = max_keys;
  l.half = max_keys / 2;
  return l;
}

// ---- Pages ----------------------------------------------------------------

struct Page {
  uint32_t offset = 0;
  bool dirty = false;
  // All m + 1 slots name distinct item positions, so the free slot N+1 can
  // be taken for an insert. Pages of other writers may not; they are
  // rewritten in the fresh layout before they are changed.
  bool slots_ok = false;
  // Written order of a change: a page new in this change, or its key count
  // as it is in the file.
  bool fresh = false;
  int file_count = 0;
  Page* newer = nullptr;  // cache recency list
  Page* older = nullptr;
  uint8_t bytes[kPageSize];
};

int KeyCount(const Page& p) { return Get16(p.bytes + kPageCount); }
void SetKeyCount(Page& p, int n) { Put16(p.bytes + kPageCount, static_cast<uint32_t>(n)); }
uint8_t* SlotPtr(Page& p, int i) { return p.bytes + kPageSlots + kSlotSize * i; }
uint16_t SlotOffset(const Page& p, int i) { return Get16(p.bytes + kPageSlots + kSlotSize * i); }
const uint8_t* ItemAt(const Page& p, int i) { return p.bytes + SlotOffset(p, i); }
uint8_t* ItemAt(Page& p, int i) { return p.bytes + SlotOffset(p, i); }
uint32_t ChildAt(const Page& p, int i) { return Get32(ItemAt(p, i) + kItemChild); }
uint32_t RecnoAt(const Page& p, int i) { return Get32(ItemAt(p, i) + kItemRecno); }
const uint8_t* KeyAt(const Page& p, int i) { return ItemAt(p, i) + kItemKey; }
bool IsLeaf(const Page& p) { return ChildAt(p, 0) == 0; }
void SetChild(Page& p, int i, uint32_t child) { Put32(ItemAt(p, i) + kItemChild, child); }

void SetEntry(const Layout& l, Page& p, int i, uint32_t recno, const uint8_t* key) {
  uint8_t* item = ItemAt(p, i);
  Put32(item + kItemRecno, recno);
  std::memmove(item + kItemKey, key, static_cast<size_t>(l.key_length));
}

// An empty page in the fresh layout.
void InitPage(const Layout& l, Page& p) {
  std::memset(p.bytes, 0, sizeof p.bytes);
  for (int i = 0; i <= l.max_keys; ++i) Put16(SlotPtr(p, i), static_cast<uint32_t>(l.FreshItemOffset(i)));
  p.slots_ok = true;
}

// Writes item i (child, record number, key) of a page in the fresh layout.
void WriteFreshItem(const Layout& l, Page& p, int i, uint32_t child, uint32_t recno,
                    const uint8_t* key) {
  uint8_t* item = p.bytes + l.FreshItemOffset(i);
  Put32(item + kItemChild, child);
  Put32(item + kItemRecno, recno);
  if (key != nullptr) std::memcpy(item + kItemKey, key, static_cast<size_t>(l.key_length));
}

// Inserts an item at position i, shifting the slot table. Needs N < m and
// slots_ok.
void InsertItem(const Layout& l, Page& p, int i, uint32_t child, uint32_t recno,
                const uint8_t* key) {
  int n = KeyCount(p);
  uint16_t free_offset = SlotOffset(p, n + 1);
  std::memmove(SlotPtr(p, i + 1), SlotPtr(p, i), kSlotSize * static_cast<size_t>(n + 1 - i));
  Put16(SlotPtr(p, i), free_offset);
  uint8_t* item = p.bytes + free_offset;
  Put32(item + kItemChild, child);
  Put32(item + kItemRecno, recno);
  std::memmove(item + kItemKey, key, static_cast<size_t>(l.key_length));
  SetKeyCount(p, n + 1);
}

// Removes item i (its child pointer goes with it), shifting the slot table;
// the freed item position becomes slot N. Needs i < N and slots_ok.
void RemoveItem(Page& p, int i) {
  int n = KeyCount(p);
  uint16_t freed = SlotOffset(p, i);
  std::memmove(SlotPtr(p, i), SlotPtr(p, i + 1), kSlotSize * static_cast<size_t>(n - i));
  Put16(SlotPtr(p, n), freed);
  SetKeyCount(p, n - 1);
}

// A page decoded into a run of entries, for splits and merges.
struct Item {
  uint32_t child = 0;
  uint32_t recno = 0;
  std::string key;
};
struct Run {
  std::vector<Item> items;
  uint32_t last = 0;  // child of the pointer-only slot
};

void Decode(const Layout& l, const Page& p, Run* run) {
  int n = KeyCount(p);
  run->items.clear();
  run->items.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    run->items.push_back(Item{ChildAt(p, i), RecnoAt(p, i),
                              std::string(reinterpret_cast<const char*>(KeyAt(p, i)),
                                           static_cast<size_t>(l.key_length))});
  }
  run->last = ChildAt(p, n);
}

// Rewrites a page in the fresh layout holding items [from, to) of a run and
// `last` as its pointer-only child.
void Encode(const Layout& l, const std::vector<Item>& items, size_t from, size_t to,
            uint32_t last, Page& p) {
  InitPage(l, p);
  int n = 0;
  for (size_t i = from; i < to; ++i, ++n) {
    WriteFreshItem(l, p, n, items[i].child, items[i].recno,
                   reinterpret_cast<const uint8_t*>(items[i].key.data()));
  }
  WriteFreshItem(l, p, n, last, 0, nullptr);
  SetKeyCount(p, n);
}

// True when the m + 1 slots name m + 1 distinct item positions.
bool SlotsArePermutation(const Layout& l, const Page& p) {
  std::array<bool, kPageSize> seen{};
  for (int i = 0; i <= l.max_keys; ++i) {
    size_t off = SlotOffset(p, i);
    if (off < l.ItemBase() || (off - l.ItemBase()) % static_cast<size_t>(l.item_size) != 0 ||
        off + static_cast<size_t>(l.item_size) > kPageSize || seen[off]) {
      return false;
    }
    seen[off] = true;
  }
  return true;
}

std::string PadKey(std::string_view key, int key_length) {
  std::string k(key.substr(0, static_cast<size_t>(key_length)));
  k.resize(static_cast<size_t>(key_length), kKeyPad);
  return k;
}

int CompareKeys(const uint8_t* a, const uint8_t* b, size_t n) { return std::memcmp(a, b, n); }

std::string Hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

Status CheckKeyDef(const std::string& path, const NtxKeyDef& keydef) {
  int k = keydef.key_length;
  if (k < 1 || k > kMaxKeyLength) {
    return Status::InvalidArgument(path + ": key length " + std::to_string(k) + " outside 1.." +
                                   std::to_string(kMaxKeyLength));
  }
  if (keydef.decimals < 0 || keydef.decimals >= k) {
    return Status::InvalidArgument(path + ": bad decimals " + std::to_string(keydef.decimals));
  }
  if (keydef.expression.size() >= kExpressionSize || keydef.expression.find('\0') != std::string::npos) {
    return Status::InvalidArgument(path + ": key expression too long");
  }
  return Status::OK();
}

// Parses and checks a header page; fills the key definition and the page geometry.
Status ParseHeaderPage(const uint8_t* page, size_t size, NtxKeyDef* keydef, Layout* layout) {
  if (size < kPageSize) return Status::Corruption("index header shorter than one page");
  uint16_t sig = Get16(page + kHdrSignature);
  if (sig == kSignatureFor) {
    return Status::Corruption("index with a FOR condition (signature 7) is not supported");
  }
  if (sig == kSignatureTemporary) {
    return Status::Corruption("temporary index (signature 0x0E) is not supported");
  }
  if (sig != kSignatureNormal && sig != kSignatureOld) {
    return Status::Corruption("not an index file (signature " + std::to_string(sig) + ")");
  }
  int k = Get16(page + kHdrKeyLength);
  int item = Get16(page + kHdrItemSize);
  int decimals = Get16(page + kHdrDecimals);
  int m = Get16(page + kHdrMaxKeys);
  if (k < 1 || k > kMaxKeyLength) {
    return Status::Corruption("bad key length " + std::to_string(k));
  }
  if (item != k + kItemOverhead) {
    return Status::Corruption("item size " + std::to_string(item) + " does not match key length " +
                              std::to_string(k));
  }
  if (decimals >= k) return Status::Corruption("bad decimals " + std::to_string(decimals));
  if (m < kMinMaxKeys || PageBytesNeeded(k, m) > kPageSize) {
    return Status::Corruption("keys per page " + std::to_string(m) + " do not fit a page for key length " +
                              std::to_string(k));
  }
  if (page[kHdrUnique] != 0) return Status::Corruption("unique index is not supported");
  if (page[kHdrDescending] != 0) return Status::Corruption("descending index is not supported");
  const char* expr = reinterpret_cast<const char*>(page + kHdrExpression);
  keydef->expression.assign(expr, strnlen(expr, kExpressionSize));
  keydef->key_length = k;
  keydef->decimals = decimals;
  *layout = MakeLayout(k, m);
  return Status::OK();
}

}  // namespace

// ---- The open index ---------------------------------------------------------

struct NtxIndex::Impl {
  os::File file;
  bool read_only = false;  // the file could only be opened for reading
  std::string path;
  NtxKeyDef keydef;
  Layout layout;

  // Live header as last read under the lock.
  bool header_known = false;
  uint16_t signature = kSignatureNormal;
  uint16_t version = 0;
  uint32_t root = 0;
  uint32_t free_head = 0;
  int height = 0;          // levels; leaves are at depth height - 1
  uint64_t file_size = 0;  // pointers must name pages below it
  uint64_t file_end = 0;   // where the next new page goes (write operations)

  // Page cache, most recently used first. Pages are never evicted during an
  // operation, so Page pointers stay valid until it ends.
  std::unordered_map<uint32_t, std::unique_ptr<Page>> cache;
  Page* newest = nullptr;
  Page* oldest = nullptr;

  // Changes of the running write operation.
  std::vector<Page*> dirty;
  bool changed = false;

  // Header bytes 0-279 as last read; a change ends by writing them with the
  // new version, root and a clear update mark.
  std::array<uint8_t, kHeadSize> head{};
  // BeginUpdate holds the exclusive lock, with the update mark written,
  // until EndUpdate; Insert and Remove then change pages in memory only.
  bool held = false;

  bool SoundUnderLock();

  // A position in the tree: the pages from the root down; in every step but
  // the last, `index` is the child taken; in the last, the entry.
  struct Step {
    Page* page = nullptr;
    int index = 0;
  };
  struct Cursor {
    std::array<Step, kMaxDepth> steps;
    int depth = 0;  // 0: past the end (no entry)
    bool at_end() const { return depth == 0; }
    const Step& last() const { return steps[static_cast<size_t>(depth) - 1]; }
    Step& last() { return steps[static_cast<size_t>(depth) - 1]; }
    void Push(Page* p, int i) { steps[static_cast<size_t>(depth++)] = Step{p, i}; }
  };

  Status Corrupt(const std::string& what) const { return Status::Corruption(path + ": " + what); }
  Status CorruptPage(uint32_t off, const std::string& what) const {
    return Corrupt("index page at " + Hex(off) + ": " + what);
  }

  // ---- cache ----

  void Unlink(Page* p) {
    (p->newer ? p->newer->older : newest) = p->older;
    (p->older ? p->older->newer : oldest) = p->newer;
    p->newer = p->older = nullptr;
  }
  void PushNewest(Page* p) {
    p->older = newest;
    p->newer = nullptr;
    if (newest) newest->newer = p;
    newest = p;
    if (!oldest) oldest = p;
  }
  void Touch(Page* p) {
    if (p == newest) return;
    Unlink(p);
    PushNewest(p);
  }
  Page* AddToCache(std::unique_ptr<Page> page) {
    Page* p = page.get();
    std::unique_ptr<Page>& slot = cache[p->offset];
    if (slot) Unlink(slot.get());
    slot = std::move(page);
    PushNewest(p);
    return p;
  }
  void DropCache() {
    cache.clear();
    newest = oldest = nullptr;
    dirty.clear();
    header_known = false;
  }
  void TrimCache() {
    while (cache.size() > kCachePages && oldest != nullptr) {
      Page* p = oldest;
      Unlink(p);
      cache.erase(p->offset);
    }
  }

  // Runs one operation under the index lock: shared to read, exclusive to
  // write. A write operation ends with Flush (pages, then the header).
  class Guard {
   public:
    Guard(Impl* ix, bool write) : ix_(ix) { status_ = ix_->Acquire(write); }
    ~Guard() {
      if (status_.ok()) ix_->Release();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    const Status& status() const { return status_; }

   private:
    Impl* ix_;
    Status status_;
  };

  // ---- locking and the live header ----

  Status Acquire(bool write) {
    if (held) return Status::OK();
    if (write && read_only) return Status::IOError(path + ": index file is read-only");
    Status s = file.Lock(kIndexLockByte, 1,
                         write ? os::File::LockKind::kExclusive : os::File::LockKind::kShared);
    if (!s.ok()) return s;
    s = Refresh();
    if (!s.ok()) Release();
    return s;
  }

  void Release() {
    if (held) return;
    // A write operation that failed half-way leaves changed pages in the
    // cache that the file does not have: forget them.
    if (changed) DropCache();
    changed = false;
    dirty.clear();
    IgnoreInCleanup(file.Unlock(kIndexLockByte, 1));
    TrimCache();
  }

  Status Refresh() {
    uint8_t live[kHeadSize];
    Status s = file.ReadAt(0, live, sizeof live);
    if (s.IsCorruption()) return Corrupt("index header truncated");
    if (!s.ok()) return s;
    if (live[kHdrUpdateMark] != 0) {
      return Corrupt("a change of the index was interrupted (the program stopped or the disk was full)");
    }
    std::memcpy(head.data(), live, kHeadSize);
    uint16_t sig = Get16(live + kHdrSignature);
    if (sig != kSignatureNormal && sig != kSignatureOld) {
      return Corrupt("index header signature changed to " + std::to_string(sig));
    }
    uint16_t ver = Get16(live + kHdrVersion);
    uint32_t rt = Get32(live + kHdrRoot);
    uint32_t fr = Get32(live + kHdrFreeList);
    // Unchanged live header: no writer since our last operation, so the
    // cached pages and the file size still hold (a writer that appends a
    // page always bumps the version).
    if (header_known && ver == version && rt == root && fr == free_head) return Status::OK();
    DropCache();
    s = file.Size(&file_size);
    if (!s.ok()) return s;
    // New pages go after the last whole page.
    file_end = (file_size + kPageSize - 1) / kPageSize * kPageSize;
    signature = sig;
    version = ver;
    root = rt;
    free_head = fr;
    s = ComputeHeight();
    if (!s.ok()) return s;
    header_known = true;
    return Status::OK();
  }

  // Depth of the tree along its leftmost path.
  Status ComputeHeight() {
    uint32_t off = root;
    for (int depth = 0;; ++depth) {
      if (depth >= kMaxDepth) return Corrupt("index tree deeper than " + std::to_string(kMaxDepth) +
                                             " levels (loop in child pointers)");
      Page* p = nullptr;
      Status s = Load(off, &p);
      if (!s.ok()) return s;
      if (KeyCount(*p) == 0 && (depth > 0 || !IsLeaf(*p))) {
        return CorruptPage(off, "no keys in a page below the root or in an interior root");
      }
      if (IsLeaf(*p)) {
        height = depth + 1;
        return Status::OK();
      }
      off = ChildAt(*p, 0);
    }
  }

  // ---- reading pages ----

  Status CheckPointer(uint32_t off) const {
    if (off % kPageSize != 0) return Corrupt("page pointer " + Hex(off) + " not on a page boundary");
    if (off < kPageSize || static_cast<uint64_t>(off) + kPageSize > file_size) {
      return Corrupt("page pointer " + Hex(off) + " outside the file");
    }
    return Status::OK();
  }

  Status ValidatePage(Page& p) const {
    const Layout& l = layout;
    int n = KeyCount(p);
    if (n > l.max_keys) {
      return CorruptPage(p.offset, std::to_string(n) + " keys, more than " + std::to_string(l.max_keys));
    }
    for (int i = 0; i <= n; ++i) {
      size_t off = SlotOffset(p, i);
      if (off < l.ItemBase() || off + static_cast<size_t>(l.item_size) > kPageSize) {
        return CorruptPage(p.offset, "slot " + std::to_string(i) + " points outside the page");
      }
    }
    // Keys out of order inside a page: damage (a search would go astray).
    for (int i = 1; i < n; ++i) {
      if (CompareKeys(KeyAt(p, i - 1), KeyAt(p, i), static_cast<size_t>(l.key_length)) > 0) {
        return CorruptPage(p.offset, "keys out of order");
      }
    }
    bool leaf = IsLeaf(p);
    for (int i = 0; i <= n; ++i) {
      uint32_t child = ChildAt(p, i);
      if ((child == 0) != leaf) return CorruptPage(p.offset, "mixes leaf and interior items");
      if (child != 0) {
        Status s = CheckPointer(child);
        if (!s.ok()) return s;
      }
    }
    p.slots_ok = SlotsArePermutation(l, p);
    return Status::OK();
  }

  // A page by offset, from the cache or read and validated.
  Status Load(uint32_t off, Page** out) {
    auto it = cache.find(off);
    if (it != cache.end()) {
      Touch(it->second.get());
      *out = it->second.get();
      return Status::OK();
    }
    Status s = CheckPointer(off);
    if (!s.ok()) return s;
    auto page = std::make_unique<Page>();
    page->offset = off;
    s = file.ReadAt(off, page->bytes, kPageSize);
    if (s.IsCorruption()) return CorruptPage(off, "truncated");
    if (!s.ok()) return s;
    s = ValidatePage(*page);
    if (!s.ok()) return s;
    page->file_count = KeyCount(*page);
    *out = AddToCache(std::move(page));
    return Status::OK();
  }

  // A page at a depth of the tree: a leaf exactly at the leaf depth, keys in
  // every page but an empty root leaf. This bounds every descent by the
  // height, so a loop of child pointers cannot hang a reader.
  Status Fetch(uint32_t off, int depth, Page** out) {
    if (depth >= height) return CorruptPage(off, "below the leaf level (loop in child pointers)");
    Status s = Load(off, out);
    if (!s.ok()) return s;
    const Page& p = **out;
    if (IsLeaf(p) && depth != height - 1) return CorruptPage(off, "leaf above the leaf depth");
    if (!IsLeaf(p) && depth == height - 1) {
      return CorruptPage(off, "interior page at the leaf depth (loop of child pointers?)");
    }
    if (KeyCount(p) == 0 && (depth > 0 || !IsLeaf(p))) {
      return CorruptPage(off, "no keys in a page below the root or in an interior root");
    }
    return Status::OK();
  }

  // Upper bound on the entries a sane file of this size can hold; walking
  // more means the tree shares pages (damage), so the walk stops.
  uint64_t MaxEntries() const {
    return (file_size / kPageSize + 1) * static_cast<uint64_t>(layout.max_keys + 1);
  }

  // ---- writing pages ----

  void MarkDirty(Page* p) {
    changed = true;
    if (!p->dirty) {
      p->dirty = true;
      dirty.push_back(p);
    }
  }

  // A page that may be changed by slot shifting.
  void MakeShiftable(Page* p) {
    if (p->slots_ok) return;
    Run run;
    Decode(layout, *p, &run);
    Encode(layout, run.items, 0, run.items.size(), run.last, *p);
  }

  // A new empty page at the end of the file. Freed pages are never reused.
  Status NewPage(Page** out) {
    if (file_end + kPageSize > kIndexLockByte) return Status::IOError(path + ": index file too large");
    auto page = std::make_unique<Page>();
    page->offset = static_cast<uint32_t>(file_end);
    page->fresh = true;
    file_end += kPageSize;
    InitPage(layout, *page);
    *out = AddToCache(std::move(page));
    MarkDirty(*out);
    return Status::OK();
  }

  void SetRoot(uint32_t off) {
    root = off;
    changed = true;
  }

  // The update mark, written before the first page of a change.
  Status WriteMark() {
    const uint8_t mark = kUpdateMarkSet;
    return file.WriteAt(kHdrUpdateMark, &mark, 1);
  }

  // The changed pages in the order that never hides an entry: new pages,
  // then pages that kept or gained keys, then pages that lost keys.
  Status WritePages() {
    auto rank = [](const Page* p) { return p->fresh ? 0 : KeyCount(*p) >= p->file_count ? 1 : 2; };
    std::sort(dirty.begin(), dirty.end(), [&rank](const Page* a, const Page* b) {
      int ra = rank(a), rb = rank(b);
      return ra != rb ? ra < rb : a->offset < b->offset;
    });
    for (Page* p : dirty) {
      Status s = file.WriteAt(p->offset, p->bytes, kPageSize);
      if (!s.ok()) return s;  // Release drops the cache; the mark stays set
    }
    return Status::OK();
  }

  // Header bytes 0-279 with the version + 1, the root and a clear mark: the
  // one write that ends a change.
  Status WriteHead() {
    uint8_t live[kHeadSize];
    std::memcpy(live, head.data(), kHeadSize);
    uint16_t next_version = static_cast<uint16_t>(version + 1);
    Put16(live + kHdrSignature, signature);
    Put16(live + kHdrVersion, next_version);
    Put32(live + kHdrRoot, root);
    Put32(live + kHdrFreeList, free_head);
    live[kHdrUpdateMark] = 0;
    Status s = file.WriteAt(0, live, sizeof live);
    if (!s.ok()) return s;
    for (Page* p : dirty) {
      p->dirty = false;
      p->fresh = false;
      p->file_count = KeyCount(*p);
    }
    dirty.clear();
    changed = false;
    version = next_version;
    std::memcpy(head.data(), live, kHeadSize);
    file_size = std::max(file_size, file_end);
    return Status::OK();
  }

  // Ends a write operation: the mark, the pages, then the header.
  Status Flush() {
    if (!changed) return Status::OK();
    Status s = WriteMark();
    if (s.ok()) s = WritePages();
    if (s.ok()) s = WriteHead();
    return s;
  }

  // ---- searching ----

  // Index of the first entry of page p whose key, over len bytes, is >= key
  // (upper == false) or > key (upper == true); N when there is none.
  int SearchPage(const Page& p, const uint8_t* key, size_t len, bool upper) const {
    int lo = 0;
    int hi = KeyCount(p);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = CompareKeys(KeyAt(p, mid), key, len);
      if (upper ? c <= 0 : c < 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }

  // Descends to a leaf, in each page through the child before the first key
  // >= key (or > key when upper), recording the path.
  Status Descend(const uint8_t* key, size_t len, bool upper, Cursor* c) {
    c->depth = 0;
    Page* p = nullptr;
    Status s = Fetch(root, 0, &p);
    for (int depth = 0; s.ok(); ++depth) {
      int i = SearchPage(*p, key, len, upper);
      c->Push(p, i);
      if (IsLeaf(*p)) break;
      s = Fetch(ChildAt(*p, i), depth + 1, &p);
    }
    return s;
  }

  // From a leaf position that may be past its page's last entry, climbs to
  // the first ancestor entry at or after it; end when there is none.
  void SettleForward(Cursor* c) const {
    while (!c->at_end() && c->last().index >= KeyCount(*c->last().page)) --c->depth;
  }

  // First entry whose first len key bytes are >= key.
  Status LowerBound(const uint8_t* key, size_t len, Cursor* c) {
    Status s = Descend(key, len, false, c);
    if (s.ok()) SettleForward(c);
    return s;
  }

  // Leftmost entry of the subtree whose root page is `off` at `depth`.
  Status DescendLeftmost(uint32_t off, int depth, Cursor* c) {
    for (;; ++depth) {
      Page* p = nullptr;
      Status s = Fetch(off, depth, &p);
      if (!s.ok()) return s;
      c->Push(p, 0);
      if (IsLeaf(*p)) return Status::OK();
      off = ChildAt(*p, 0);
    }
  }

  // Rightmost entry of the subtree.
  Status DescendRightmost(uint32_t off, int depth, Cursor* c) {
    for (;; ++depth) {
      Page* p = nullptr;
      Status s = Fetch(off, depth, &p);
      if (!s.ok()) return s;
      int n = KeyCount(*p);
      if (IsLeaf(*p)) {
        c->Push(p, n - 1);
        return Status::OK();
      }
      c->Push(p, n);
      off = ChildAt(*p, n);
    }
  }

  Status First(Cursor* c) {
    c->depth = 0;
    Status s = DescendLeftmost(root, 0, c);
    if (s.ok()) SettleForward(c);  // empty index
    return s;
  }

  Status Last(Cursor* c) {
    c->depth = 0;
    Status s = DescendRightmost(root, 0, c);
    if (s.ok() && c->last().index < 0) c->depth = 0;  // empty index
    return s;
  }

  // Moves to the next entry in index order (end after the last).
  Status Advance(Cursor* c) {
    Step& s = c->last();
    if (!IsLeaf(*s.page)) {
      ++s.index;
      return DescendLeftmost(ChildAt(*s.page, s.index), c->depth, c);
    }
    ++s.index;
    SettleForward(c);
    return Status::OK();
  }

  // Moves to the previous entry (end before the first).
  Status Retreat(Cursor* c) {
    Step& s = c->last();
    if (!IsLeaf(*s.page)) return DescendRightmost(ChildAt(*s.page, s.index), c->depth, c);
    while (!c->at_end()) {
      Step& t = c->last();
      if (t.index > 0) {
        --t.index;
        return Status::OK();
      }
      --c->depth;
    }
    return Status::OK();
  }

  bool KeyEquals(const Cursor& c, const std::string& key) const {
    return CompareKeys(KeyAt(*c.last().page, c.last().index),
                       reinterpret_cast<const uint8_t*>(key.data()), key.size()) == 0;
  }
  uint32_t RecnoOf(const Cursor& c) const { return RecnoAt(*c.last().page, c.last().index); }

  void EntryOf(const Cursor& c, std::optional<IndexEntry>* out) const {
    if (c.at_end()) {
      out->reset();
      return;
    }
    const Page& p = *c.last().page;
    int i = c.last().index;
    *out = IndexEntry{std::string(reinterpret_cast<const char*>(KeyAt(p, i)),
                                  static_cast<size_t>(layout.key_length)),
                      RecnoAt(p, i)};
  }

  // Finds the entry (key, recno). `c` ends on it (found) or on the first
  // entry after all entries with this key. `by_recno`, when given, receives
  // the first (forward) or last (!forward) entry with this key whose record
  // number is above (forward) / below (!forward) recno.
  Status FindEntry(const std::string& key, uint32_t recno, bool forward, Cursor* c, bool* found,
                   Cursor* by_recno, bool* have_by_recno) {
    *found = false;
    if (have_by_recno) *have_by_recno = false;
    Status s = LowerBound(reinterpret_cast<const uint8_t*>(key.data()), key.size(), c);
    uint64_t budget = MaxEntries();
    while (s.ok() && !c->at_end() && KeyEquals(*c, key)) {
      uint32_t r = RecnoOf(*c);
      if (r == recno) {
        *found = true;
        return Status::OK();
      }
      if (by_recno != nullptr && (forward ? (r > recno && !*have_by_recno) : r < recno)) {
        *by_recno = *c;
        *have_by_recno = true;
      }
      if (--budget == 0) return Corrupt("index pages reached more than once (loop among equal keys)");
      s = Advance(c);
    }
    return s;
  }

  // The entry Next gives after (key, recno): the one after it when it is
  // there, else by key and record number (see ntx.h).
  //
  // Every walk by Next ends: the entry given back never has a smaller key
  // (keys out of order are damage), and an entry found twice among its
  // equal keys (which would send a walk back to its first copy for ever) is
  // damage too.
  Status PositionAfter(const std::string& key, uint32_t recno, Cursor* c) {
    Cursor by_recno;
    bool found = false, have_by_recno = false;
    Status s = FindEntry(key, recno, true, c, &found, &by_recno, &have_by_recno);
    if (!s.ok()) return s;
    if (found) {
      s = CheckNoCopyAfter(*c, key, recno);
      if (s.ok()) s = Advance(c);
    } else if (have_by_recno) {
      *c = by_recno;
    }
    if (s.ok()) s = CheckNotBelow(*c, key);
    return s;
  }

  // Damage when the entry at c sorts before `key`.
  Status CheckNotBelow(const Cursor& c, const std::string& key) const {
    if (c.at_end()) return Status::OK();
    if (CompareKeys(KeyAt(*c.last().page, c.last().index), reinterpret_cast<const uint8_t*>(key.data()),
                    key.size()) < 0) {
      return CorruptPage(c.last().page->offset, "keys out of order");
    }
    return Status::OK();
  }

  // Damage when (key, recno), found at c, occurs again among the equal keys
  // after it.
  Status CheckNoCopyAfter(Cursor c, const std::string& key, uint32_t recno) {
    uint64_t budget = MaxEntries();
    for (;;) {
      Status s = Advance(&c);
      if (!s.ok()) return s;
      if (c.at_end() || !KeyEquals(c, key)) return Status::OK();
      if (RecnoOf(c) == recno) {
        return CorruptPage(c.last().page->offset, "entry for record " + std::to_string(recno) + " twice");
      }
      if (--budget == 0) return Corrupt("index pages reached more than once (loop among equal keys)");
    }
  }

  // ---- changing ----

  // Adds an entry after all equal keys, splitting full pages upward.
  Status Insert(const std::string& key, uint32_t recno) {
    const Layout& l = layout;
    Cursor descent;
    Status s = Descend(reinterpret_cast<const uint8_t*>(key.data()), key.size(), true, &descent);
    if (!s.ok()) return s;
    // The entry to place at path step d; its child holds the keys before it.
    Item carry{0, recno, key};
    for (int d = descent.depth - 1; d >= 0; --d) {
      Page* p = descent.steps[static_cast<size_t>(d)].page;
      int at = descent.steps[static_cast<size_t>(d)].index;
      if (KeyCount(*p) < l.max_keys) {
        MakeShiftable(p);
        InsertItem(l, *p, at, carry.child, carry.recno,
                   reinterpret_cast<const uint8_t*>(carry.key.data()));
        MarkDirty(p);
        return Status::OK();
      }
      // Split the m + 1 entries: the first (m + 1) / 2 go to a new page, the
      // next is promoted with the new page as its child (its old child
      // becomes the new page's pointer-only child), the rest stay here.
      Run run;
      Decode(l, *p, &run);
      run.items.insert(run.items.begin() + at, carry);
      size_t moved = static_cast<size_t>(l.max_keys + 1) / 2;
      Page* fresh = nullptr;
      s = NewPage(&fresh);
      if (!s.ok()) return s;
      Encode(l, run.items, 0, moved, run.items[moved].child, *fresh);
      Encode(l, run.items, moved + 1, run.items.size(), run.last, *p);
      MarkDirty(p);
      carry = run.items[moved];
      carry.child = fresh->offset;
      // The parent takes the promoted entry at the slot the descent came
      // through; the pointer after it still names this page.
    }
    // The root split: a new root with the promoted entry and the old root.
    if (height >= kMaxDepth) return Status::IOError(path + ": index tree too deep");
    Page* top = nullptr;
    s = NewPage(&top);
    if (!s.ok()) return s;
    Encode(l, std::vector<Item>{carry}, 0, 1, root, *top);
    SetRoot(top->offset);
    ++height;
    return Status::OK();
  }

  // Removes the entry at cursor c (found by FindEntry).
  Status RemoveAt(Cursor c) {
    const Layout& l = layout;
    Step at = c.last();
    if (!IsLeaf(*at.page)) {
      // Replace an interior entry by its in-order predecessor, the last
      // entry of the rightmost leaf of its left subtree, then remove that.
      Status s = DescendRightmost(ChildAt(*at.page, at.index), c.depth, &c);
      if (!s.ok()) return s;
      Step leaf = c.last();
      MakeShiftable(at.page);
      SetEntry(l, *at.page, at.index, RecnoAt(*leaf.page, leaf.index), KeyAt(*leaf.page, leaf.index));
      MarkDirty(at.page);
    }
    Step leaf = c.last();
    MakeShiftable(leaf.page);
    RemoveItem(*leaf.page, leaf.index);
    MarkDirty(leaf.page);
    return Rebalance(c);
  }

  // Restores the fill of the pages on a path after a removal at its end:
  // an underfull page borrows from a sibling or is merged with it; the root
  // shrinks when it has no key left.
  Status Rebalance(const Cursor& descent) {
    const Layout& l = layout;
    for (int d = descent.depth - 1; d >= 0; --d) {
      Page* x = descent.steps[static_cast<size_t>(d)].page;
      if (d == 0) {
        if (KeyCount(*x) == 0 && !IsLeaf(*x)) {
          SetRoot(ChildAt(*x, 0));  // the old root page stays unreachable
          --height;
        }
        return Status::OK();
      }
      if (KeyCount(*x) >= l.half) return Status::OK();
      Page* parent = descent.steps[static_cast<size_t>(d) - 1].page;
      int j = descent.steps[static_cast<size_t>(d) - 1].index;  // x is child j
      bool use_left = j > 0;
      int sep = use_left ? j - 1 : j;  // the parent entry between x and sibling
      Page* sib = nullptr;
      Status s = Fetch(ChildAt(*parent, use_left ? j - 1 : j + 1), d, &sib);
      if (!s.ok()) return s;
      MakeShiftable(x);
      MakeShiftable(sib);
      MakeShiftable(parent);
      MarkDirty(x);
      MarkDirty(sib);
      MarkDirty(parent);
      int sn = KeyCount(*sib);
      if (sn > l.half) {
        if (use_left) {
          // Rotate right: the separator comes down to the front of x with
          // the left sibling's last child; the sibling's last entry goes up.
          uint32_t moved_child = ChildAt(*sib, sn);
          InsertItem(l, *x, 0, moved_child, RecnoAt(*parent, sep), KeyAt(*parent, sep));
          SetEntry(l, *parent, sep, RecnoAt(*sib, sn - 1), KeyAt(*sib, sn - 1));
          uint32_t new_last = ChildAt(*sib, sn - 1);
          RemoveItem(*sib, sn - 1);
          SetChild(*sib, sn - 1, new_last);
        } else {
          // Rotate left: the separator goes to the end of x with the right
          // sibling's first child; the sibling's first entry goes up.
          int xn = KeyCount(*x);
          InsertItem(l, *x, xn, ChildAt(*x, xn), RecnoAt(*parent, sep), KeyAt(*parent, sep));
          SetChild(*x, xn + 1, ChildAt(*sib, 0));
          SetEntry(l, *parent, sep, RecnoAt(*sib, 0), KeyAt(*sib, 0));
          RemoveItem(*sib, 0);
        }
        return Status::OK();
      }
      // Merge: left page + separator + right page into the left page; the
      // right page becomes unreachable. Fits: (half - 1) + 1 + half <= m.
      Page* left = use_left ? sib : x;
      Page* right = use_left ? x : sib;
      Run lrun, rrun;
      Decode(l, *left, &lrun);
      Decode(l, *right, &rrun);
      lrun.items.push_back(Item{lrun.last, RecnoAt(*parent, sep),
                                std::string(reinterpret_cast<const char*>(KeyAt(*parent, sep)),
                                            static_cast<size_t>(l.key_length))});
      lrun.items.insert(lrun.items.end(), rrun.items.begin(), rrun.items.end());
      Encode(l, lrun.items, 0, lrun.items.size(), rrun.last, *left);
      RemoveItem(*parent, sep);
      SetChild(*parent, sep, left->offset);
    }
    return Status::OK();
  }

  // ---- whole-tree walk (Scan, Verify) ----

  struct Walk {
    bool verify = false;
    std::vector<IndexEntry>* out = nullptr;
    std::unordered_set<uint32_t> visited;
    std::unordered_set<uint32_t> run;  // record numbers of the run of equal keys (verify)
    std::string prev;
    uint32_t pages = 0;
    uint64_t entries = 0;
  };

  Status WalkPage(uint32_t off, int depth, Walk* w) {
    const Layout& l = layout;
    Page* p = nullptr;
    Status s = Fetch(off, depth, &p);
    if (!s.ok()) return s;
    if (!w->visited.insert(off).second) return CorruptPage(off, "reached twice");
    ++w->pages;
    int n = KeyCount(*p);
    if (w->verify) {
      if (depth > 0 && n < l.half) {
        return CorruptPage(off, std::to_string(n) + " keys, fewer than " + std::to_string(l.half));
      }
      if (RecnoAt(*p, n) != 0) return CorruptPage(off, "record number in the pointer-only slot");
    }
    bool leaf = IsLeaf(*p);
    for (int i = 0; i <= n; ++i) {
      if (!leaf) {
        s = WalkPage(ChildAt(*p, i), depth + 1, w);
        if (!s.ok()) return s;
      }
      if (i == n) break;
      const uint8_t* key = KeyAt(*p, i);
      if (w->verify && RecnoAt(*p, i) == 0) return CorruptPage(off, "entry with record number 0");
      int order = w->entries > 0 ? CompareKeys(reinterpret_cast<const uint8_t*>(w->prev.data()), key,
                                                w->prev.size())
                                 : -1;
      if (order > 0) return CorruptPage(off, "keys out of order");
      if (w->verify) {
        if (order != 0) w->run.clear();
        if (!w->run.insert(RecnoAt(*p, i)).second) {
          return CorruptPage(off, "entry for record " + std::to_string(RecnoAt(*p, i)) + " twice");
        }
      }
      w->prev.assign(reinterpret_cast<const char*>(key), static_cast<size_t>(l.key_length));
      if (w->out) w->out->push_back(IndexEntry{w->prev, RecnoAt(*p, i)});
      ++w->entries;
    }
    return Status::OK();
  }
};

// ---- Public interface -------------------------------------------------------

NtxIndex::NtxIndex() : impl_(std::make_unique<Impl>()) {}
NtxIndex::~NtxIndex() = default;

const std::string& NtxIndex::path() const { return impl_->path; }
const NtxKeyDef& NtxIndex::keydef() const { return impl_->keydef; }

int NtxIndex::MaxKeysPerPage(int key_length) { return ComputeMaxKeys(key_length); }

Status NtxIndex::ParseHeader(const uint8_t* page, size_t size, NtxKeyDef* keydef) {
  Layout layout;
  return ParseHeaderPage(page, size, keydef, &layout);
}

Status NtxIndex::OpenForRepair(const std::string& path, const NtxKeyDef& keydef,
                               std::unique_ptr<NtxIndex>* out) {
  Status s = CheckKeyDef(path, keydef);
  if (!s.ok()) return s;
  std::unique_ptr<NtxIndex> ix(new NtxIndex());
  Impl& im = *ix->impl_;
  im.path = path;
  im.keydef = keydef;
  im.layout = MakeLayout(keydef.key_length, ComputeMaxKeys(keydef.key_length));
  s = im.file.Open(path, os::File::Mode::kReadWrite);
  if (!s.ok()) return s;
  *out = std::move(ix);
  return Status::OK();
}

Status NtxIndex::Open(const std::string& path, std::unique_ptr<NtxIndex>* out) {
  std::unique_ptr<NtxIndex> ix(new NtxIndex());
  Impl& im = *ix->impl_;
  im.path = path;
  Status s = im.file.Open(path, os::File::Mode::kReadWrite);
  if (!s.ok() && !s.IsNotFound()) {
    // A file we may not write (read-only medium or permissions) still reads.
    Status ro = im.file.Open(path, os::File::Mode::kRead);
    if (ro.ok()) im.read_only = true;
    s = ro.ok() ? ro : s;
  }
  if (!s.ok()) return s;
  s = im.file.Lock(kIndexLockByte, 1, os::File::LockKind::kShared);
  if (!s.ok()) return s;
  uint8_t header[kPageSize];
  s = im.file.ReadAt(0, header, sizeof header);
  if (s.IsCorruption()) s = im.Corrupt("index header truncated");
  if (s.ok()) {
    s = ParseHeaderPage(header, sizeof header, &im.keydef, &im.layout);
    if (!s.ok()) s = im.Corrupt(s.message());
  }
  if (s.ok()) s = im.Refresh();
  const Status unlocked = im.file.Unlock(kIndexLockByte, 1);
  if (s.ok()) s = unlocked;
  if (!s.ok()) return s;
  *out = std::move(ix);
  return Status::OK();
}

Status NtxIndex::Insert(std::string_view key, uint32_t recno) {
  if (recno == 0) return Status::InvalidArgument(impl_->path + ": record number 0");
  std::string k = PadKey(key, impl_->layout.key_length);
  if (impl_->held) return impl_->Insert(k, recno);
  Impl::Guard lock(impl_.get(), true);
  if (!lock.status().ok()) return lock.status();
  Status s = impl_->Insert(k, recno);
  if (s.ok()) s = impl_->Flush();
  return s;
}

Status NtxIndex::Remove(std::string_view key, uint32_t recno) {
  std::string k = PadKey(key, impl_->layout.key_length);
  Impl::Guard lock(impl_.get(), true);
  if (!lock.status().ok()) return lock.status();
  Impl::Cursor c;
  bool found = false;
  Status s = impl_->FindEntry(k, recno, true, &c, &found, nullptr, nullptr);
  if (!s.ok()) return s;
  if (!found) return Status::NotFound(impl_->path + ": no entry for record " + std::to_string(recno));
  s = impl_->RemoveAt(c);
  if (s.ok() && !impl_->held) s = impl_->Flush();
  return s;
}

Status NtxIndex::BeginUpdate() {
  Impl& im = *impl_;
  if (im.held) return Status::InvalidArgument(im.path + ": update already begun");
  Status s = im.Acquire(/*write=*/true);
  if (!s.ok()) return s;
  s = im.WriteMark();
  if (!s.ok()) {
    im.header_known = false;
    im.Release();
    return s;
  }
  im.held = true;
  return Status::OK();
}

Status NtxIndex::EndUpdate() {
  Impl& im = *impl_;
  if (!im.held) return Status::InvalidArgument(im.path + ": no update begun");
  Status s = im.WritePages();
  if (s.ok()) s = im.WriteHead();
  if (!s.ok()) im.changed = true;  // forget pages the file may not have
  im.held = false;
  im.Release();
  return s;
}

void NtxIndex::AbortUpdate() {
  Impl& im = *impl_;
  if (!im.held) return;
  im.held = false;
  im.changed = true;  // the pages changed in memory are not in the file
  im.Release();
}

bool NtxIndex::updating() const { return impl_->held; }

Status NtxIndex::First(std::optional<IndexEntry>* out) {
  Impl::Guard lock(impl_.get(), false);
  if (!lock.status().ok()) return lock.status();
  Impl::Cursor c;
  Status s = impl_->First(&c);
  if (s.ok()) impl_->EntryOf(c, out);
  return s;
}

Status NtxIndex::Last(std::optional<IndexEntry>* out) {
  Impl::Guard lock(impl_.get(), false);
  if (!lock.status().ok()) return lock.status();
  Impl::Cursor c;
  Status s = impl_->Last(&c);
  if (s.ok()) impl_->EntryOf(c, out);
  return s;
}

Status NtxIndex::SeekGE(std::string_view prefix, std::optional<IndexEntry>* out) {
  std::string_view p = prefix.substr(0, static_cast<size_t>(impl_->layout.key_length));
  Impl::Guard lock(impl_.get(), false);
  if (!lock.status().ok()) return lock.status();
  Impl::Cursor c;
  Status s = p.empty() ? impl_->First(&c)
                       : impl_->LowerBound(reinterpret_cast<const uint8_t*>(p.data()), p.size(), &c);
  if (s.ok()) impl_->EntryOf(c, out);
  return s;
}

Status NtxIndex::Next(const IndexEntry& from, std::optional<IndexEntry>* out) {
  std::string k = PadKey(from.key, impl_->layout.key_length);
  Impl::Guard lock(impl_.get(), false);
  if (!lock.status().ok()) return lock.status();
  Impl::Cursor c;
  Status s = impl_->PositionAfter(k, from.recno, &c);
  if (s.ok()) impl_->EntryOf(c, out);
  return s;
}

Status NtxIndex::NextEntries(const IndexEntry& from, size_t n, std::vector<IndexEntry>* out) {
  out->clear();
  std::string k = PadKey(from.key, impl_->layout.key_length);
  Impl::Guard lock(impl_.get(), false);
  if (!lock.status().ok()) return lock.status();
  Impl::Cursor c;
  Status s = impl_->PositionAfter(k, from.recno, &c);
  std::optional<IndexEntry> e;
  for (size_t i = 0; s.ok() && i < n && !c.at_end(); ++i) {
    impl_->EntryOf(c, &e);
    out->push_back(std::move(*e));
    if (i + 1 < n) {
      s = impl_->Advance(&c);
      if (s.ok()) s = impl_->CheckNotBelow(c, out->back().key);
    }
  }
  if (!s.ok()) out->clear();
  return s;
}

Status NtxIndex::Prev(const IndexEntry& from, std::optional<IndexEntry>* out) {
  std::string k = PadKey(from.key, impl_->layout.key_length);
  Impl::Guard lock(impl_.get(), false);
  if (!lock.status().ok()) return lock.status();
  Impl::Cursor first;
  Status s = impl_->LowerBound(reinterpret_cast<const uint8_t*>(k.data()), k.size(), &first);
  if (!s.ok()) return s;
  Impl::Cursor c, by_recno;
  bool found = false, have_by_recno = false;
  s = impl_->FindEntry(k, from.recno, false, &c, &found, &by_recno, &have_by_recno);
  if (!s.ok()) return s;
  if (found) {
    s = impl_->Retreat(&c);
  } else if (have_by_recno) {
    c = by_recno;
  } else if (first.at_end()) {
    s = impl_->Last(&c);  // every key is below from.key
  } else {
    c = first;
    s = impl_->Retreat(&c);
  }
  // A walk backward ends too: the entry given back never has a greater key.
  if (s.ok() && !c.at_end() &&
      CompareKeys(KeyAt(*c.last().page, c.last().index), reinterpret_cast<const uint8_t*>(k.data()),
                  k.size()) > 0) {
    s = impl_->CorruptPage(c.last().page->offset, "keys out of order");
  }
  if (s.ok()) impl_->EntryOf(c, out);
  return s;
}

Status NtxIndex::Scan(std::vector<IndexEntry>* out) {
  Impl::Guard lock(impl_.get(), false);
  if (!lock.status().ok()) return lock.status();
  Impl::Walk w;
  std::vector<IndexEntry> entries;
  w.out = &entries;
  Status s = impl_->WalkPage(impl_->root, 0, &w);
  if (s.ok()) *out = std::move(entries);
  return s;
}

Status NtxIndex::Inspect(Shape* out) {
  Impl::Guard lock(impl_.get(), false);
  if (!lock.status().ok()) return lock.status();
  Impl::Walk w;
  w.verify = true;
  Status s = impl_->WalkPage(impl_->root, 0, &w);
  if (!s.ok()) return s;
  if (out) {
    out->depth = impl_->height;
    out->pages = w.pages;
    out->entries = w.entries;
    out->version = impl_->version;
  }
  return Status::OK();
}

Status NtxIndex::Verify() { return Inspect(nullptr); }

// ---- Bulk build ---------------------------------------------------------------

namespace {

// Builds the tree bottom-up in one pass over the sorted entries, writing
// each page once, in order, as soon as it is complete.
//
// Shape. A level of n entries (n > m) is cut into p = ceil((n + 1) / (m + 1))
// pages with the n - (p - 1) keys spread evenly (the first pages one more);
// the p - 1 entries between them go up as the next level's entries (each
// with the page before it as its child), until a level fits the root. Every
// page but the root gets between m / 2 and m keys, all leaves the same depth.
class TreeBuilder {
 public:
  TreeBuilder(const Layout& layout, os::File* file, uint64_t entries)
      : layout_(layout), file_(file) {
    uint64_t m = static_cast<uint64_t>(layout.max_keys);
    uint64_t n = entries;
    for (;;) {
      Level lv;
      if (n <= m) {
        lv.pages = 1;
        lv.base = n;
        levels_.push_back(lv);
        break;
      }
      lv.pages = (n + 1 + m) / (m + 1);
      uint64_t keys = n - (lv.pages - 1);
      lv.base = keys / lv.pages;
      lv.extra = keys % lv.pages;
      levels_.push_back(lv);
      n = lv.pages - 1;
    }
    for (Level& lv : levels_) InitPage(layout_, lv.page);
    buffer_.reserve(kBuildBatchPages * kPageSize);
  }

  Status Add(uint32_t recno, const uint8_t* key) { return Push(0, 0, recno, key); }

  // Completes the last page of every level, bottom-up; the last is the root.
  Status Finish(uint32_t* root) {
    uint32_t child = 0;
    for (Level& lv : levels_) {
      if (lv.count != lv.Target() || lv.done + 1 != lv.pages) {
        return Status::IOError("index build: entry count does not match the plan");
      }
      Status s = Emit(lv, child, &child);
      if (!s.ok()) return s;
    }
    *root = child;
    return FlushBuffer();
  }

  uint32_t end_offset() const { return next_offset_; }

 private:
  struct Level {
    uint64_t pages = 0;  // pages this level gets
    uint64_t base = 0;   // keys per page
    uint64_t extra = 0;  // the first `extra` pages get one more
    uint64_t done = 0;   // pages written
    uint64_t count = 0;  // keys in the page being filled
    Page page;
    uint64_t Target() const { return base + (done < extra ? 1 : 0); }
  };

  Status Push(size_t level, uint32_t child, uint32_t recno, const uint8_t* key) {
    Level& lv = levels_[level];
    if (lv.count == lv.Target()) {
      // The page is full: this entry separates it from the next one.
      if (level + 1 >= levels_.size()) return Status::IOError("index build: more entries than planned");
      uint32_t off = 0;
      Status s = Emit(lv, child, &off);
      if (!s.ok()) return s;
      return Push(level + 1, off, recno, key);
    }
    WriteFreshItem(layout_, lv.page, static_cast<int>(lv.count), child, recno, key);
    ++lv.count;
    return Status::OK();
  }

  // Writes a level's page with `last` as its pointer-only child.
  Status Emit(Level& lv, uint32_t last, uint32_t* offset) {
    WriteFreshItem(layout_, lv.page, static_cast<int>(lv.count), last, 0, nullptr);
    SetKeyCount(lv.page, static_cast<int>(lv.count));
    if (next_offset_ + static_cast<uint64_t>(kPageSize) > kIndexLockByte) {
      return Status::IOError("index file too large");
    }
    *offset = next_offset_;
    next_offset_ += kPageSize;
    buffer_.insert(buffer_.end(), lv.page.bytes, lv.page.bytes + kPageSize);
    if (buffer_.size() >= kBuildBatchPages * kPageSize) {
      Status s = FlushBuffer();
      if (!s.ok()) return s;
    }
    ++lv.done;
    lv.count = 0;
    InitPage(layout_, lv.page);
    return Status::OK();
  }

  Status FlushBuffer() {
    if (buffer_.empty()) return Status::OK();
    Status s = file_->WriteAt(buffer_offset_, buffer_.data(), buffer_.size());
    buffer_offset_ += buffer_.size();
    buffer_.clear();
    return s;
  }

  const Layout& layout_;
  os::File* file_;
  std::vector<Level> levels_;
  std::vector<uint8_t> buffer_;
  uint64_t buffer_offset_ = kPageSize;  // file offset of buffer_[0]
  uint32_t next_offset_ = kPageSize;    // page 0 is the header
};

void WriteHeaderPage(const Layout& l, const NtxKeyDef& keydef, uint32_t root, uint8_t* page) {
  std::memset(page, 0, kPageSize);
  Put16(page + kHdrSignature, kSignatureNormal);
  Put16(page + kHdrVersion, 0);
  Put32(page + kHdrRoot, root);
  Put32(page + kHdrFreeList, 0);
  Put16(page + kHdrItemSize, static_cast<uint32_t>(l.item_size));
  Put16(page + kHdrKeyLength, static_cast<uint32_t>(l.key_length));
  Put16(page + kHdrDecimals, static_cast<uint32_t>(keydef.decimals));
  Put16(page + kHdrMaxKeys, static_cast<uint32_t>(l.max_keys));
  Put16(page + kHdrHalfPage, static_cast<uint32_t>(l.half));
  std::memcpy(page + kHdrExpression, keydef.expression.data(), keydef.expression.size());
}

Status WriteIndexFile(const std::string& tmp, const Layout& l, const NtxKeyDef& keydef,
                      const std::string& keys, const std::vector<uint32_t>& recnos,
                      const std::vector<uint32_t>& order) {
  os::File f;
  Status s = f.Create(tmp);
  if (!s.ok()) return s;
  TreeBuilder builder(l, &f, order.size());
  size_t k = static_cast<size_t>(l.key_length);
  for (uint32_t i : order) {
    s = builder.Add(recnos[i], reinterpret_cast<const uint8_t*>(keys.data()) + i * k);
    if (!s.ok()) return s;
  }
  uint32_t root = 0;
  s = builder.Finish(&root);
  if (!s.ok()) return s;
  uint8_t header[kPageSize];
  WriteHeaderPage(l, keydef, root, header);
  s = f.WriteAt(0, header, sizeof header);
  if (!s.ok()) return s;
  return f.Sync();
}

}  // namespace

Status NtxIndex::Build(const std::string& path, const NtxKeyDef& keydef,
                       std::vector<IndexEntry> entries, std::unique_ptr<NtxIndex>* out) {
  int k = keydef.key_length;
  Status s = CheckKeyDef(path, keydef);
  if (!s.ok()) return s;
  Layout l = MakeLayout(k, ComputeMaxKeys(k));

  // Keys side by side, sorted by a stable index sort (equal keys keep the
  // order given).
  size_t n = entries.size();
  size_t kl = static_cast<size_t>(k);
  std::string keys(n * kl, kKeyPad);
  std::vector<uint32_t> recnos(n);
  for (size_t i = 0; i < n; ++i) {
    if (entries[i].recno == 0) return Status::InvalidArgument(path + ": record number 0");
    const std::string& key = entries[i].key;
    std::memcpy(&keys[i * kl], key.data(), std::min(key.size(), kl));
    recnos[i] = entries[i].recno;
  }
  entries.clear();
  entries.shrink_to_fit();
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  const char* base = keys.data();
  auto less = [base, kl](uint32_t a, uint32_t b) {
    return std::memcmp(base + a * kl, base + b * kl, kl) < 0;
  };
  if (!std::is_sorted(order.begin(), order.end(), less)) std::stable_sort(order.begin(), order.end(), less);

  std::string tmp = path + "." + std::to_string(::getpid()) + ".tmp~";
  s = WriteIndexFile(tmp, l, keydef, keys, recnos, order);
  if (s.ok()) s = os::RenameFile(tmp, path);
  if (!s.ok()) {
    IgnoreInCleanup(os::RemoveFile(tmp));
    return s;
  }
  if (out == nullptr) return Status::OK();
  return Open(path, out);
}

Status NtxIndex::Rebuild(std::vector<IndexEntry> entries) {
  return Rebuild(
      [&entries](std::vector<IndexEntry>* out) {
        *out = std::move(entries);
        return Status::OK();
      },
      /*only_if_damaged=*/false, nullptr);
}

// Sound under the exclusive lock: a header for this key, no update mark and
// a tree that verifies.
bool NtxIndex::Impl::SoundUnderLock() {
  uint8_t header[kPageSize];
  if (!file.ReadAt(0, header, sizeof header).ok()) return false;
  NtxKeyDef found;
  Layout found_layout;
  if (!ParseHeaderPage(header, sizeof header, &found, &found_layout).ok()) return false;
  if (found.expression != keydef.expression || found.key_length != keydef.key_length ||
      found.decimals != keydef.decimals) {
    return false;
  }
  Layout mine = layout;
  layout = found_layout;
  DropCache();
  Walk w;
  w.verify = true;
  bool ok = Refresh().ok() && WalkPage(root, 0, &w).ok();
  if (!ok) {
    layout = mine;
    DropCache();
  }
  return ok;
}

Status NtxIndex::Rebuild(const std::function<Status(std::vector<IndexEntry>*)>& gather,
                         bool only_if_damaged, bool* rebuilt) {
  Impl& im = *impl_;
  if (rebuilt) *rebuilt = false;
  if (im.read_only) return Status::IOError(im.path + ": index file is read-only");
  if (im.held) return Status::InvalidArgument(im.path + ": rebuild during an update");
  // The exclusive lock first, without trusting the header: every writer of
  // the table changes its keys under this lock, so the entries gathered
  // under it are the table as it is.
  Status s = im.file.Lock(kIndexLockByte, 1, os::File::LockKind::kExclusive);
  if (!s.ok()) return s;
  struct Unlocker {
    Impl& im;
    ~Unlocker() {
      im.DropCache();
      im.changed = false;
      IgnoreInCleanup(im.file.Unlock(kIndexLockByte, 1));
    }
  } unlocker{im};
  if (only_if_damaged && im.SoundUnderLock()) return Status::OK();
  im.layout = MakeLayout(im.keydef.key_length, ComputeMaxKeys(im.keydef.key_length));
  uint8_t old[4] = {0, 0, 0, 0};
  size_t got = 0;
  s = im.file.ReadSome(0, old, sizeof old, &got);
  if (!s.ok()) return s;
  const uint16_t version = got == sizeof old ? Get16(old + kHdrVersion) : 0;

  std::vector<IndexEntry> entries;
  s = gather(&entries);
  if (!s.ok()) return s;
  const std::string tmp = im.path + "." + std::to_string(::getpid()) + ".rebuild~";
  s = Build(tmp, im.keydef, std::move(entries), nullptr);
  std::string bytes;
  if (s.ok()) s = os::ReadWholeFile(tmp, &bytes);
  // A temporary left behind is removed at the next start.
  IgnoreInCleanup(os::RemoveFile(tmp));
  if (!s.ok()) return s;
  if (bytes.size() < kPageSize) return Status::IOError(im.path + ": rebuilt index too short");
  // The mark first: a rebuild cut short leaves a file that reads as
  // damaged. Then the pages, the length, and the header with the next
  // version and a clear mark.
  s = im.WriteMark();
  if (s.ok()) s = im.file.WriteAt(kPageSize, bytes.data() + kPageSize, bytes.size() - kPageSize);
  if (s.ok()) s = im.file.Truncate(bytes.size());
  if (s.ok()) {
    Put16(reinterpret_cast<uint8_t*>(bytes.data()) + kHdrVersion, static_cast<uint16_t>(version + 1));
    s = im.file.WriteAt(0, bytes.data(), kPageSize);
  }
  if (!s.ok()) return s;
  std::memcpy(im.head.data(), bytes.data(), kHeadSize);
  if (rebuilt) *rebuilt = true;
  return Status::OK();
}

}  // namespace declarix::table
