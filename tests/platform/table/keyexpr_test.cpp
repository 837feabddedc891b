// Key expressions of the program: parsing, key text and errors.
#include "platform/table/keyexpr.h"

#include <gtest/gtest.h>

#include "platform/table/table_support.h"

namespace declarix::table {
namespace {

// A record of the items table with the given field texts.
std::string Record(const dbf::Layout& l, std::vector<std::pair<std::string, std::string>> values) {
  // Unnamed fields stay blank. Each text is padded or cut to its field's width before it is placed
  // at that field's offset, so a long text cannot spill into the next field.
  std::string rec(l.record_length, ' ');
  for (auto& [name, text] : values) {
    for (size_t i = 0; i < l.fields.size(); ++i) {
      // Names must match exactly; a name not in the layout is skipped without error.
      if (l.fields[i].name != name) continue;
      std::string t = text;
      t.resize(static_cast<size_t>(l.fields[i].width), ' ');
      rec.replace(l.offsets[i], t.size(), t);
    }
  }
  return rec;
}

TEST(KeyExpr, KeysOfTheProgram) {
  dbf::Layout l = dbf::MakeLayout(testing::ItemsStructure());
  std::string rec = Record(l, {{"RENTANUM", "  5"}, {"DECLANUM", "1"}, {"APARTADO", "A "},
                               {"CLAVE", "B "}, {"ELEMENTO", " 12"}, {"VALOR", "       -12.50"},
                               {"TEXTO", "GARCIA"}});
  struct Case {
    const char* expr;
    const char* key;
    bool numeric;
    int decimals;
  };
  // Worked case: str(RENTANUM,3) of "  5" is "  5", str(DECLANUM,1) is "1" and APARTADO is "A ",
  // giving "  51A ". The second case shows that function and field names ignore case and that
  // blanks inside the parentheses are allowed.
  const Case cases[] = {
      {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", "  51A ", false, 0},
      {"STR( rentanum , 3 )+apartado+Str(DECLANUM,1)", "  5A 1", false, 0},
      {"str(RENTANUM,3)+str(DECLANUM,1)+CLAVE", "  51B ", false, 0},
      {"RENTANUM", "005", true, 0},
      {"CLAVE", "B ", false, 0},
      {"str(ELEMENTO,1)", "*", false, 0},  // does not fit: asterisks, as str() gives
      {"str(VALOR,4)", " -13", false, 0},   // whole units, half away from zero
      {"VALOR", ",,,,,,,,,+*.',", true, 2},  // -12.50: digits d -> 0x2C - d
  };
  for (const Case& c : cases) {
    KeyExpr k;
    Status s = KeyExpr::Parse(c.expr, l, &k);
    ASSERT_TRUE(s.ok()) << c.expr << ": " << s.ToString();
    EXPECT_EQ(k.Evaluate(rec.data()), c.key) << c.expr;
    EXPECT_EQ(k.length(), static_cast<int>(std::string(c.key).size())) << c.expr;
    EXPECT_EQ(k.numeric(), c.numeric) << c.expr;
    EXPECT_EQ(k.decimals(), c.decimals) << c.expr;
  }
  KeyExpr name;
  ASSERT_TRUE(KeyExpr::Parse("TEXTO+str(DECLANUM,1)", l, &name).ok());
  // TEXTO keeps all 70 of its characters, trailing blanks included, before the one-character
  // declarant, for a key of 71.
  EXPECT_EQ(name.length(), 71);
  EXPECT_EQ(name.Evaluate(rec.data()), "GARCIA" + std::string(64, ' ') + "1");
}

TEST(KeyExpr, StrOfAnyNumericText) {
  struct Case {
    const char* text;
    int decimals, width;
    const char* str;
  };
  // Traces: " -0" and "   " both give "  0", since blanks read as zero and the sign of zero is
  // dropped. "007" loses its leading zeros. "123" needs 3 places in width 2, and "abc" is not a
  // number, so both give asterisks the full width. " 2.50" rounds to 3.
  const Case cases[] = {
      {"  5", 0, 3, "  5"},  {"  -7", 0, 3, " -7"}, {"   ", 0, 3, "  0"},  {"007", 0, 3, "  7"},
      {" -0", 0, 3, "  0"},  {"0", 0, 2, " 0"},     {"123", 0, 2, "**"},   {"-12", 0, 2, "**"},
      {" 2.50", 2, 3, "  3"}, {"-2.50", 2, 3, " -3"}, {"abc", 0, 3, "***"}, {"*****", 2, 3, "***"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StrOfFieldText(c.text, c.decimals, c.width), c.str) << "\"" << c.text << "\"";
}

TEST(KeyExpr, RefusesWhatItCannotEvaluate) {
  dbf::Layout l = dbf::MakeLayout(testing::ItemsStructure());
  // Rejected: an unknown field or function, str of a character field, + joining numeric and
  // character terms, a missing width or parenthesis, a dangling +, empty text, two terms with no
  // operator, and width 0.
  for (const char* bad : {"NOSUCH", "str(APARTADO,2)", "RENTANUM+APARTADO", "str(RENTANUM)",
                          "str(RENTANUM,3", "APARTADO+", "", "APARTADO APARTADO",
                          "str(NOSUCH,3)+APARTADO", "upper(APARTADO)", "str(RENTANUM,0)"}) {
    KeyExpr k;
    EXPECT_TRUE(KeyExpr::Parse(bad, l, &k).IsInvalidArgument()) << bad;
  }
}

TEST(KeyExpr, NumericSeekTextIsEncodedLikeTheKey) {
  dbf::Layout l = dbf::MakeLayout(testing::ItemsStructure());
  KeyExpr k;
  ASSERT_TRUE(KeyExpr::Parse("RENTANUM", l, &k).ok());
  // SeekText pads "5" to "005", the form the numeric key is stored in, so the seek can match
  // stored keys.
  EXPECT_EQ(k.SeekText("5"), "005");
  EXPECT_EQ(k.SeekText("998"), "998");
}

}  // namespace
}  // namespace declarix::table
