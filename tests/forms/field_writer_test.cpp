// The field writer and its filters: boxes as the agency's import reads them,
// and the characters that survive into Windows-1252.

#include <gtest/gtest.h>

#include <string>

#include "forms/field_writer.h"
#include "platform/os/cp850.h"

namespace declarix::forms {
namespace {

using namespace money_literals;
using namespace cp850_literals;

std::string Amount(Money m) {
  SubmissionLine l;
  F_IMPR(l, m);
  return l.text();
}

TEST(FieldWriter, AmountsAreCentsInThirteenCharacters) {
  struct Case {
    Money value;
    const char* box;
  } cases[] = {
      {-(1234.50_eur), "N000000123450"},
      {Money(), "0000000000000"},
      // 12345.67 at 10 % is 1234.567, kept to the cent half away from zero.
      {MulRate(12345.67_eur, 10, 100), "0000000123457"},
      {0.01_eur, "0000000000001"},
      {-(0.01_eur), "N000000000001"},
      {99999999999.99_eur, "9999999999999"},
  };
  for (const auto& c : cases) EXPECT_EQ(Amount(c.value), c.box) << c.value.ToString();
}

TEST(FieldWriter, WidthThirteenIsAnAmountOtherWidthsWholeNumbers) {
  SubmissionLine l;
  F_IMPR(l, 250.00_eur, 13);
  F_IMPR(l, 3.00_eur, 1);          // a code kept as an amount
  F_IMPR(l, 2.50_eur, 2);          // rounded half away from zero
  F_IMPR(l, int64_t{5000}, 5);     // 50.00 % in hundredths
  F_IMPR(l, int64_t{-7}, 3);
  F_IMPR(l, int64_t{7}, 13);       // width 13: 7 euros
  EXPECT_EQ(l.text(), "0000000025000" "3" "03" "05000" "N07" "0000000000700");
  EXPECT_EQ(l.MCOL(), 13 + 1 + 2 + 5 + 3 + 13);
  EXPECT_FALSE(l.overflowed());
}

TEST(FieldWriter, NumberThatDoesNotFitMarksTheLine) {
  SubmissionLine l;
  F_IMPR(l, int64_t{123}, 2);
  EXPECT_EQ(l.text(), "**");
  EXPECT_TRUE(l.overflowed());
  SubmissionLine n;
  F_IMPR(n, -(100000000000.00_eur));  // 13 digits do not fit after the "N"
  EXPECT_TRUE(n.overflowed());
}

TEST(FieldWriter, ExcludedBoxWritesNothing) {
  SubmissionLine l;
  F_IMPR(l, 5.00_eur, 13, false);
  F_IMPR(l, "TEXTO", 10, false);
  F_IMPR(l, int64_t{1}, 1, false);
  F_IMPR(l, Date::FromYmd(2018, 1, 2), false);
  EXPECT_EQ(l.MCOL(), 0);
}

TEST(FieldWriter, CompanyNameThroughBothFilters) {
  SubmissionLine num, let;
  F_IMPR(num, u8"Peña, S.L."_cp, 12, true, false);
  F_IMPR(let, u8"Peña, S.L."_cp, 12, true, true);
  EXPECT_EQ(num.text(), "PE\xD1" "A, S.L.  ");
  EXPECT_EQ(let.text(), "PE\xD1" "A, S L   ");
}

TEST(FieldWriter, TextsAreTrimmedPaddedAndCut) {
  SubmissionLine l;
  F_IMPR(l, "  abc  ", 5);
  F_IMPR(l, "abcdefgh", 3);
  F_IMPR(l, " x ");  // own width: 3
  EXPECT_EQ(l.text(), "ABC  " "ABC" "X  ");
}

TEST(FieldWriter, FiltersMapCharacterByCharacter) {
  struct Case {
    std::string in;  // code page 850
    const char* alfanum;
    const char* alfabet;
  } cases[] = {
      {u8"ñandú"_cp, "\xD1" "ANDU", "\xD1" "ANDU"},      // accented vowels: plain letters
      {u8"Çç"_cp, "\xC7\xC7", "\xC7\xC7"},
      {u8"D´ARC"_cp, "D ARC", "D\xB4" "ARC"},            // the acute accent
      {u8"José María"_cp, "JOSE MARIA", "JOSE MARIA"},
      // Capitals typed with their accents keep the official surname.
      {u8"GARCÍA MUÑOZ JOSÉ"_cp, "GARCIA MU\xD1OZ JOS" "E", "GARCIA MU\xD1OZ JOS" "E"},
      {u8"ÀÈÌÒÙ ÂÊÎÔÛ ÄËÏÖÜ"_cp, "AEIOU AEIOU AEIOU", "AEIOU AEIOU AEIOU"},
      {"a1:b;2", "A1:B;2", "A  B  "},
      {"O'Neil, J-P", "O'NEIL, J-P", "O'NEIL, J-P"},
      {"A&B.C_D", "A&B.C_D", "A B C D"},
      {"(X)/*", " X   ", " X   "},
      {"   ", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F_ALFANUM(c.in), c.alfanum) << cp850::ToUtf8(c.in);
    EXPECT_EQ(F_ALFABET(c.in), c.alfabet) << cp850::ToUtf8(c.in);
  }
}

TEST(FieldWriter, DatesAreDayMonthYear) {
  SubmissionLine l;
  F_IMPR(l, Date::FromYmd(2018, 3, 7));
  F_IMPR(l, Date());
  EXPECT_EQ(l.text(), "07032018        ");
}

TEST(FieldWriter, PersonColumns) {
  struct Case {
    int n;
    const char* menuvis;
    const char* mode;
    const char* out;
  } cases[] = {
      {1, "012", "6", "2"},       {2, "012", "6", "3"},  {3, "0123", "6", "4"},
      {2, "134", "6", "4"},       {2, "1", "7", "4"},    {1, "1", "2", "DECLAR."},
      {2, "12", "2", "CONYUG."},  {2, "13", "3", "HIJO 1"}, {4, "0124", "2", "HIJO 2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(F_PERCE(c.n, c.menuvis, c.mode), c.out) << c.n << " " << c.menuvis << " " << c.mode;
}

}  // namespace
}  // namespace declarix::forms
