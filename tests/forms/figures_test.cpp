// The derived figures of a return are one number on the screen, in the
// submission file and in the output of the calc command: the work income
// (view page "3 ", form page 2), the gross taxes and the savings rates
// (view page "15", form pages 14 and D), the regional share of the tax
// (view page "16", form page 16) and the pages written. The family has a
// savings rate that rounds up (117.28 / 1234.56 = 9.4997 %), which the
// screen used to cut to 9.49 while the file carried 9.50.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calc/calc_command.h"
#include "calc/items.h"
#include "calc/renta.h"
#include "forms/return_file.h"
#include "shell/locks.h"
#include "store/store.h"
#include "view/view_fixture.h"
#include "view/visuro.h"

namespace declarix {
namespace {

using namespace money_literals;

constexpr int kFamily = 40;

// "20,000.00", "-1.50", "9.50" as written on a view page.
Money ViewAmount(std::string text) {
  std::string digits;
  for (char c : text) {
    if (c != ',') digits += c;
  }
  Money m;
  EXPECT_TRUE(Money::Parse(digits, &m)) << text;
  return m;
}

// A box of the file: 13 digits of cents, "N" first when negative.
Money FileAmount(const std::string& box) {
  const bool negative = !box.empty() && box[0] == 'N';
  const int64_t cents = std::stoll(negative ? box.substr(1) : box);
  return Money::FromCents(negative ? -cents : cents);
}

class FiguresAgree : public view::testing::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    Person(kFamily, 0,
           {{"ELEDECLAR", "I"}, {"TIPDECLAR", "O"}, {"DECLANOM", "ROMERO DIAZ ANA"},
            {"DECLADNI", " 22222222J"}, {"PERIODO", "20181231"}, {"DECLANAC", "19700510"}},
           {{"COMUNIDAD", 1}, {"DIAS", 365}});
    Person(kFamily, 1,
           {{"DECLANOM", "ROMERO DIAZ ANA"}, {"DECLADNI", " 22222222J"}, {"TIPDECLAR", "O"},
            {"DECLANAC", "19700510"}, {"ELEDECLAR", "I"}},
           {{"COMUNIDAD", 1}});
    Item(kFamily, 1, "A ", {{4, 20000.00_eur}, {10, 1200.00_eur}}, "EMPRESA");
    Item(kFamily, 1, "C1", {{8, 1234.56_eur}}, "CUENTA");
    Item(kFamily, 1, "DA", {{1, 150.00_eur}}, "DEDUCCION AUTONOMICA");
    ChooseFamily(kFamily);
  }

  // The view page `code` of the return as the text-file route writes it.
  std::string ViewPage(const char* code) {
    calc::FamilyData f;
    EXPECT_TRUE(calc::ReadFamily(areas(), kFamily, &f, calc::ItemValues::kAll).ok());
    calc::ComputeIncomeReturn(s(), f, 1, calc::CalcMode::kVector);
    s().MMENUVIS = "1";
    EXPECT_TRUE(store::GotoDeclarant(areas(), kFamily, 1));
    const uint32_t record = areas().Current()->RecNo();
    areas().Select(store::kAreaLista);
    s().MOPCION = "3";
    s().mem.MMEMIMPWIN = "+";
    view::Viewer v(sh());
    v.declarant = 1;
    v.record = record;
    v.family = f;
    v.MPAGACTU = v.MPAGCOMP = 1;
    view::RoutineOf(code)(v);
    areas().Select(store::kAreaLista);
    return v.out.dev.Take();
  }

