/*
 * Helpers for the table tests: a temporary directory removed when it goes out of scope, the items
 * table structure with its three index definitions, and wrappers that write items and read fields,
 * reporting failed statuses to gtest. ExpectIndexesMatchRecords recomputes every record's key and
 * compares the result with each index's entries. The second part forks a child that acts as
 * another workstation, connected to the test by two pipes carrying newline-terminated messages.
 * Workstation owns the child and its end of the Channel, and kills and reaps a child that is still
 * running.
 */
#include "platform/table/table_support.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>

#include "platform/os/file.h"

namespace declarix::table::testing {

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so the template must be a writable array.
  char tmpl[] = "/tmp/dxtable.XXXXXX";
  char* p = mkdtemp(tmpl);
  if (p == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = p ? p : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

Structure ItemsStructure(int valores) {
  Structure s = {
      {"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0},  {"APARTADO", 'C', 2, 0},
      {"ELEMENTO", 'N', 3, 0}, {"CLAVE", 'C', 2, 0},     {"TEXTO", 'C', 70, 0},
      {"VALOR", 'N', 14, 2},   {"VALORANT", 'N', 14, 2}, {"RESERVA1", 'C', 10, 0},
      {"RESERVA2", 'N', 12, 2},
  };
  // Extra fields are VALOR1 to VALORn, each N(12,2). AddItem writes VALOR1, so it needs valores of
  // at least 1.
  for (int i = 1; i <= valores; ++i) s.push_back({"VALOR" + std::to_string(i), 'N', 12, 2});
  return s;
}

std::vector<IndexFile> ItemIndexes(const TempDir& dir, const std::string& stem) {
  return {{dir.File(stem + "1.NDX"), kKeyFamDeclSec},
          {dir.File(stem + "2.NDX"), kKeyFamSecDecl},
          {dir.File(stem + "3.NDX"), kKeyFamDeclCla}};
}

// A failing ASSERT here returns only from this helper, not from the calling test. The final Commit
// makes the item visible through the indexes.
void AddItem(Table& t, const Item& item) {
  ASSERT_TRUE(t.Append().ok());
  ASSERT_TRUE(t.PutNumber("RENTANUM", item.family).ok());
  ASSERT_TRUE(t.PutNumber("DECLANUM", item.declarant).ok());
  ASSERT_TRUE(t.PutString("APARTADO", item.section).ok());
  ASSERT_TRUE(t.PutString("CLAVE", item.klass).ok());
  ASSERT_TRUE(t.PutString("TEXTO", item.text).ok());
  ASSERT_TRUE(t.PutNumber("VALOR1", item.cents).ok());
  ASSERT_TRUE(t.Commit().ok());
}

// EXPECT rather than ASSERT lets the function return a value, so on a failed open the caller gets
// a null pointer.
std::unique_ptr<Table> CreateAndOpen(const std::string& path, const Structure& fields,
                                     OpenMode mode) {
  Status s = Table::Create(path, fields);
  EXPECT_TRUE(s.ok()) << s.ToString();
  std::unique_ptr<Table> t;
  s = Table::Open(path, mode, &t);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return t;
}

std::string ReadBytes(const std::string& path) {
  std::string data;
  Status s = os::ReadWholeFile(path, &data);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return data;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  Status s = os::WriteWholeFile(path, bytes);
  EXPECT_TRUE(s.ok()) << s.ToString();
}

std::string Str(const Table& t, FieldRef f) {
  std::string v;
  Status s = t.GetString(f, &v);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return v;
}

int64_t Num(const Table& t, FieldRef f) {
  int64_t v = 0;
  Status s = t.GetNumber(f, &v);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return v;
}

// For each open index, the tree is verified, its scanned keys must not decrease, and its (key,
// record) pairs must equal the keys recomputed for records 1 to RecCount, deleted ones included.
// Sorting both lists by key, then record number, makes the comparison ignore the tree's order
// among equal keys. The loop moves the current record.
void ExpectIndexesMatchRecords(Table& t) {
  const uint32_t n = t.RecCount();
  for (int order = 1; order <= t.IndexCount(); ++order) {
    NtxIndex* ix = t.Index(order);
    Status s = ix->Verify();
    EXPECT_TRUE(s.ok()) << ix->path() << ": " << s.ToString();
    std::vector<IndexEntry> scan;
    s = ix->Scan(&scan);
    ASSERT_TRUE(s.ok()) << s.ToString();
    for (size_t i = 1; i < scan.size(); ++i)
      EXPECT_LE(scan[i - 1].key, scan[i].key) << ix->path() << " entry " << i;
    std::vector<IndexEntry> want;
    for (uint32_t r = 1; r <= n; ++r) {
      EXPECT_TRUE(t.GoTo(r).ok());
      want.push_back({t.IndexKey(order)->Evaluate(RawRecord(t).data()), r});
    }
    auto by_key_rec = [](const IndexEntry& a, const IndexEntry& b) {
      return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    };
    std::sort(scan.begin(), scan.end(), by_key_rec);
    std::sort(want.begin(), want.end(), by_key_rec);
    EXPECT_EQ(scan.size(), want.size()) << ix->path();
    EXPECT_TRUE(scan == want) << ix->path() << ": entries differ from the records";
  }
}

std::string RawRecord(const Table& t) {
  // The image is the deletion flag byte followed by every field's text in order, 1-based, which is
  // the layout Evaluate reads.
  std::string rec(1, t.Deleted() ? '*' : ' ');
  for (int i = 1; i <= t.FieldCount(); ++i) rec += Str(t, i);
  return rec;
}

std::vector<uint32_t> WalkForward(Table& t) {
  std::vector<uint32_t> out;
  EXPECT_TRUE(t.GoTop().ok());
  // The 100000 cap ends the walk if Skip never reaches end of file.
  while (!t.Eof() && out.size() < 100000) {
    out.push_back(t.RecNo());
    EXPECT_TRUE(t.Skip(1).ok());
  }
  return out;
}

std::vector<uint32_t> WalkBackward(Table& t) {
  std::vector<uint32_t> out;
  EXPECT_TRUE(t.GoBottom().ok());
  // On an empty table, GoBottom leaves Eof set, so nothing is collected; skipping before the first
  // record sets Bof and ends the walk.
  while (!t.Eof() && !t.Bof() && out.size() < 100000) {
    out.push_back(t.RecNo());
    EXPECT_TRUE(t.Skip(-1).ok());
  }
  return out;
}

}  // namespace declarix::table::testing

namespace declarix::table::testing {

bool Channel::Send(const std::string& message) {
  // Receive stops at the first '\n', so a message that itself contains a newline would arrive as
  // two.
  std::string framed = message + '\n';
  size_t done = 0;
  while (done < framed.size()) {
    ssize_t n = ::write(out_, framed.data() + done, framed.size() - done);
    // An interrupted write is retried; a zero-byte write or any other error returns false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool Channel::Receive(std::string* message, int timeout_ms) {
  message->clear();
  // The deadline is fixed once on the monotonic clock, so every poll and every retry shares one
  // timeout. For example, a 500 ms timeout with 499.5 ms spent leaves 0 and returns false.
  const int64_t deadline = NowMicros() + int64_t{timeout_ms} * 1000;
  for (;;) {
    int64_t left = (deadline - NowMicros()) / 1000;
    if (left <= 0) return false;
    struct pollfd p = {in_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char c;
    // Reading one byte at a time consumes nothing past the newline, leaving the next message in
    // the pipe for the next call.
    ssize_t n = ::read(in_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // 0 means the writer closed its end; the partial text stays in *message while false is
    // returned.
    if (n <= 0) return false;
    if (c == '\n') return true;
    *message += c;
  }
}

void Channel::Close() {
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
  // Setting both to -1 makes a second Close do nothing.
  in_ = out_ = -1;
}

Workstation::Workstation(const std::function<int(Channel&)>& body) {
  // down carries messages from the parent to the child, and up carries them back.
  int down[2], up[2];
  if (::pipe(down) != 0 || ::pipe(up) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  pid_ = ::fork();
  // The child closes the ends it does not use, so each side sees end of file once the other has
  // closed. _exit ends the child without running atexit handlers or static destructors copied from
  // the test process.
  if (pid_ == 0) {
    ::close(down[1]);
    ::close(up[0]);
    Channel mine(down[0], up[1]);
    int code = body(mine);
    ::_exit(code);
  }
  ::close(down[0]);
  ::close(up[1]);
  // The parent keeps the read end of up and the write end of down. This also runs when fork
  // failed, which leaves pid_ negative.
  channel_ = Channel(up[0], down[1]);
  if (pid_ < 0) ADD_FAILURE() << "fork failed";
}

Workstation::~Workstation() {
  // pid_ is positive only while the child is unreaped; Kill and Wait set it to -1 after reaping.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  channel_.Close();
}

void Workstation::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int Workstation::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  if (::waitpid(pid_, &status, 0) != pid_) return -1;
  pid_ = -1;
  // Only a normal exit yields its code; a child ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int64_t NowMicros() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds are truncated to whole microseconds.
  return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace declarix::table::testing
