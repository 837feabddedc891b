// The calculator on "+" in amount fields.
#include <gtest/gtest.h>

#include "platform/os/cp850.h"
#include "shell/kit.h"

namespace declarix::shell {
namespace {

namespace key = console::key;
using console::Key;

const Key kProbe = console::FunctionKey(9);
const Key kWindowProbe = console::FunctionKey(8);

class CalcTest : public testing::Test {
 protected:
  CalcTest() : sh_(s_, con_) {
    s_.mem.MMEMAVISO = "\a";
    s_.mem.MMEMCONFIR = "-";
    ConfirmFromSettings(sh_);
    // A probe key: records what the calculator shows while it waits.
    SetKey(sh_, kProbe, [this](Shell&, console::Form&) {
      marks_ += con_.Text(16, 17, 1);
      totals_.push_back(con_.Text(16, 2, 15));
    });
  }

  // Reads one amount field with help kind 4 ("+" opens the calculator); the
  // keys after the calculator end the form.
  console::ReadResult ReadAmount(const std::vector<Key>& keys) {
    F_GET(sh_, 10, 50, "A_ELEMENTO[3]", &amount_, "9999,999.99",
          [this](console::Form&) { return F_WHEN(sh_, 4, ""); });
    for (Key k : keys) con_.Press(k);
    return ReadGets(sh_);
  }
  static std::vector<Key> Keys(std::string_view typed) {
    std::vector<Key> v;
    for (char c : typed) v.push_back(console::CharKey(c));
    return v;
  }
  static std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }

