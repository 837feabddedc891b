// Fuzz target for index files: the input is a whole index file. It is
// parsed, opened, verified, walked, searched, stepped and changed; every
// operation must return a Status (no crash, no hang, no leak) and a damaged
// file must never be reported as sound while reading it fails. Every walk
// by Next, Prev or NextEntries ends: no walk may take more steps than a
// tree of the file's size can hold entries, whatever the damage.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/ntx/ntx.h"

using declarix::Status;
using declarix::table::IndexEntry;
using declarix::table::NtxIndex;
using declarix::table::NtxKeyDef;

namespace {

// More entries than any tree in `size` bytes can hold (every page full,
// the smallest items): a walk that goes further goes round.
size_t EntryBound(size_t size) { return (size / 1024 + 1) * 128; }

[[noreturn]] void Endless(const char* what) {
  std::fprintf(stderr, "a walk by %s does not end\n", what);
  std::abort();
}

// A scratch file per process, removed after every input (libFuzzer may
// end the process without running exit handlers).
struct ScratchFile {
  std::string path = "/tmp/ntx_fuzz_" + std::to_string(::getpid()) + ".NDX";
  ~ScratchFile() { ::unlink(path.c_str()); }
};

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void Check(const Status& s) {
  // Only these kinds can come from a file that exists and is readable.
  if (!s.ok() && !s.IsCorruption() && !s.IsNotFound() && !s.IsInvalidArgument()) {
    std::fprintf(stderr, "unexpected status %s\n", s.ToString().c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NtxKeyDef keydef;
  Check(NtxIndex::ParseHeader(data, size, &keydef));

  ScratchFile scratch;
  const std::string& path = scratch.path;
  if (!WriteFile(path, data, size)) return 0;
  std::unique_ptr<NtxIndex> ix;
  if (!NtxIndex::Open(path, &ix).ok()) return 0;

  Status verified = ix->Verify();
  Check(verified);
  std::vector<IndexEntry> all;
  Status scanned = ix->Scan(&all);
  Check(scanned);
  if (verified.ok() && !scanned.ok()) std::abort();  // Verify walks what Scan walks

  // Walk forward from the first entry and back from the last, to the end
  // or to the damage.
  const size_t bound = EntryBound(size);
  std::optional<IndexEntry> e;
  Check(ix->First(&e));
  for (size_t i = 0; e; ++i) {
    if (i > bound) Endless("Next");
    Status s = ix->Next(*e, &e);
    Check(s);
    if (!s.ok()) break;
  }
  Check(ix->Last(&e));
  for (size_t i = 0; e; ++i) {
    if (i > bound) Endless("Prev");
    Status s = ix->Prev(*e, &e);
    Check(s);
    if (!s.ok()) break;
  }
  std::vector<IndexEntry> batch;
  Check(ix->First(&e));
  for (size_t i = 0; e; i += batch.size()) {
    if (i > bound) Endless("NextEntries");
    Status s = ix->NextEntries(*e, 16, &batch);
    Check(s);
    if (!s.ok() || batch.empty()) break;
    e = batch.back();
  }

  // Seeks on prefixes taken from the input and on program-like keys.
  const int k = ix->key_length();
  std::vector<std::string> probes = {"", "  5", "  51A", std::string(static_cast<size_t>(k), '~')};
  if (size > 0) probes.push_back(std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 8)));
  std::vector<IndexEntry> run;
  for (const std::string& p : probes) {
    Check(ix->SeekGE(p, &e));
    if (e) Check(ix->NextEntries(*e, 8, &run));
    Check(ix->Next({p, 1}, &e));
    Check(ix->Prev({p, 1}, &e));
  }

  // Changes: inserts (splits in small files), then removals.
  for (uint32_t r = 1; r <= 70; ++r) Check(ix->Insert(probes[r % probes.size()], 1000000 + r));
  if (scanned.ok()) {
    for (size_t i = 0; i < all.size() && i < 40; ++i) Check(ix->Remove(all[i].key, all[i].recno));
  }
  Status after = ix->Verify();
  Check(after);
  // A sound file stays sound through this engine's own changes.
  if (verified.ok() && !after.ok()) {
    std::fprintf(stderr, "changes broke a sound index: %s\n", after.ToString().c_str());
    std::abort();
  }
  return 0;
}
