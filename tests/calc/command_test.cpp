// The calc and calc-wealth commands: JSON output, exit statuses, messages,
// and that they write nothing.

#include "calc/calc_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calc/family_fixture.h"

namespace declarix::calc {
namespace {

using namespace money_literals;
using fixture::DataDir;
using table::Table;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

Outcome Call(bool wealth, const std::string& dir, std::vector<std::string> args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome r;
  r.status = wealth ? CalcWealthCommand(dir, args, out, err) : CalcCommand(dir, args, out, err);
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  return r;
}

// The text of a JSON value by key (a number, a string with its quotes, or
// an array with its brackets); empty when the key is absent.
std::string Value(const std::string& json, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  const size_t at = json.find(k);
  if (at == std::string::npos) return "";
  size_t b = at + k.size(), e = b;
  if (json[b] == '[') {
    e = json.find(']', b) + 1;
  } else if (json[b] == '"') {
    e = json.find('"', b + 1) + 1;
  } else {
    while (e < json.size() && json[e] != ',' && json[e] != '}') ++e;
  }
  return json.substr(b, e - b);
}

std::vector<std::string> Elements(const std::string& array) {
  std::vector<std::string> out;
  std::stringstream ss(array.substr(1, array.size() - 2));
  std::string item;
  while (std::getline(ss, item, ',')) out.push_back(item);
  return out;
}

// Family 5, region 7: one declarant with 30000 of work income and 4500
// withheld. 28000 x state scale: 3282.75; region 7 has the state scale:
// 3282.75; minimum 5550: 527.25 each. Gross 5511.00; result 1011.00.
void OneEarner(DataDir& d) {
  d.Person(5, 0, [](Table& t) { DataDir::Put(t.PutNumber("COMUNIDAD", 7)); });
  d.Person(5, 1, [](Table& t) { DataDir::Put(t.PutNumber("COMUNIDAD", 7)); });
  d.Item(5, 1, "A ", {{4, 30000.00_eur}, {2, 4500.00_eur}});
  d.Wealth(5, 1, "D ", 2500000.00_eur);
}

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OneEarner(dir_);
    dir_.Close();
  }
  DataDir dir_;
};