  // The values written after the dots of the line that holds `label`.
  static std::vector<Money> LineValues(const std::string& page, const std::string& label) {
    const size_t at = page.find(label);
    EXPECT_NE(at, std::string::npos) << label;
    if (at == std::string::npos) return {};
    const size_t end = page.find('\n', at);
    std::string line = page.substr(at + label.size(), end - at - label.size());
    const size_t dots = line.find_last_of('.', line.find_first_of("0123456789-"));
    if (dots != std::string::npos) line = line.substr(dots + 1);
    std::vector<Money> out;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\r')) ++i;
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\r') ++j;
      if (j > i) out.push_back(ViewAmount(line.substr(i, j - i)));
      i = j;
    }
    return out;
  }

  // The submission file of the return.
  std::string File() {
    std::string bytes;
    const Status st = testing::WriteReturnFile(areas(), dir(), kFamily, 1, &bytes);
    EXPECT_TRUE(st.ok()) << st.ToString();
    return bytes;
  }

  // `width` characters of the record of page tag `tag`, from `offset`
  // characters after its sheet box.
  static std::string Box(const std::string& file, int tag, size_t offset, size_t width) {
    char open[16];
    std::snprintf(open, sizeof open, "<T100%02d000>", tag);
    const size_t at = file.find(open);
    EXPECT_NE(at, std::string::npos) << open;
    if (at == std::string::npos) return std::string(width, '0');
    return file.substr(at + 11 + 1 + offset, width);
  }

  // The figures of the calc command's output.
  std::string Json() {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(calc::CalcCommand(dir(), {std::to_string(kFamily), "1"}, out, err), 0);
    std::rewind(out);
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
    std::fclose(out);
    std::fclose(err);
    return text;
  }
  // The whole numbers of the array `name` of the output.
  static std::vector<int> JsonFlags(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":[";
    const size_t at = json.find(key);
    EXPECT_NE(at, std::string::npos) << name;
    std::vector<int> out;
    if (at == std::string::npos) return out;
    const std::string list = json.substr(at + key.size(), json.find(']', at) - at - key.size());
    for (size_t i = 0; i < list.size(); i = list.find(',', i) + 1) {
      out.push_back(std::stoi(list.substr(i)));
      if (list.find(',', i) == std::string::npos) break;
    }
    return out;
  }
  static Money JsonAmount(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const size_t at = json.find(key);
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos) return Money();
    const size_t from = at + key.size();
    Money m;
    EXPECT_TRUE(Money::Parse(json.substr(from, json.find_first_of(",}", from) - from), &m));
    return m;
  }
};

