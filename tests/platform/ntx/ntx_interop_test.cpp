// An independent reader walks our files: perl's XBase::Index (Debian
// libdbd-xbase-perl) must return the same entries in the same order as
// Scan, for character and numeric keys, for built files and for files grown
// and shrunk one entry at a time, at three levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "platform/ntx/ntx.h"
#include "platform/ntx/ntx_support.h"

namespace declarix::table {
namespace {

// Prints "hexkey recno" per entry (character keys) or "cents recno"
// (numeric keys, which the reader decodes to numbers itself).
constexpr const char* kWalkScript = R"PERL(
use strict;
use XBase::Index;
my ($file, $type) = @ARGV;
my $ix = XBase::ntx->new($file, type => $type)
    or die "cannot open $file: " . XBase::Index->errstr . "\n";
$ix->prepare_select;
while (my ($key, $recno) = $ix->fetch) {
  if ($type eq 'N') { printf "%.0f %d\n", $key * 100, $recno; }
  else { print unpack("H*", $key), " $recno\n"; }
}
)PERL";

bool PerlXBaseAvailable() { return std::system("perl -MXBase::Index -e 1 >/dev/null 2>&1") == 0; }

// Runs the walk script; returns its output lines.
std::vector<std::string> PerlWalk(const ntxtest::ScratchDir& dir, const std::string& file, char type) {
  const std::string script = dir.File("walk.pl");
  ntxtest::WriteBytes(script, kWalkScript);
  std::string cmd = "perl '" + script + "' '" + file + "' " + type + " 2>&1";
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return lines;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p) != nullptr) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  EXPECT_EQ(pclose(p), 0) << (lines.empty() ? "" : lines.front());
  return lines;
}

std::string HexLine(const IndexEntry& e) {
  std::ostringstream os;
  for (unsigned char c : e.key) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", c);
    os << h;
  }
  os << ' ' << e.recno;
  return os.str();
}

// Value in cents of a numeric key with two decimals (the inverse encoding).
long long KeyCents(const std::string& key) {
  bool negative = !key.empty() && key[0] < '0';
  long long v = 0;
  for (char c : key) {
    if (c == '.') continue;
    int d = negative ? 0x2C - static_cast<unsigned char>(c) : c - '0';
    v = v * 10 + d;
  }
  return negative ? -v : v;
}

std::vector<std::string> OurLines(NtxIndex* ix, char type) {
  std::vector<IndexEntry> all;
  EXPECT_TRUE(ix->Scan(&all).ok());
  std::vector<std::string> lines;
  for (const IndexEntry& e : all) {
    lines.push_back(type == 'N' ? std::to_string(KeyCents(e.key)) + " " + std::to_string(e.recno) : HexLine(e));
  }
  return lines;
}

struct InteropCase {
  const char* name;
  char type;
  bool incremental;  // grown and shrunk by Insert/Remove, else Build
};
void PrintTo(const InteropCase& c, std::ostream* os) { *os << c.name; }

class NtxInteropTest : public testing::TestWithParam<InteropCase> {};

TEST_P(NtxInteropTest, PerlReaderWalksTheSameEntriesInTheSameOrder) {
  if (!PerlXBaseAvailable()) GTEST_SKIP() << "perl XBase::Index not installed";
  const InteropCase& tc = GetParam();
  ntxtest::ScratchDir dir;
  const std::string path = dir.File(tc.type == 'N' ? "VALOR.NDX" : "RENTA18.NDX");
  std::mt19937 rng(1998);
  auto make_key = [&] {
    if (tc.type == 'N') {
      // N 6,2 values from -999.99 to 999.99: negatives use the encoded digits.
      long long cents = static_cast<long long>(rng() % 199999) - 99999;
      long long a = cents < 0 ? -cents : cents;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", a / 100, a % 100);
      return NtxNumericKey(buf, 6, 2);
    }
    static const char* kSections[] = {"A ", "B ", "C1", "E ", "H2"};
    return ntxtest::RentaKey(1 + static_cast<int>(rng() % 998), static_cast<int>(rng() % 4), kSections[rng() % 5]);
  };
  NtxKeyDef keydef = tc.type == 'N' ? NtxKeyDef{"VALOR", 6, 2}
                                : NtxKeyDef{"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0};
  std::unique_ptr<NtxIndex> ix;
  if (tc.incremental) {
    ASSERT_TRUE(NtxIndex::Build(path, keydef, {}, &ix).ok());
    std::vector<IndexEntry> live;
    for (uint32_t r = 1; r <= 12000; ++r) {
      live.push_back({make_key(), r});
      ASSERT_TRUE(ix->Insert(live.back().key, r).ok());
    }
    for (int i = 0; i < 3000; ++i) {  // borrows and merges, interior entries replaced
      size_t at = rng() % live.size();
      ASSERT_TRUE(ix->Remove(live[at].key, live[at].recno).ok());
      live.erase(live.begin() + static_cast<long>(at));
    }
  } else {
    std::vector<IndexEntry> entries;
    for (uint32_t r = 1; r <= 20000; ++r) entries.push_back({make_key(), r});
    ASSERT_TRUE(NtxIndex::Build(path, keydef, entries, &ix).ok());
  }
  NtxIndex::Shape shape;
  ASSERT_TRUE(ix->Inspect(&shape).ok());
  ASSERT_EQ(shape.depth, 3);

  std::vector<std::string> ours = OurLines(ix.get(), tc.type);
  std::vector<std::string> theirs = PerlWalk(dir, path, tc.type);
  ASSERT_EQ(theirs.size(), ours.size()) << (theirs.empty() ? "" : theirs.front());
  for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(theirs[i], ours[i]) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Keys, NtxInteropTest,
                         testing::Values(InteropCase{"character_built", 'C', false},
                                         InteropCase{"character_incremental", 'C', true},
                                         InteropCase{"numeric_built", 'N', false},
                                         InteropCase{"numeric_incremental", 'N', true}),
                         [](const testing::TestParamInfo<InteropCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace declarix::table
