// Circulars and labels: the names a circular may take, the selection of
// declarants by families and states, the printed circular and the labels
// checked line by line, and the whole option through the screen.

#include "office/circulars.h"

#include <gtest/gtest.h>

#include "office/finish_fixture.h"
#include "platform/os/file.h"
#include "store/store.h"
#include "view/print_route.h"

namespace declarix::office {
namespace {

using testing::Fields;
using testing::Station;
using testing::TempDir;

TEST(CircularName, OnlyPlainNamesNameAFile) {
  for (const char* good : {"SALUDO", "CIRC_1", "A", "12345678", "COM0", "LPT", "CONVOCA"})
    EXPECT_TRUE(ValidCircularName(good)) << good;
  for (const char* bad : {"", "A-B", "../X", "..", ".", "A/B", "A\\B", "C:X", "NUEVE_999",
                          "CON", "PRN", "AUX", "NUL", "COM1", "LPT9", "A B", "A.TXT", "TEXTO",
                          "saludo", "\xA5", "*", "A?"})
    EXPECT_FALSE(ValidCircularName(bad)) << bad;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find("\r\n", pos);
    if (nl == std::string::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, nl - pos));
    pos = nl + 2;
  }
  return out;
}

class CircularsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st_ = std::make_unique<Station>(dir_.path());
    st_->Start();
    Session& s = w().s();
    s.MFECHA = Date::FromYmd(2019, 5, 20);
    s.mem.MMEMLINEA1 = "GESTORIA LOPEZ";
    s.mem.MMEMLINEA2 = "C/ MAYOR 1";
    s.mem.MMEMLUGAR = "MADRID";
    s.mem.MMEMCABE = "+";
    s.mem.MMEMIMPWIN = "+";
    s.mem.MMEMDIRWIN = "/nonexistent/viewer";
    const Fields addr = {{"CODIGVIA", "CL"}, {"NOMBRVIA", "MAYOR"}, {"NUMERVIA", "5"},
                         {"CODIGPOS", "28001"}, {"MUNIC", "MADRID"}, {"PROVI", "MADRID"}};
    // 1: finished couple; 2: income pending; 3: no return data; 4: finished.
    Fields f1 = addr;
    f1.push_back({"ELEDECLAR", "S"});
    w().AddFamily(1, {{0, "GARCIA LOPEZ JUAN"}, {1, "GARCIA LOPEZ JUAN"}, {2, "MARTIN RUIZ ANA"}},
                  f1, "- ");
    w().AddFamily(2, {{0, "PEREZ RUIZ ANA"}, {1, "PEREZ RUIZ ANA"}}, addr, "- ");
    Fields f3 = addr;
    f3.push_back({"ELEDECLAR", "0"});
    w().AddFamily(3, {{0, "SIN DATOS EVA"}, {1, "SIN DATOS EVA"}}, f3, "0 ");
    Fields f4 = addr;
    f4.push_back({"ELEDECLAR", "I"});
    w().AddFamily(4, {{0, "CUARTA LUIS"}, {1, "CUARTA LUIS"}}, f4, "0 ");
  }
  Station& w() { return *st_; }
  std::vector<std::pair<int, int>> Select(CircularSelection sel) {
    std::vector<std::pair<int, int>> out;
    EXPECT_TRUE(SelectDeclarants(w().areas(), sel, &out).ok());
    return out;
  }
  std::vector<std::string> Printed(const std::function<void(view::Output&)>& body) {
    w().s().MOPCION = "3";
    view::Output o(w().sh());
    view::OpenPrint(o);
    body(o);
    return SplitLines(o.dev.Take());
  }

  TempDir dir_;
  std::unique_ptr<Station> st_;
};

using Who = std::vector<std::pair<int, int>>;

