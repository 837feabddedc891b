#include "platform/console/form.h"

#include <gtest/gtest.h>

#include "platform/os/cp850.h"

namespace declarix::console {
namespace {

class FormTest : public testing::Test {
 protected:
  FormTest() : form_(con_, env_) { env_.refuse = [this] { ++refusals_; }; }

  Field& Add(int row, int col, Binding var, std::string picture) {
    Field f;
    f.row = row;
    f.col = col;
    f.var = var;
    f.picture = std::move(picture);
    return form_.Add(std::move(f));
  }

  MemoryConsole con_;
  FormEnv env_;
  Form form_;
  int refusals_ = 0;
};

TEST_F(FormTest, MasksTakeWhatTheyAllowAndShowTheValue) {
  struct Case {
    const char* picture;
    enum { kInt, kMoney, kText, kDate } kind;
    const char8_t* initial;  // text fields only
    const char8_t* typed;
    bool negative;
    int64_t want_cents;       // numbers (whole numbers in units)
    const char8_t* want_text; // text fields and dates: the screen
    const char8_t* shown;
  } cases[] = {
      {"999", Case::kInt, u8"", u8"12", false, 12, nullptr, u8" 12"},
      {"999", Case::kInt, u8"", u8"1a2", false, 12, nullptr, u8" 12"},       // letters refused
      {"9,999", Case::kInt, u8"", u8"1234", false, 1234, nullptr, u8"1,234"},
      {"9999,999.99", Case::kMoney, u8"", u8"1234.5", false, 123450, nullptr, u8"   1,234.50"},
      {"9999,999.99", Case::kMoney, u8"", u8"12,5", false, 1250, nullptr, u8"      12.50"},
      {"9999,999.99", Case::kMoney, u8"", u8"x7y", false, 700, nullptr, u8"       7.00"},
      {"999,999,999.99", Case::kMoney, u8"", u8"123456789.99", false, 12345678999, nullptr,
       u8"123,456,789.99"},
      {"9999,999.99", Case::kMoney, u8"", u8"-25", true, -2500, nullptr, u8"     -25.00"},
      {"9999,999.99", Case::kMoney, u8"", u8"-25", false, 2500, nullptr, u8"      25.00"},
      {"9999,999.99", Case::kMoney, u8"", u8"2-5", true, 2500, nullptr, u8"      25.00"},
      {"!!!", Case::kText, u8"   ", u8"añ1", false, 0, u8"AÑ1", u8"AÑ1"},
      {"@!", Case::kText, u8"     ", u8"muñoz", false, 0, u8"MUÑOZ", u8"MUÑOZ"},
      {"!", Case::kText, u8" ", u8"s", false, 0, u8"S", u8"S"},
      {"#", Case::kText, u8" ", u8"x+", false, 0, u8"+", u8"+"},
      {"##", Case::kText, u8"  ", u8"a.b-", false, 0, u8".-", u8".-"},
      {"", Case::kText, u8"    ", u8"Sí a", false, 0, u8"Sí a", u8"Sí a"},
      {"@", Case::kText, u8"  ", u8"ab", false, 0, u8"ab", u8"ab"},
      {"X9X", Case::kText, u8"   ", u8"aQb7c", false, 0, u8"a7c", u8"a7c"},
      {"", Case::kDate, u8"", u8"311218", false, 0, u8"31-12-18", u8"31-12-18"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " typing " +
                 reinterpret_cast<const char*>(c.typed));
    int64_t n = 0;
    Money m;
    std::string text = Cp850(c.initial);
    Date d;
    Binding var = c.kind == Case::kInt ? Binding(&n)
                : c.kind == Case::kMoney ? Binding(&m)
                : c.kind == Case::kText ? Binding(&text)
                : Binding(&d);
    Field& f = Add(10, 20, var, c.picture);
    f.allow_negative = c.negative;
    con_.Type(Cp850(c.typed));
    con_.Press(key::kEnter);
    env_.confirm = true;
    ReadResult r = form_.Read();
    EXPECT_EQ(r.end, ReadEnd::kCompleted);
    EXPECT_FALSE(con_.script_ended());
    switch (c.kind) {
      case Case::kInt: EXPECT_EQ(n, c.want_cents); break;
      case Case::kMoney: EXPECT_EQ(m.cents(), c.want_cents); break;
      case Case::kText: EXPECT_EQ(text, Cp850(c.want_text)); break;
      case Case::kDate: EXPECT_EQ(d.ToDmy(), Cp850(c.want_text)); break;
    }
    std::string shown = Cp850(c.shown);
    EXPECT_EQ(con_.Text(10, 20, static_cast<int>(shown.size())), shown);
  }
}

TEST_F(FormTest, FirstDigitReplacesANumberAndCursorKeysKeepIt) {
  Money m = Money::FromCents(5500);
  int n = 345;
  Add(5, 10, &m, "9999,999.99");
  Add(6, 10, &n, "999");
  env_.confirm = true;
  con_.Type("7");
  con_.Press({key::kEnter, key::kEnd, key::kBackspace});
  con_.Type("9");
  con_.Press(key::kEnter);
  form_.Read();
  EXPECT_EQ(m.cents(), 700);
  EXPECT_EQ(n, 349);  // End, Backspace and a digit edit the old value
}

TEST_F(FormTest, ConfirmOffLeavesAFullFieldConfirmOnWaitsForEnter) {
  int a = 0, b = 0;
  env_.confirm = false;
  Add(5, 10, &a, "99");
  Add(6, 10, &b, "99");
  con_.Type("1234");
  ReadResult r = form_.Read();
  EXPECT_EQ(r.end, ReadEnd::kCompleted);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  EXPECT_FALSE(con_.script_ended());

  env_.confirm = true;
  a = b = 0;
  Add(5, 10, &a, "99");
  Add(6, 10, &b, "99");
  con_.Type("1234");  // stays in the first field: the last position is retyped
  r = form_.Read();
  EXPECT_EQ(r.end, ReadEnd::kInputEnded);
  EXPECT_EQ(con_.Text(5, 10, 2), "14");
  EXPECT_EQ(b, 0);
}

TEST_F(FormTest, ValidationKeepsTheCursorUntilItAccepts) {
  int n = 0;
  int calls = 0;
  Field& f = Add(23, 17, &n, "999");
  f.valid = [&](Form& fm) {
    ++calls;
    EXPECT_EQ(&fm.current(), &fm.field(0));
    return n > 0 && n < 999;
  };
  con_.Type("0");
  con_.Press(key::kEnter);
  con_.Type("999");
  con_.Press(key::kEnter);
  con_.Type("42");
  con_.Press(key::kEnter);
  env_.confirm = true;
  ReadResult r = form_.Read();
  EXPECT_EQ(r.end, ReadEnd::kCompleted);
  EXPECT_EQ(n, 42);
  EXPECT_EQ(calls, 3);
}

TEST_F(FormTest, PreValidationSkipsFieldsBothWays) {
  int a = 0, b = 0, c = 0;
  std::vector<std::string> entered;
  Field& fa = Add(5, 10, &a, "9");
  fa.when = [&](Form&) { entered.push_back("a"); return true; };
  Field& fb = Add(6, 10, &b, "9");
  fb.when = [&](Form&) { entered.push_back("b"); return false; };
  Field& fc = Add(7, 10, &c, "9");
  fc.when = [&](Form&) { entered.push_back("c"); return true; };
  env_.confirm = true;
  con_.Type("1");
  con_.Press(key::kEnter);  // to c, skipping b
  con_.Type("3");
  con_.Press(key::kUp);     // back to a, skipping b
  con_.Type("4");
  con_.Press({key::kEnter, key::kEnter});  // a -> c -> end
  ReadResult r = form_.Read();
  EXPECT_EQ(r.end, ReadEnd::kCompleted);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(entered, (std::vector<std::string>{"a", "b", "c", "b", "a", "b", "c"}));
}

TEST_F(FormTest, MovementKeysAtTheEdgesAndTheKeysThatEndTheForm) {
  struct Case {
    std::vector<Key> keys;
    ReadEnd end;
    Key last;
    int a, b;
  } cases[] = {
      {{'1', key::kUp, '2', key::kPgDn}, ReadEnd::kCompleted, key::kPgDn, 2, 0},
      {{'1', key::kDown, '5', key::kDown, '6', key::kEnter}, ReadEnd::kCompleted, key::kEnter, 1, 6},
      {{'1', key::kPgUp}, ReadEnd::kCompleted, key::kPgUp, 1, 0},
      {{'1', key::kCtrlW}, ReadEnd::kCompleted, key::kCtrlW, 1, 0},
      {{'1', key::kEscape, key::kEscape}, ReadEnd::kInputEnded, key::kScriptEnd, 0, 0},
  };
  for (const auto& c : cases) {
    MemoryConsole con;
    Form form(con, env_);
    env_.confirm = true;
    int a = 0, b = 0;
    Field fa;
    fa.row = 1; fa.var = &a; fa.picture = "9";
    Field fb;
    fb.row = 2; fb.var = &b; fb.picture = "9";
    form.Add(fa);
    form.Add(fb);
    for (Key k : c.keys) con.Press(k);
    ReadResult r = form.Read();
    SCOPED_TRACE(KeyName(c.keys[1]));
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.last_key, c.last);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
}

TEST_F(FormTest, HandlersSeeTheTypedValueChangeItAndEndTheForm) {
  int n = 0;
  int b = 0;
  Money seen;
  env_.keys.Bind('+', [&](Form& fm) {
    seen = fm.current().number();
    EXPECT_EQ(fm.key(), '+');
    fm.current().SetNumber(Money::Units(999));
    fm.End(7);
  });
  Add(23, 17, &n, "999");
  Add(22, 17, &b, "999");
  env_.confirm = true;
  con_.Type("12+");
  ReadResult r = form_.Read();
  EXPECT_EQ(r.end, ReadEnd::kEnded);
  EXPECT_EQ(r.code, 7);
  EXPECT_EQ(r.last_key, '+');
  EXPECT_EQ(seen, Money::Units(12));
  EXPECT_EQ(n, 999);
  EXPECT_EQ(con_.Text(23, 17, 3), "999");
  EXPECT_EQ(form_.size(), 0u);  // the form is ready for the next group
}

TEST_F(FormTest, AHandlerThatDoesNotEndTheFormLetsEditingGoOn) {
  int n = 0;
  env_.keys.Bind('*', [&](Form& fm) { fm.current().SetNumber(Money::Units(40)); });
  Add(3, 3, &n, "999");
  env_.confirm = true;
  con_.Press({'*', key::kHome});
  con_.Type("2");
  con_.Press(key::kEnter);
  form_.Read();
  EXPECT_EQ(n, 240);  // the handler's value is edited, not cleared
}

TEST_F(FormTest, AHandlerMayUnbindItselfAndEscapeNeedsAHandler) {
  std::string t = " ";
  int runs = 0;
  env_.keys.Bind(key::kEscape, [&](Form& fm) {
    ++runs;
    fm.env().keys.Unbind(key::kEscape);
    fm.End();
  });
  Add(1, 1, &t, "!");
  con_.Press(key::kEscape);
  EXPECT_EQ(form_.Read().end, ReadEnd::kEnded);
  EXPECT_EQ(runs, 1);
  Add(1, 1, &t, "!");
  con_.Press({key::kEscape, 'a', key::kEnter});
  env_.confirm = true;
  EXPECT_EQ(form_.Read().end, ReadEnd::kCompleted);
  EXPECT_EQ(t, "A");
}

TEST_F(FormTest, ValidationMayEndTheForm) {
  int a = 0, b = 0;
  Field& fa = Add(1, 1, &a, "9");
  fa.valid = [&](Form& fm) {
    if (a == 0) fm.End(3);
    return true;
  };
  Add(2, 1, &b, "9");
  env_.confirm = true;
  con_.Press(key::kEnter);
  ReadResult r = form_.Read();
  EXPECT_EQ(r.end, ReadEnd::kEnded);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(con_.pending_keys(), 0u);
}

TEST_F(FormTest, ImpossibleDatesAreRefused) {
  Date d;
  Add(8, 30, &d, "");
  env_.confirm = true;
  con_.Type("310218");
  con_.Press(key::kEnter);        // 31-02-18 does not exist: stays
  con_.Press(key::kHome);
  con_.Type("28");
  con_.Press(key::kEnter);
  ReadResult r = form_.Read();
  EXPECT_EQ(r.end, ReadEnd::kCompleted);
  EXPECT_EQ(refusals_, 1);
  EXPECT_EQ(d, Date::FromYmd(2018, 2, 28));
  EXPECT_EQ(con_.Text(8, 30, 8), "28-02-18");
}

TEST_F(FormTest, InsertModeAndDeleteShiftTheText) {
  std::string t = "ACDE ";
  Add(4, 4, &t, "@!");
  env_.confirm = true;
  con_.Press({key::kRight, key::kIns});
  con_.Type("b");
  con_.Press({key::kIns, key::kEnd, key::kLeft, key::kDel, key::kEnter});
  form_.Read();
  EXPECT_EQ(t, "ABCE ");
  EXPECT_FALSE(env_.insert);
}

TEST_F(FormTest, AFormWithoutEditableFieldsEndsAtOnce) {
  int a = 0;
  Field& f = Add(1, 1, &a, "9");
  f.when = [](Form&) { return false; };
  ReadResult r = form_.Read();
  EXPECT_EQ(r.end, ReadEnd::kCompleted);
  EXPECT_FALSE(con_.script_ended());
  EXPECT_EQ(form_.Read().end, ReadEnd::kCompleted);  // empty form
}

}  // namespace
}  // namespace declarix::console
