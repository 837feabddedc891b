// Numeric index keys: the encoding of formats.md 2.3 and that byte order of
// the keys is numeric order, so seeks on a numeric index find values.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/ntx/ntx.h"
#include "platform/ntx/ntx_support.h"

namespace declarix::table {
namespace {

struct KeyCase {
  const char* text;
  int width;
  int decimals;
  const char* key;
};

TEST(NtxNumericKey, EncodesAsTheFileFormatSays) {
  for (const KeyCase& c : {
           // Documented examples.
           KeyCase{"  5", 3, 0, "005"}, KeyCase{"-5", 3, 0, ",,'"}, KeyCase{"12.5", 6, 2, "012.50"},
           KeyCase{"", 3, 0, "000"}, KeyCase{"998", 3, 0, "998"},
           // Every digit of a negative value: 0x2C - d, the point kept.
           KeyCase{"-1234.56", 8, 2, ",+*)(.'&"}, KeyCase{" -789", 4, 0, ",%$#"},
           // Field text as a table holds it: blanks, sign, fewer decimals.
           KeyCase{"   -3.10", 8, 2, ",,,,).+,"}, KeyCase{"+7", 3, 0, "007"}, KeyCase{" 7 ", 1, 0, "7"},
           KeyCase{"4", 6, 2, "004.00"}, KeyCase{".5", 5, 2, "00.50"},
           // More decimals than the key: half away from zero.
           KeyCase{"1.005", 6, 2, "001.01"}, KeyCase{"1.004", 6, 2, "001.00"},
           KeyCase{"-1.005", 6, 2, ",,+.,+"}, KeyCase{"9.995", 5, 2, "10.00"}, KeyCase{"2.5", 3, 0, "003"},
           // Zero is never negative.
           KeyCase{"-0", 3, 0, "000"}, KeyCase{"-0.004", 6, 2, "000.00"},
           // Overflow keeps order: the largest key of its sign.
           KeyCase{"***", 3, 0, "999"}, KeyCase{"1000", 3, 0, "999"}, KeyCase{"-1000", 3, 0, "###"},
           KeyCase{"99.996", 5, 2, "99.99"},
           // Not a number.
           KeyCase{"abc", 3, 0, "000"}, KeyCase{"1x", 3, 0, "000"}}) {
    EXPECT_EQ(NtxNumericKey(c.text, c.width, c.decimals), c.key)
        << "'" << c.text << "' N " << c.width << "," << c.decimals;
  }
}

TEST(NtxNumericKey, ByteOrderIsNumericOrder) {
  std::mt19937 rng(3);
  for (int decimals : {0, 2}) {
    const int width = decimals ? 8 : 5;
    const int64_t scale = decimals ? 100 : 1;
    const int64_t limit = decimals ? 99999'99 : 99999;
    std::vector<int64_t> values = {0, 1, -1, limit, -limit, 10, -10, 9, -9};
    for (int i = 0; i < 3000; ++i) values.push_back(static_cast<int64_t>(rng() % (2 * limit + 1)) - limit);
    std::vector<std::pair<std::string, int64_t>> keyed;
    for (int64_t v : values) {
      int64_t a = v < 0 ? -v : v;
      std::string text = (v < 0 ? "-" : "") + std::to_string(a / scale);
      if (decimals) text += "." + std::string(a % scale < 10 ? "0" : "") + std::to_string(a % scale);
      std::string key = NtxNumericKey(text, width, decimals);
      ASSERT_EQ(key.size(), static_cast<size_t>(width)) << text;
      keyed.push_back({key, v});
    }
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 1; i < keyed.size(); ++i) {
      EXPECT_LE(keyed[i - 1].second, keyed[i].second) << keyed[i - 1].first << " / " << keyed[i].first;
      if (keyed[i - 1].first == keyed[i].first) {
        EXPECT_EQ(keyed[i - 1].second, keyed[i].second);
      }
    }
  }
}

// A numeric index (bare N 3 field, e.g. the family register's RENTANUM)
// with negative values: seeking a value lands on the smallest value >= it.
TEST(NtxNumericKey, SeeksOnANumericIndexWithNegativeValues) {
  ntxtest::ScratchDir dir;
  std::vector<IndexEntry> entries;
  std::vector<int> values;
  std::mt19937 rng(11);
  for (uint32_t r = 1; r <= 400; ++r) {
    int v = static_cast<int>(rng() % 161) - 80;
    if (v % 3 == 0) continue;  // gaps, so seeks also land between values
    values.push_back(v);
    entries.push_back({NtxNumericKey(std::to_string(v), 3, 0), r});
  }
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::Build(dir.File("NUM.NDX"), {"RENTANUM", 3, 0}, entries, &ix).ok());
  std::sort(values.begin(), values.end());
  for (int want = -90; want <= 90; ++want) {
    std::optional<IndexEntry> got;
    ASSERT_TRUE(ix->SeekGE(NtxNumericKey(std::to_string(want), 3, 0), &got).ok());
    auto it = std::lower_bound(values.begin(), values.end(), want);
    if (it == values.end()) {
      EXPECT_FALSE(got.has_value()) << want;
    } else {
      ASSERT_TRUE(got.has_value()) << want;
      EXPECT_EQ(got->key, NtxNumericKey(std::to_string(*it), 3, 0)) << want;
    }
  }
}

}  // namespace
}  // namespace declarix::table