  Session s_;
  console::MemoryConsole con_;
  Shell sh_;
  Money amount_ = Money::Units(50);
  std::string marks_;
  std::vector<std::string> totals_;
};

TEST_F(CalcTest, CalculationsStoreTheTotalOnEnter) {
  struct Case {
    const char* what;
    std::vector<Key> keys;  // after "+" opened the calculator
    int64_t cents;
  } cases[] = {
      {"sum and difference", Join({Keys("10.5+2.25-1"), {key::kEnter}}), 1175},
      {"division rounds half away", Join({Keys("10/3"), {key::kEnter}}), 333},
      {"product", Join({Keys("1.5*3"), {key::kEnter}}), 450},
      {"field value is the first operand", Join({Keys("+"), {key::kEnter}}), 5000},
      {"percent of a product", Join({Keys("200*15%"), {key::kEnter}}), 3000},
      {"percent added", Join({Keys("200*15%+"), {key::kEnter}}), 23000},
      {"percent subtracted", Join({Keys("200*15%-"), {key::kEnter}}), 17000},
      // Without a product the percentage applies to the total so far, which
      // starts again from 0.
      {"percent of a sum", Join({Keys("200+15%+"), {key::kEnter}}), 215},
      {"percent of a percent rounds to the cent", Join({Keys("50%%"), {key::kEnter}}), 1},
      {"PgDn stores as Enter", Join({Keys("7"), {key::kPgDn}}), 700},
      {"PgUp stores as Enter", Join({Keys("8"), {key::kPgUp}}), 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    amount_ = Money::Units(50);
    sh_.env.keys.Bind('+', nullptr);
    console::ReadResult r = ReadAmount(Join({{console::CharKey('+')}, c.keys, {key::kEnter}}));
    EXPECT_EQ(r.end, console::ReadEnd::kCompleted);
    EXPECT_EQ(amount_.cents(), c.cents);
    EXPECT_EQ(con_.pending_keys(), 0u);
    EXPECT_TRUE(sh_.A_VENTANA.empty());  // the window is closed
  }
}

TEST_F(CalcTest, DivisionByZeroShowsEAndLeavesTheFieldUntilAValidResult) {
  std::vector<Key> keys = Join({{console::CharKey('+')}, Keys("100/0"), {key::kEnter, kProbe},
                                Keys("5"), {key::kEnter}, {key::kEnter}});
  console::ReadResult r = ReadAmount(keys);
  EXPECT_EQ(r.end, console::ReadEnd::kCompleted);
  EXPECT_EQ(marks_, "E");
  ASSERT_EQ(totals_.size(), 1u);
  EXPECT_EQ(totals_[0], "          0.00+");  // total 0, operator "+"
  EXPECT_EQ(amount_, Money::Units(5));
  EXPECT_GE(con_.bells(), 1);
}

TEST_F(CalcTest, TotalAboveTheLimitShowsEAndStartsAgain) {
  std::vector<Key> keys = Join({{console::CharKey('+')}, Keys("999999999*2"), {key::kEnter, kProbe},
                                {key::kEscape}, {key::kEnter}});
  ReadAmount(keys);
  EXPECT_EQ(marks_, "E");
  EXPECT_EQ(amount_, Money::Units(50));  // Escape: the field keeps its value
}

TEST_F(CalcTest, WindowShowsTheKeysAndCloses) {
  con_.Fill(console::kWholeScreen, '.', console::Attr{});
  F_GET(sh_, 10, 50, "MIMPORTE", &amount_, "9999,999.99",
        [this](console::Form&) { return F_WHEN(sh_, 4, ""); });
  std::vector<std::string> window;
  SetKey(sh_, kWindowProbe, [&](Shell&, console::Form&) {
    for (int r = 13; r <= 24; ++r) window.push_back(con_.TextUtf8(r, 0, 19));
  });
  con_.Press({console::CharKey('+'), kWindowProbe, key::kEscape, key::kEnter});
  ReadGets(sh_);
  ASSERT_EQ(window.size(), 12u);
  EXPECT_EQ(window[0], "╔═════════════════╗");
  EXPECT_EQ(window[1], "║░░ CALCULADORA ░░║");
  EXPECT_EQ(window[3], "║           0.00+ ║");  // total 0, operator "+"
  EXPECT_EQ(window[4], "║          50.00  ║");  // the operand: the field's value
  EXPECT_EQ(window[5], "║═════════════════║");
  EXPECT_EQ(window[6], "║ [%] [/] [*] [-] ║");
  EXPECT_EQ(window[9], "║ [1] [2] [3]     ║");
  EXPECT_EQ(window[10], "║ [  0  ] [.] [=] ║");
  EXPECT_EQ(window[11], "╚═════════════════╝");
  EXPECT_EQ(sh_.MCAMPOGET, "MIMPORTE");
  // Closed: what the window covered is back.
  EXPECT_EQ(con_.Text(13, 0, 19), std::string(19, '.'));
  EXPECT_FALSE(sh_.env.confirm);  // MMEMCONFIR "-"
  // After the calculator: Escape leaves the element, "+" opens it again,
  // its operator keys are free.
  EXPECT_TRUE(sh_.env.keys.bound(key::kEscape));
  EXPECT_TRUE(sh_.env.keys.bound('+'));
  for (char k : {'-', '*', '/', '%'}) EXPECT_FALSE(sh_.env.keys.bound(console::CharKey(k))) << k;
}

TEST_F(CalcTest, TextFieldsDoNotOpenTheCalculator) {
  std::string text = "    ";
  SetKey(sh_, '+', F_CALCULA);
  F_GET(sh_, 10, 50, "MTEXTO", &text, "@!");
  console::Region before = con_.SaveScreen();
  con_.Press({console::CharKey('+'), key::kEnter});
  console::ReadResult r = ReadGets(sh_);
  EXPECT_EQ(r.end, console::ReadEnd::kCompleted);
  EXPECT_EQ(text, "    ");
  EXPECT_TRUE(sh_.A_VENTANA.empty());
  EXPECT_EQ(con_.SaveScreen().cells, before.cells);
  EXPECT_TRUE(sh_.env.keys.bound('+'));
}

TEST_F(CalcTest, RunningOutOfKeysLeavesTheFieldAndClosesTheWindow) {
  ReadAmount(Join({{console::CharKey('+')}, Keys("12+3")}));
  EXPECT_TRUE(con_.script_ended());
  EXPECT_EQ(amount_, Money::Units(50));
  EXPECT_TRUE(sh_.A_VENTANA.empty());
}

}  // namespace
}  // namespace declarix::shell
