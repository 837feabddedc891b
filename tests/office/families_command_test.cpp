// `declarix families --json`: the states of the register as an office's
// tools read them, the --state selections, and refused calls.
#include "office/families_command.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "office/finish_fixture.h"
#include "platform/os/file.h"

namespace declarix::office {
namespace {

using testing::Station;
using testing::TempDir;

struct Outcome {
  int status = 0;
  std::string out, err;
};

Outcome Families(const std::string& dir, std::vector<std::string> args) {
  TempDir tmp;
  FILE* out = std::fopen(tmp.File("out").c_str(), "w+");
  FILE* err = std::fopen(tmp.File("err").c_str(), "w+");
  Outcome r;
  r.status = FamiliesCommand(dir, args, out, err);
  std::fclose(out);
  std::fclose(err);
  EXPECT_TRUE(os::ReadWholeFile(tmp.File("out"), &r.out).ok());
  EXPECT_TRUE(os::ReadWholeFile(tmp.File("err"), &r.err).ok());
  return r;
}

// The family numbers listed, in order.
std::vector<int> Numbers(const std::string& json) {
  std::vector<int> out;
  for (size_t at = 0; (at = json.find("\n{\"number\":", at)) != std::string::npos; ++at)
    out.push_back(std::atoi(json.c_str() + at + 11));
  return out;
}

class FamiliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Station w(dir_.path());
    w.Start();
    // 1 in preparation; 2 joint, printed, wealth finished; 3 separate,
    // not printed, wealth printed; 4 not activated.
    w.AddFamily(1, {{0, "MUÑOZ PEÑA ANA"}, {1, "MUÑOZ PEÑA ANA"}});
    w.AddFamily(2, {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "RUIZ SOL EVA"}},
                {{"ELEDECLAR", "C"}, {"RENIMPRES", "+O"}}, "- ");
    w.AddFamily(3, {{0, "PEREZ \"EL CHICO\" LUIS"}, {1, "PEREZ \"EL CHICO\" LUIS"}, {2, "SANZ MAR"}},
                {{"ELEDECLAR", "S"}}, "+ ");
    w.AddFamily(4, {{0, "NUEVO NUEVO PEDRO"}, {1, "NUEVO NUEVO PEDRO"}}, {{"ELEDECLAR", "0"}});
    EXPECT_TRUE(w.areas().CloseAll().ok());
  }
  TempDir dir_;
};

TEST_F(FamiliesTest, EveryFamilyWithItsStatesAndDeclarants) {
  const Outcome r = Families(dir_.path(), {"--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Numbers(r.out), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_NE(r.out.find("{\"number\":1,\"name\":\"MUÑOZ PEÑA ANA\",\"reserved\":false,"
                       "\"income\":{\"state\":\"in_preparation\",\"filing\":null,\"printed\":false,"
                       "\"archived\":false,\"printed_mark\":\"\"},"
                       "\"wealth\":{\"state\":\"not_activated\",\"mark\":\"0\"},"
                       "\"declarants\":[{\"number\":1,\"name\":\"MUÑOZ PEÑA ANA\",\"printed_mark\":\"\"}]}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"number\":2,\"name\":\"GARCIA LOPEZ JUAN\",\"reserved\":false,"
                       "\"income\":{\"state\":\"finished\",\"filing\":\"C\",\"printed\":true,"
                       "\"archived\":false,\"printed_mark\":\"+O\"},"
                       "\"wealth\":{\"state\":\"finished\""),
            std::string::npos)
      << r.out;
  // Quotes in a name are escaped; the wealth return printed.
  EXPECT_NE(r.out.find("\"name\":\"PEREZ \\\"EL CHICO\\\" LUIS\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"wealth\":{\"state\":\"printed\",\"mark\":\"+\"}"), std::string::npos);
  EXPECT_NE(r.out.find("{\"number\":2,\"name\":\"SANZ MAR\""), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 3), "]}\n");
}

TEST_F(FamiliesTest, StateSelections) {
  struct Case {
    const char* state;
    std::vector<int> families;
  };
  const Case cases[] = {
      {"unfinished", {1}},  // income in preparation (4 is not activated)
      {"finished", {2, 3}},
      {"pending", {3}},  // separate returns whose marks are not "+"
      {"printed", {2}},
  };
  for (const Case& c : cases) {
    const Outcome r = Families(dir_.path(), {"--state", c.state, "--json"});
    ASSERT_EQ(r.status, 0) << c.state << r.err;
    EXPECT_EQ(Numbers(r.out), c.families) << c.state << "\n" << r.out;
  }
}

TEST_F(FamiliesTest, RefusedCalls) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--state", "pending"}, {"--state", "odd", "--json"},
        {"--json", "extra"}}) {
    const Outcome r = Families(dir_.path(), args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("uso:"), std::string::npos);
  }
  TempDir empty;
  const Outcome r = Families(empty.path(), {"--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
}

}  // namespace
}  // namespace declarix::office