TEST_F(CircularsTest, SelectionByFamiliesAndState) {
  EXPECT_EQ(Select({0, 999, false, true, true}), (Who{{1, 1}, {1, 2}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(Select({0, 999, true, true, true}), (Who{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(Select({0, 999, true, true, false}), (Who{{2, 0}, {3, 0}}));
  EXPECT_EQ(Select({0, 999, true, false, true}), (Who{{1, 0}, {4, 0}}));
  EXPECT_EQ(Select({2, 3, false, true, true}), (Who{{2, 1}, {3, 1}}));
  EXPECT_EQ(Select({0, 999, true, false, false}), Who{});
}

TEST_F(CircularsTest, ACircularForTwoDeclarantsLineByLine) {
  const std::vector<std::string> text = {"Estimado cliente:", "", "Le esperamos."};
  const Recipient a = ReadRecipient(w().areas(), 1, 1);
  const Recipient b = ReadRecipient(w().areas(), 1, 2);
  const auto got = Printed([&](view::Output& o) {
    IMPRCIRC(o, text, "SALUDO", &a, 1, 1);
    IMPRCIRC(o, text, "SALUDO", &b, 1, 2);
  });
  std::vector<std::string> one = {
      "",
      "          GESTORIA LOPEZ",
      "          C/ MAYOR 1",
      "", "", "", "", "", "", "",
      "                                        GARCIA LOPEZ JUAN",
      "                                        CL MAYOR 5",
      "                                        28001 MADRID MADRID",
      "",
      "          MADRID, 20-05-19",
      "          N/Ref.: SALUDO   1/1",
      "", "", "",
      "          Estimado cliente:",
      "",
      "          Le esperamos.",
      std::string(79, '-'),
  };
  std::vector<std::string> want = one;
  one[10] = "                                        MARTIN RUIZ ANA";
  one[15] = "          N/Ref.: SALUDO   1/2";
  want.insert(want.end(), one.begin(), one.end());
  EXPECT_EQ(got, want);
}

TEST_F(CircularsTest, ALongCircularNumbersItsPages) {
  w().s().MLONG = 24;  // 12 lines per page
  w().s().mem.MMEMCABE = "-";
  std::vector<std::string> text;
  for (int i = 1; i <= 8; ++i) text.push_back("linea " + std::to_string(i));
  const Recipient a = ReadRecipient(w().areas(), 1, 1);
  const auto got = Printed([&](view::Output& o) { IMPRCIRC(o, text, "LARGA", &a, 1, 1); });
  // Page 1 holds "linea 1" at row 19; page 2 starts with the number of
  // page 1 two rows further down.
  ASSERT_GE(got.size(), 22u);
  EXPECT_EQ(got[19], "          linea 1");
  EXPECT_EQ(got[21], "                                        -1-");
  EXPECT_EQ(got[22], std::string(79, '-'));
  // Page 2: text from row 10 (counter 9), four lines until the counter
  // passes 12.
  EXPECT_EQ(got[23 + 10], "          linea 2");
  EXPECT_EQ(got[23 + 13], "          linea 5");
  EXPECT_EQ(got[23 + 15], "                                        -2-");
  EXPECT_EQ(got[23 + 16], std::string(79, '-'));
  EXPECT_EQ(got[40 + 12], "          linea 8");
  // The last page's number at MLIN + 3.
  const size_t last_sep = got.size() - 1;
  EXPECT_EQ(got[last_sep], std::string(79, '-'));
  EXPECT_EQ(got[last_sep - 1], "                                        -3-");
}

TEST_F(CircularsTest, ThreeLabelsForTwoDeclarantsMakeThreeRows) {
  const Recipient a = ReadRecipient(w().areas(), 1, 1);
  const Recipient b = ReadRecipient(w().areas(), 1, 2);
  const auto got = Printed([&](view::Output& o) {
    LabelRow row;
    IMPRETIQ(o, row, a, 1, 1, 3);
    IMPRETIQ(o, row, b, 1, 2, 3);
    FlushLabels(o, row);
  });
  auto label = [](const std::string& name, const char* ref) {
    std::string n = name;
    n.resize(35, ' ');
    std::string street = "CL MAYOR 5", town = "28001 MADRID MADRID";
    street.resize(35, ' ');
    town.resize(35, ' ');
    return std::vector<std::string>{n, street, town, std::string(30, ' ') + ref + " "};
  };
  const auto A = label("GARCIA LOPEZ JUAN", "  1/1"), B = label("MARTIN RUIZ ANA", "  1/2");
  auto row = [](const std::vector<std::string>& l, const std::vector<std::string>& r) {
    std::vector<std::string> out;
    for (int i = 0; i < 4; ++i) {
      std::string s = l[i] + "  " + r[i];
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s);
    }
    out.push_back("");
    out.push_back("");
    out.push_back(std::string(79, '-'));
    return out;
  };
  std::vector<std::string> want;
  for (const auto& r : {row(A, A), row(A, B), row(B, B)}) want.insert(want.end(), r.begin(), r.end());
  EXPECT_EQ(got, want);
}

TEST_F(CircularsTest, RefusedNamesAreSaidAndTheCircularIsPrintedForTheSelection) {
  ASSERT_TRUE(WriteCircular(dir_.path(), "AVISO", {"Texto de aviso."}).ok());
  std::string bytes;
  ASSERT_TRUE(os::ReadWholeFile(dir_.path() + "/AVISO.TXT", &bytes).ok());
  EXPECT_EQ(bytes, "Texto de aviso.\r\n");
  // A bad name, then AVISO; by declarations; families 1 to 2, first
  // declarant only, both states; accepted.
  w().Keys({"../X", "<Enter>", "AVISO", "<Enter>", "-", "1", "<Enter>", "2", "<Enter>", "+",
            "+", "+", "<Enter>", "<Enter>"});
  w().con().Press(console::key::kEnter);  // the viewer cannot be started
  LIMICIRC(w().sh(), '6');
  EXPECT_GE(w().con().Showed(u8"¡ NOMBRE NO VALIDO ! Solo :"), 1);
  EXPECT_FALSE(os::FileExists(dir_.path() + "/../X.TXT"));
  std::string out;
  ASSERT_TRUE(os::ReadWholeFile(dir_.path() + "/CIRCULARES.TXT", &out).ok());
  const auto lines = SplitLines(out);
  int letters = 0;
  for (const auto& l : lines) letters += l.find("Texto de aviso.") != std::string::npos;
  EXPECT_EQ(letters, 2);
  EXPECT_NE(out.find("N/Ref.: AVISO   1/0"), std::string::npos);
  EXPECT_NE(out.find("N/Ref.: AVISO   2/0"), std::string::npos);
  EXPECT_EQ(out.find("SIN DATOS"), std::string::npos);
}

TEST_F(CircularsTest, AMissingCircularIsSaid) {
  w().Keys({"NOHAY", "<Enter>", "<Enter>"});
  LIMICIRC(w().sh(), '6');
  EXPECT_GE(w().con().Showed(u8"¡ ESTA CIRCULAR NO EXISTE !. Pulse una tecla ..."), 1);
}

}  // namespace
}  // namespace declarix::office