TEST_F(CommandTest, IncomeReturnAsJson) {
  const Outcome r = Call(false, dir_.path(), {"5", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.out.back(), '\n');
  EXPECT_EQ(r.out.front(), '{');
  EXPECT_EQ(Value(r.out, "MCLADEC"), "\"O\"");
  EXPECT_EQ(Value(r.out, "MOBLDEC"), "\"+\"");
  // (3282.75 - 527.25) / 28000 = 9.841 % each share, 5511 / 28000 = 19.682 %
  EXPECT_EQ(Value(r.out, "MTIPMEDA"), "9.84");
  EXPECT_EQ(Value(r.out, "MTIPMEDB"), "9.84");
  EXPECT_EQ(Value(r.out, "MTIPMEDC"), "19.68");
  const std::vector<std::string> liqui = Elements(Value(r.out, "A_LIQUI"));
  ASSERT_EQ(liqui.size(), 248u);
  EXPECT_EQ(liqui[1 - 1], "30000.00");
  EXPECT_EQ(liqui[50 - 1], "5511.00");
  EXPECT_EQ(liqui[87 - 1], "4500.00");
  EXPECT_EQ(liqui[220 - 1], "1011.00");
  EXPECT_EQ(liqui[109 - 1], "15.00");  // rates kept in percent
  EXPECT_EQ(liqui[8 - 1], "0.00");
  const std::vector<std::string> pages = Elements(Value(r.out, "A_PAGINA"));
  ASSERT_EQ(pages.size(), 24u);
  EXPECT_EQ(pages[0], "1");
  EXPECT_EQ(pages[1], "1");
  EXPECT_EQ(pages[2], "0");
  const std::vector<std::string> flags = Elements(Value(r.out, "A_APARTADO"));
  ASSERT_EQ(flags.size(), 46u);
  EXPECT_EQ(flags[0], "1");
  EXPECT_EQ(flags[1], "0");

  // The joint return of a family of one declarant: the 2150 reduction.
  const Outcome joint = Call(false, dir_.path(), {"5", "0", "--mode", "SI"});
  ASSERT_EQ(joint.status, 0) << joint.err;
  EXPECT_EQ(Elements(Value(joint.out, "A_LIQUI"))[42 - 1], "2150.00");
  // Mode "NO" with nothing stored: no withholdings.
  const Outcome stored = Call(false, dir_.path(), {"--mode", "NO", "5", "1"});
  ASSERT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(Elements(Value(stored.out, "A_LIQUI"))[220 - 1], "5511.00");
}

TEST_F(CommandTest, WealthReturnAsJson) {
  const Outcome r = Call(true, dir_.path(), {"5", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> keys = Elements(Value(r.out, "A_LIQUIPAT"));
  ASSERT_EQ(keys.size(), 24u);
  EXPECT_EQ(keys[6 - 1], "2500000.00");
  EXPECT_EQ(Value(r.out, "MTOTBIE"), "2500000.00");
  EXPECT_EQ(Value(r.out, "MBASIMP"), "2500000.00");
  EXPECT_EQ(Value(r.out, "MDEDGEN"), "700000.00");
  EXPECT_EQ(Value(r.out, "MBASLIQ"), "1800000.00");
  // 8523.36 + 463000.49 x 1.30 % (6019.01) = 14542.37; the income return is
  // still in preparation (ELEDECLAR blank): no reduction by the joint limit
  EXPECT_EQ(Value(r.out, "MCUOINT"), "14542.37");
  EXPECT_EQ(Value(r.out, "MCUOING"), "14542.37");
  EXPECT_EQ(Value(r.out, "MOBLDEC"), "\"+\"");
}

TEST_F(CommandTest, ExitStatuses) {
  struct Case {
    bool wealth;
    std::vector<std::string> args;
    int status;
    const char* err;  // part of the message on stderr
  } cases[] = {
      {false, {}, 2, "uso:"},
      {false, {"5"}, 2, "uso:"},
      {false, {"5", "1", "2"}, 2, "uso:"},
      {false, {"x5", "1"}, 2, "uso:"},
      {false, {"0", "1"}, 2, "uso:"},
      {false, {"999", "1"}, 2, "uso:"},
      {false, {"5", "9"}, 2, "uso:"},
      {false, {"5", "1", "--mode"}, 2, "uso:"},
      {false, {"5", "1", "--mode", "si"}, 2, "uso:"},
      {false, {"5", "1", "--mode", "SI", "--mode", "NO"}, 2, "uso:"},
      {true, {"5", "0"}, 2, "uso:"},
      {true, {"5", "1", "--mode", "SI"}, 2, "uso:"},
      {false, {"6", "1"}, 3, "no existe la familia 6\n"},
      {false, {"5", "2"}, 3, "no existe el declarante 2 de la familia 5\n"},
      {true, {"6", "1"}, 3, "no existe la familia 6\n"},
      {true, {"5", "3"}, 3, "no existe el declarante 3 de la familia 5\n"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const auto& a : c.args) words += a + " ";
    const Outcome r = Call(c.wealth, dir_.path(), c.args);
    EXPECT_EQ(r.status, c.status) << words;
    EXPECT_EQ(r.out, "") << words;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << words << ": " << r.err;
    if (c.status == 3) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << words;
    }
  }
}

// Missing tables: status 1. A missing index is built from its key, as the
// start-up builds it, and the return is computed.
TEST_F(CommandTest, FailuresOfTheData) {
  testing::TempDir empty;
  Outcome r = Call(false, empty.path(), {"5", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("RENTA18"), std::string::npos) << r.err;

  Outcome before = Call(false, dir_.path(), {"5", "1"});
  std::filesystem::remove(dir_.File("IMPRE18.NDX"));
  r = Call(false, dir_.path(), {"5", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, before.out);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("IMPRE18.NDX")));
}

TEST_F(CommandTest, DamagedRecords) {
  // The work item's VALOR4 filled with "*" (an amount too wide for it).
  dir_.Overwrite("RENTA18.DBF", 1, store::kRentaValorBase + 4, "**************");
  Outcome r = Call(false, dir_.path(), {"5", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("VALOR4"), std::string::npos) << r.err;
  // Fourteen digits with no room for the point: too wide as well.
  dir_.Overwrite("RENTA18.DBF", 1, store::kRentaValorBase + 4, "99999999999999");
  r = Call(false, dir_.path(), {"5", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("VALOR4: amount wider than the field"), std::string::npos) << r.err;
  // The widest amount the field holds is computed.
  dir_.Overwrite("RENTA18.DBF", 1, store::kRentaValorBase + 4, "99999999999.99");
  r = Call(false, dir_.path(), {"5", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Elements(Value(r.out, "A_LIQUI"))[1 - 1], "99999999999.99");
  // Wealth needs only the wealth items: still computed.
  EXPECT_EQ(Call(true, dir_.path(), {"5", "1"}).status, 0);
  // The family's region not a number.
  dir_.Overwrite("LISTA18.DBF", 1, 16, "x1");
  r = Call(true, dir_.path(), {"5", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("COMUNIDAD"), std::string::npos) << r.err;
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    files[e.path().filename().string()] = ss.str();
  }
  return files;
}

TEST_F(CommandTest, WritesNothing) {
  const auto before = Snapshot(dir_.path());
  EXPECT_EQ(Call(false, dir_.path(), {"5", "1"}).status, 0);
  EXPECT_EQ(Call(false, dir_.path(), {"5", "0", "--mode", "NO"}).status, 0);
  EXPECT_EQ(Call(true, dir_.path(), {"5", "1"}).status, 0);
  EXPECT_EQ(Call(false, dir_.path(), {"6", "1"}).status, 3);
  EXPECT_TRUE(Snapshot(dir_.path()) == before);
}

}  // namespace
}  // namespace declarix::calc