TEST_F(FiguresAgree, ScreenFileAndCommandShowOneFigure) {
  const std::string work = ViewPage("3 ");
  const std::string taxes = ViewPage("15");
  const std::string json = Json();
  const std::string file = File();

  // Work income: 20000 less 1200 of expenses; the 2000 of other expenses.
  const Money income = 20000.00_eur, net = 18800.00_eur, after = 16800.00_eur;
  EXPECT_EQ(LineValues(work, "TOTAL INGRESOS COMPUTABLES"), std::vector<Money>{income});
  EXPECT_EQ(LineValues(work, "RENDIMIENTO NETO ."), std::vector<Money>{net});
  EXPECT_EQ(LineValues(work, "RENDIMIENTO NETO PREVIO A LA REDUCCION"), std::vector<Money>{after});
  EXPECT_EQ(JsonAmount(json, "work_income"), income);
  EXPECT_EQ(JsonAmount(json, "work_net"), net);
  EXPECT_EQ(JsonAmount(json, "work_net_after_allowances"), after);
  // Page 2 (tag 04): three boxes of 1, nine amounts, the income, four
  // expenses, their net; then the totals from box 19.
  constexpr size_t kBox19 = 3 + 13 * 9 + 13 + 13 * 4 + 13;
  EXPECT_EQ(FileAmount(Box(file, 4, kBox19, 13)), net);
  EXPECT_EQ(FileAmount(Box(file, 4, kBox19 + 4 * 13, 13)), after);

  // Savings: 1234.56 at 9.5 % in each scale; the rate 9.4997 % rounds to 9.50.
  const Money savings = 117.28_eur, rate = 9.50_eur;
  EXPECT_EQ(LineValues(taxes, "CUOTA INTEGRA BASE DEL AHORRO"),
            (std::vector<Money>{savings, savings}));
  EXPECT_EQ(LineValues(taxes, "Tipo de gravamen del ahorro (%)"), (std::vector<Money>{rate, rate}));
  EXPECT_EQ(JsonAmount(json, "state_savings_rate"), rate);
  EXPECT_EQ(JsonAmount(json, "regional_savings_rate"), rate);
  // Page 14 (tag 16): the rates are boxes 18 and 19, the gross taxes 20, 21.
  constexpr size_t kBox18 = 13 + 13 * 2 + 13 * 2 + 13 * 2 + 13 * 2 + 4 * 2 + 13 * 6;
  EXPECT_EQ(Box(file, 16, kBox18, 8), "09500950");
  const Money state = JsonAmount(json, "state_gross");
  const Money regional = JsonAmount(json, "regional_gross");
  EXPECT_GT(state, savings);
  EXPECT_EQ(JsonAmount(json, "state_gross_savings"), savings);
  EXPECT_EQ(LineValues(taxes, "CUOTA INTEGRA ."), (std::vector<Money>{state, regional}));
  EXPECT_EQ(FileAmount(Box(file, 16, kBox18 + 8, 13)), state);
  EXPECT_EQ(FileAmount(Box(file, 16, kBox18 + 8 + 13, 13)), regional);
  // Page D (tag 35): the bases, then the state and the regional gross tax.
  EXPECT_EQ(FileAmount(Box(file, 35, 26, 13)), state);
  EXPECT_EQ(FileAmount(Box(file, 35, 39, 13)), regional);
  // Slot 50, the total gross tax, is both.
  const size_t liqui = json.find("\"A_LIQUI\":[");
  ASSERT_NE(liqui, std::string::npos);
  size_t from = liqui + 11;
  for (int slot = 1; slot < 50; ++slot) from = json.find(',', from) + 1;
  Money gross;
  ASSERT_TRUE(Money::Parse(json.substr(from, json.find(',', from) - from), &gross));
  EXPECT_EQ(gross, state + regional);

  // The regional share against its advance payments (view page "16", the
  // last three boxes of form page 16, before its 600 blanks).
  const std::string result = ViewPage("16");
  auto shown = [](Money m) { return m.is_zero() ? std::vector<Money>{} : std::vector<Money>{m}; };
  const Money regional_total = JsonAmount(json, "regional_net_total");
  const Money share = JsonAmount(json, "regional_share");
  EXPECT_GT(share, Money());
  EXPECT_EQ(LineValues(result, "CUOTA AUTONOMICA RESULTANTE"), shown(share));
  EXPECT_EQ(LineValues(result, "Deducciones imputables a la cuota auton"),
            shown(JsonAmount(json, "regional_share_deductions")));
  const size_t close = file.find("</T10018000>");
  ASSERT_NE(close, std::string::npos);
  EXPECT_EQ(FileAmount(file.substr(close - 600 - 39, 13)), regional_total);
  EXPECT_EQ(FileAmount(file.substr(close - 600 - 13, 13)), share);

  // The pages: the file writes every page the computation flags and no
  // other (the regional deductions' page 21 is record 24 in region 1); the
  // view's page 21 has data too.
  const std::vector<int> pages = JsonFlags(json, "A_PAGINA");
  ASSERT_EQ(pages.size(), 24u);
  EXPECT_EQ(pages[21 - 1], 1);
  for (int page = 1; page <= 24; ++page) {
    const int tag = page == 1    ? 1
                    : page == 2  ? 4
                    : page <= 19 ? page + 2
                    : page == 20 ? 22
                    : page == 21 ? 24
                                 : page + 10;
    char open[16];
    std::snprintf(open, sizeof open, "<T100%02d000>", tag);
    EXPECT_EQ(file.find(open) != std::string::npos, pages[static_cast<size_t>(page - 1)] == 1)
        << "page " << page;
  }
  EXPECT_EQ(JsonFlags(json, "view_pages")[21 - 2], 1);
}

}  // namespace
}  // namespace declarix
