// Every option of the main menu, its sub-menus and the family menu either
// runs its routine or says on row 23 why it cannot: after the option's key
// the screen must show something else than the menu it was chosen from.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "office/finish_fixture.h"
#include "office/routines.h"
#include "shell/red.h"

namespace declarix::office {
namespace {

using testing::Fields;
using testing::Station;

class MenuWalk : public ::testing::Test {
 protected:
  // Runs the main menu on `keys` (the script ends after them) and returns
  // the screens shown when each key was asked for, and the one after.
  std::vector<std::string> Run(const std::vector<std::string>& keys) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/menuwalk_" +
                            std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> screens;
    {
      Station st(dir);
      st.Start();
      // A family with both returns finished, so that every family option
      // is allowed.
      st.AddFamily(1, {{0, "GARCIA PONS ANA"}, {1, "GARCIA PONS ANA"}},
                   Fields{{"ELEDECLAR", "I"}}, "I ");
      st.Work(1, 1, Money::Units(20000), Money::Units(2000));
      for (const auto& k : keys) st.Keys({k});
      st.con().screens.clear();
      st.con().prompts.clear();
      st.con().record_every_key = true;
      shell::RedMainMenu(st.sh(), Routines());
      screens = st.con().screens;
    }
    std::filesystem::remove_all(dir);
    return screens;
  }
};

TEST_F(MenuWalk, EveryOptionShowsSomething) {
  struct Path {
    std::vector<std::string> keys;  // the last one is the option tried
  };
  std::vector<Path> paths;
  for (const char* main : {"1", "2", "3", "4", "5", "6"}) paths.push_back({{main}});
  for (const char* sub : {"1", "2", "4", "6", "8"}) paths.push_back({{"4", sub}});
  for (const char* sub : {"1", "2", "3", "4"}) paths.push_back({{"5", sub}});
  for (const char* sub : {"1", "2", "3", "4", "5", "6", "7"}) paths.push_back({{"6", sub}});
  for (const char* fam : {"1", "2", "3", "4", "5", "6", "7", "8"})
    paths.push_back({{"1", "1", "<Enter>", fam}});

  for (const Path& p : paths) {
    std::string name;
    for (const auto& k : p.keys) name += k + " ";
    const std::vector<std::string> screens = Run(p.keys);
    // screens[i] was shown when key i was asked for; the option's key is
    // the last one, so what followed it is screens[n].
    const size_t n = p.keys.size();
    ASSERT_GT(screens.size(), n) << name << ": nothing was asked after the option";
    EXPECT_NE(screens[n], screens[n - 1]) << name << ": the menu was redrawn as it was\n"
                                          << screens[n];
  }
}

}  // namespace
}  // namespace declarix::office
