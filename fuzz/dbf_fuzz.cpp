// Fuzz target: any bytes as a table file. Opening, reading every record and
// field, moving in natural order and in an index built on the first field
// must never crash, hang or leak, and never change the table file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/file.h"
#include "platform/table/dbf.h"

using declarix::table::OpenMode;
using declarix::table::Table;

namespace {

constexpr uint32_t kMaxRecordsRead = 2000;

std::string TempPath(const char* suffix) {
  return "/tmp/dbf_fuzz_" + std::to_string(::getpid()) + suffix;
}

void ReadAllFields(const Table& t) {
  for (int i = 1; i <= t.FieldCount(); ++i) {
    std::string s;
    int64_t n = 0;
    bool b = false;
    (void)t.GetString(i, &s);
    switch (t.structure()[static_cast<size_t>(i - 1)].type) {
      case 'N':
        (void)t.GetNumber(i, &n);
        (void)t.GetNumberScaled(i, 2, &n);
        break;
      case 'D':
        (void)t.GetDate(i, &s);
        break;
      case 'L':
        (void)t.GetLogical(i, &b);
        break;
      default:
        break;
    }
  }
}

void Walk(Table& t) {
  uint32_t steps = 0;
  if (!t.GoTop().ok()) return;
  while (!t.Eof() && steps++ < kMaxRecordsRead) {
    ReadAllFields(t);
    if (!t.Skip(1).ok()) return;
  }
  if (!t.GoBottom().ok()) return;
  steps = 0;
  while (!t.Bof() && !t.Eof() && steps++ < kMaxRecordsRead) {
    if (!t.Skip(-1).ok()) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = TempPath(".dbf");
  const std::string index = TempPath(".ndx");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!declarix::os::WriteWholeFile(path, bytes).ok()) return 0;
  bool mended = false;  // an end of file cut short is mended at open
  {
    std::unique_ptr<Table> t;
    if (Table::Open(path, OpenMode::kShared, &t).ok()) {
      mended = !t->TakeOpenRepair().empty();
      uint32_t n = t->RecCount();
      for (uint32_t r = 1; r <= n && r <= kMaxRecordsRead; ++r) {
        if (!t->GoTo(r).ok()) break;
        ReadAllFields(*t);
      }
      Walk(*t);
      t->SetDeletedVisible(true);
      Walk(*t);
      // A bare first field: a numeric key for N, the text for C and D.
      if (n <= kMaxRecordsRead && t->BuildIndex(index, t->structure()[0].name).ok()) {
        Walk(*t);
        (void)t->Seek(std::string(bytes.substr(0, 3)));
        (void)t->Skip(1);
      }
      uint32_t count = 0;
      (void)t->Count(&count);
    }
  }
  std::string after;
  if (!mended && declarix::os::ReadWholeFile(path, &after).ok() && after != bytes) {
    std::fprintf(stderr, "table file changed by reading\n");
    std::abort();
  }
  declarix::os::RemoveFile(path);
  declarix::os::RemoveFile(index);
  return 0;
}
