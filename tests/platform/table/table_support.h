// Helpers shared by the table engine tests: a temporary directory, a small
// items table shaped like RENTA18 with its three orders, and byte access to
// files.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/dbf.h"

namespace declarix::table::testing {

// A fresh directory under /tmp, removed with its files at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// RENTANUM N3, DECLANUM N1, APARTADO C2, ELEMENTO N3, CLAVE C2, TEXTO C70,
// VALOR N14.2, VALORANT N14.2, two spare fields, then `valores` fields
// VALOR1.. N12.2.
Structure ItemsStructure(int valores = 4);

// The three orders of the items table.
inline const char kKeyFamDeclSec[] = "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO";
inline const char kKeyFamSecDecl[] = "str(RENTANUM,3)+APARTADO+str(DECLANUM,1)";
inline const char kKeyFamDeclCla[] = "str(RENTANUM,3)+str(DECLANUM,1)+CLAVE";
std::vector<IndexFile> ItemIndexes(const TempDir& dir, const std::string& stem = "ITEMS");

struct Item {
  int family;
  int declarant;
  std::string section;  // APARTADO
  std::string klass;    // CLAVE
  std::string text;     // TEXTO
  int64_t cents = 0;    // VALOR1
};

// Appends one item (the table must be exclusive, or shared and lockable).
void AddItem(Table& t, const Item& item);

// Creates `path` with `fields`, opens it exclusively.
std::unique_ptr<Table> CreateAndOpen(const std::string& path, const Structure& fields,
                                     OpenMode mode = OpenMode::kExclusive);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Field text of the current record ("" on error, with a test failure).
std::string Str(const Table& t, FieldRef f);
int64_t Num(const Table& t, FieldRef f);

// Checks every open index of `t`: Verify() passes, Scan() is in key order
// and holds exactly one entry per record with the key recomputed from the
// record (deleted records included).
void ExpectIndexesMatchRecords(Table& t);
// The current record's bytes (flag and fields) rebuilt from the fields.
std::string RawRecord(const Table& t);

// Record numbers met going forward from the top in the current order.
std::vector<uint32_t> WalkForward(Table& t);
std::vector<uint32_t> WalkBackward(Table& t);

}  // namespace declarix::table::testing

namespace declarix::table::testing {

// One end of a pair of pipes between two test processes.
class Channel {
 public:
  Channel() = default;
  Channel(int in, int out) : in_(in), out_(out) {}
  bool Send(const std::string& message);
  // Waits up to `timeout_ms` for one message sent by Send.
  bool Receive(std::string* message, int timeout_ms = 30000);
  void Close();

 private:
  int in_ = -1, out_ = -1;
};

// A second workstation: `body` runs in a forked child process that must open
// its own files (the parent's open files share their locks with it). The
// child ends with body's result as exit status; it never returns into the
// test framework.
class Workstation {
 public:
  explicit Workstation(const std::function<int(Channel&)>& body);
  ~Workstation();  // kills a child still running
  Channel& channel() { return channel_; }
  // Exit status of the child, or -1 when it did not end normally.
  int Wait();
  // Kills the child (as a workstation that is switched off) and waits.
  void Kill();

 private:
  int pid_ = -1;
  Channel channel_;
};

// Monotonic clock in microseconds, comparable between processes.
int64_t NowMicros();

}  // namespace declarix::table::testing
