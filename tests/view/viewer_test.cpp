// The income-return viewer through the in-memory console: the figures of
// the computed vector on every page, the keys of the page breaks, pages
// without data, the declarant choice, the text file and the printer port.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "calc/slots.h"
#include "platform/os/file.h"
#include "view/print_route.h"
#include "view/view_fixture.h"
#include "view/visuro.h"

namespace declarix::view {
namespace {

using namespace money_literals;
using namespace calc::liq;
using console::CharKey;
using console::Key;
using console::key::kEnd;
using console::key::kEnter;
using console::key::kPgDn;
using console::key::kPgUp;
using testing::Shot;
using testing::Shown;
using testing::ValueAt;

constexpr Key kSpace = ' ';

class ViewerScreens : public testing::ViewerTest {
 protected:
  // A couple with a young child, region 1: work income of both, a deposit
  // and a let flat in common. `eledeclar` "C" joint, "S" separate returns.
  void Couple(int family, const char* eledeclar) {
    Person(family, 0,
           {{"ELEDECLAR", eledeclar}, {"TIPDECLAR", "O"}, {"CONYUCLA", "+"},
            {"DECLANOM", "GARCIA LOPEZ JUAN"}, {"DECLADNI", " 12345678Z"},
            {"CONYUNOM", "PEREZ RUIZ MARIA"}, {"CONYUDNI", " 50000000R"}, {"REGIMMAT", "G"},
            {"PERIODO", "20181231"}, {"DECLANAC", "19700510"}, {"CONYUNAC", "19720301"},
            {"HIJO1CLA", "-"}, {"HIJO1NOM", "GARCIA PEREZ ANA"}, {"HIJO1REL", "0"},
            {"HIJO1CON", "0"}, {"HIJO1NAC", "20100601"}},
           {{"COMUNIDAD", 1}, {"DIAS", 365}});
    Person(family, 1, {{"DECLANOM", "GARCIA LOPEZ JUAN"}, {"TIPDECLAR", "O"},
                       {"DECLANAC", "19700510"}, {"ELEDECLAR", eledeclar}},
           {{"COMUNIDAD", 1}});
    Person(family, 2, {{"DECLANOM", "PEREZ RUIZ MARIA"}, {"TIPDECLAR", "S"},
                       {"DECLANAC", "19720301"}, {"RENIMPRES", "+ "}, {"ELEDECLAR", eledeclar}},
           {{"COMUNIDAD", 1}});
    // The professional body fee of 600 is shown capped at 500.
    Item(family, 1, "A ", {{4, 30000.00_eur}, {2, 4500.00_eur}, {10, 1905.00_eur}, {12, 600.00_eur}},
         "ACME SA");
    Item(family, 2, "A ", {{4, 12000.00_eur}, {2, 600.00_eur}, {10, 762.00_eur}}, "HOSPITAL");
    Item(family, 0, "C1", {{8, 801.00_eur}, {1, 152.19_eur}}, "DEPOSITO");
    Item(family, 0, "B ",
         {{1, 3000.01_eur}, {2, 1.00_eur}, {4, 100.00_eur}, {5, 1.00_eur}, {7, 1.00_eur},
          {9, 6000.00_eur}, {19, 3000.01_eur}},
         "P 1234567AB1234C0001XYPISO ALQUILADO");
  }

  // The screen pages of one page code, every screen of it.
  std::vector<Shot> Page(const std::string& code) {
    std::vector<Key> keys = Keys(code);
    if (code.size() == 1) keys.push_back(kEnter);
    for (int i = 0; i < 12; ++i) keys.push_back(kSpace);
    return View(keys);
  }

  // The value at `col` on the row of `label`, from the first screen that
  // shows the label.
  static std::string Find(const std::vector<Shot>& pages, const std::string& label, int col,
                          int len = 11) {
    for (const Shot& p : pages) {
      if (testing::RowWith(p, label) >= 0) return ValueAt(p, label, col, len);
    }
    return "<no " + label + ">";
  }

  // Every row of `screen` from row 3 to 21 as the page wrote it.
  static std::vector<std::string> WorkArea(const Shot& screen) {
    std::vector<std::string> rows;
    for (int r = 3; r <= 21; ++r) rows.push_back(screen[static_cast<size_t>(r)].substr(1, 78));
    return rows;
  }

  std::string TextFile() {
    std::string bytes;
    EXPECT_TRUE(os::ReadWholeFile(os::JoinPath(dir(), kVisrentaFile), &bytes).ok());
    return bytes;
  }
  // The lines of the text file, without their CR LF.
  std::vector<std::string> TextLines() {
    std::vector<std::string> lines;
    const std::string bytes = TextFile();
    size_t start = 0;
    for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2) {
      lines.push_back(bytes.substr(start, pos - start));
    }
    EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
    return lines;
  }

  // An executable shell script in the data directory's parent (the test's
  // stand-in for the office's viewer program).
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = dir() + "/../" + name + "-" + std::to_string(::getpid());
    EXPECT_TRUE(os::WriteWholeFile(path, "#!/bin/sh\n" + body + "\n").ok());
    EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
    scripts_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& p : scripts_) EXPECT_TRUE(os::RemoveFile(p).ok());
    testing::ViewerTest::TearDown();
  }
  std::vector<std::string> scripts_;
};

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The joint return: every page shows the figures the computation leaves in
// the vector (the computation the calc command runs).
TEST_F(ViewerScreens, JointReturnPagesShowTheComputedVector) {
  Couple(7, "C");
  ChooseFamily(7);
  const Session c = Computed(7, 0);
  auto Q = [&c](int slot) { return c.A_LIQUI[static_cast<size_t>(slot)]; };

  const std::vector<Shot> p3 = Page("3");
  ASSERT_EQ(p3.size(), 2u);
  EXPECT_EQ(ValueAt(p3[0], "Retribuciones dinerarias", 50), Shown(Q(kWorkMoney)));
  EXPECT_EQ(ValueAt(p3[0], "TOTAL INGRESOS COMPUTABLES", 66),
            Shown(Q(kWorkMoney) + Q(kWorkInKind) + Q(kWorkEmployerPlans) + Q(kWorkV18) +
                  Q(kWorkV17) - Q(kWorkIrregularReduction)));
  EXPECT_EQ(ValueAt(p3[0], "Cotizaciones Seguridad Social", 50), Shown(2667.00_eur));
  EXPECT_EQ(ValueAt(p3[0], "Colegios profesionales", 50), Shown(500.00_eur));
  EXPECT_EQ(ValueAt(p3[0], "TOTAL GASTOS DEDUCIBLES", 66), Shown(Q(kWorkExpenses)));
  EXPECT_EQ(ValueAt(p3[0], "Otros gastos deducibles", 50), Shown(Q(kOtherWorkExpenses)));
  EXPECT_EQ(ValueAt(p3[0], "RENDIMIENTO NETO PREVIO", 66), Shown(Q(kWorkNet) + Q(kWorkReduction)));
  // The second screen opens with the line that ended the first.
  EXPECT_EQ(p3[1][3].substr(1, 40), p3[0][21].substr(1, 40));
  EXPECT_EQ(ValueAt(p3[1], "RENDIMIENTO NETO REDUCIDO DEL TRABAJO", 66), Shown(Q(kWorkNet)));
  EXPECT_EQ(ValueAt(p3[1], "Intereses de cuentas", 50), Shown(152.19_eur));
  EXPECT_EQ(ValueAt(p3[1], "Intereses de cuentas", 66), Shown(801.00_eur));
  EXPECT_EQ(ValueAt(p3[1], "TOTAL INGRESOS INTEGROS", 66), Shown(Q(kCapitalC1Gross)));
  EXPECT_EQ(ValueAt(p3[1], "RENDIMIENTO NETO REDUCIDO .", 66), Shown(Q(kCapitalC1Net)));
  EXPECT_LT(testing::RowWith(p3[1], "C) OTROS RENDIMIENTOS"), 0);  // no such items

  const std::vector<Shot> p4 = Page("4");
  EXPECT_EQ(Find(p4, "Titular", 49, 6), "COMUN ");
  EXPECT_EQ(Find(p4, "Rendimiento imputado", 44), Shown(3000.01_eur));
  EXPECT_EQ(Find(p4, "TOTAL RENTAS IMPUTADAS", 66), Shown(Q(kRealEstateNet)));
  EXPECT_EQ(Find(p4, "TOTAL RENDIMIENTOS NETOS", 66), Shown(Q(kRealEstateV19)));

  const std::vector<Shot> p12 = Page("12");
  EXPECT_EQ(Find(p12, "Rendimientos e imputaciones base general", 66), Shown(Q(kGeneralIncome)));
  EXPECT_EQ(Find(p12, "BASE IMPONIBLE GENERAL", 66), Shown(Q(kGeneralTaxableBase)));
  EXPECT_EQ(Find(p12, "BASE IMPONIBLE DEL AHORRO", 66), Shown(Q(kSavingsTaxableBase)));
  EXPECT_EQ(Find(p12, "REDUCCION POR TRIBUTACION CONJUNTA", 66), Shown(Q(kJointReductionAmount)));

  const std::vector<Shot> p13 = Page("13");
  EXPECT_EQ(Find(p13, "Reducción por tributación conjunta", 50), Shown(Q(kJointReductionGeneral)));
  EXPECT_EQ(Find(p13, "BASE LIQUIDABLE GENERAL .", 66), Shown(Q(kGeneralLiquidBase)));
  EXPECT_EQ(Find(p13, "BASE LIQUIDABLE DEL AHORRO", 66), Shown(Q(kSavingsLiquidBase)));

  const std::vector<Shot> p14 = Page("14");
  EXPECT_EQ(Find(p14, "Mínimo del contribuyente", 50), Shown(Q(kStatePersonalMinimum)));
  EXPECT_EQ(Find(p14, "Mínimo del contribuyente", 66), Shown(Q(kRegionalPersonalMinimum)));
  EXPECT_EQ(Find(p14, "Mínimo por descendientes", 50), Shown(Q(kStateDescendantsMinimum)));
  EXPECT_EQ(Find(p14, "Aplicado a la base liquidable general", 66),
            Shown(Q(kRegionalMinimumGeneral)));

  const std::vector<Shot> p15 = Page("15");
  EXPECT_EQ(Find(p15, "Cuota de la escala (base general)", 50),
            Shown(Q(kStateTaxAnnuities) + Q(kStateTaxRest)));
  EXPECT_EQ(Find(p15, "Cuota de la escala (base general)", 66),
            Shown(Q(kRegionalTaxAnnuities) + Q(kRegionalTaxRest)));
  EXPECT_EQ(Find(p15, "Tipo medio de gravamen", 50), RateText(c.MTIPMEDA, 11));
  EXPECT_EQ(Find(p15, "CUOTA LIQUIDA", 50), Shown(Q(kStateNetTax)));
  EXPECT_EQ(Find(p15, "CUOTA LIQUIDA", 66), Shown(Q(kRegionalNetTax)));
  EXPECT_EQ(Find(p15, "CUOTA RESULTANTE DE LA AUTOLIQUIDACION", 66), Shown(Q(kResultingTax)));

  const std::vector<Shot> p16 = Page("16");
  EXPECT_EQ(Find(p16, "Retenciones rendimientos del trabajo", 50), Shown(Q(kWithheldWork)));
  EXPECT_EQ(Find(p16, "Retenciones capital mobiliario", 50), Shown(Q(kWithheldCapital)));
  EXPECT_EQ(Find(p16, "TOTAL RETENCIONES Y PAGOS A CUENTA", 66), Shown(Q(kWithheldTotal)));
  EXPECT_EQ(Find(p16, "CUOTA DIFERENCIAL .", 66), Shown(Q(kTaxLessWithheld)));
  EXPECT_EQ(Find(p16, "RESULTADO A INGRESAR O A DEVOLVER", 66),
            Shown(Q(kResult) - Q(kPreviousSelfAssessment)));
  // Region 1, not Ceuta: the regional check lines.
  const Money a = Q(kRegionalNetTax) + (Q(kAddedDc7) - HalfOf(Q(kAddedDc7))) +
                  (Q(kAddedDc8) - HalfOf(Q(kAddedDc8))) + Q(kAddedDc22) + Q(kAddedDc23);
  EXPECT_EQ(Find(p16, "Cuota autonómica con incrementos", 66), Shown(a));
  EXPECT_EQ(Find(p16, "CUOTA AUTONOMICA RESULTANTE", 66), Shown(a));

  const std::vector<Shot> summary = Page("L");
  EXPECT_EQ(Find(summary, "RENDIMIENTO NETO REDUCIDO DEL TRABAJO", 66), Shown(Q(kWorkNet)));
  EXPECT_EQ(Find(summary, "BASE LIQUIDABLE GENERAL SOMETIDA", 66),
            Shown(Q(kGeneralLiquidBase) - Q(kPendingGeneralLosses)));
  EXPECT_EQ(Find(summary, "CUOTA INTEGRA TOTAL", 66), Shown(Q(kGrossTax)));
  EXPECT_EQ(Find(summary, "CUOTA LIQUIDA TOTAL", 66), Shown(Q(kNetTax)));
  EXPECT_EQ(Find(summary, "TOTAL RETENCIONES Y PAGOS A CUENTA", 66), Shown(Q(kWithheldTotal)));
  EXPECT_EQ(Find(summary, "RESULTADO A INGRESAR O A DEVOLVER", 66),
            Shown(Q(kResult) - Q(kPreviousSelfAssessment)));
  // No screen runs over the work area into the message box.
  for (const Shot& shot : summary) EXPECT_EQ(shot[22].substr(1, 78), std::string(78, '\xCD'));
}

// Separate returns: the declarant is asked, each return is computed for
// its own declarant, "-" at the page prompt goes back to the declarant
// and "-" there leaves. A joint return leaves at the page prompt.
TEST_F(ViewerScreens, DeclarantChoiceAndLeaving) {
  Couple(8, "S");
  ChooseFamily(8);
  const Session first = Computed(8, 1);
  const Session second = Computed(8, 2);
  std::vector<Key> keys = {CharKey('1'), CharKey('1'), CharKey('6'), kSpace, kSpace,
                           CharKey('-'), CharKey('2'), CharKey('1'), CharKey('6'), kSpace,
                           kSpace,       CharKey('-'), CharKey('-'), CharKey('X')};
  const std::vector<Shot> pages = View(keys);
  EXPECT_EQ(con().pending_keys(), 1u);  // "X" was not read: the option was left
  ASSERT_EQ(pages.size(), 4u);
  auto result = [](const Session& s) {
    return Shown(s.A_LIQUI[kResult] - s.A_LIQUI[kPreviousSelfAssessment]);
  };
  EXPECT_NE(result(first), result(second));
  EXPECT_EQ(ValueAt(pages[1], "RESULTADO A INGRESAR O A DEVOLVER", 66), result(first));
  EXPECT_EQ(ValueAt(pages[3], "RESULTADO A INGRESAR O A DEVOLVER", 66), result(second));
  // The declarant list: the people with their class and printed state.
  const Shot& list = con().shots.front();
  EXPECT_EQ(list[7].substr(2, 22), "1.- GARCIA LOPEZ JUAN ");
  EXPECT_EQ(list[8].substr(47, 12), "SIMPLIFICADA");
  EXPECT_EQ(list[8].substr(62, 9), "IMPRESA  ");
  EXPECT_EQ(list[7].substr(62, 9), "PENDIENTE");
  // What was being shown stays on its own message line: the prompts after
  // it are clean.
  for (const Shot& shot : con().shots) {
    const std::string& row = shot[23];
    if (row.find("VISUALIZANDO") == std::string::npos)
      EXPECT_EQ(row.find("PAGINA 16"), std::string::npos) << row;
  }

  // Joint: "-" at the page prompt leaves at once.
  con().shots.clear();
  Person(9, 0, {{"ELEDECLAR", "C"}, {"TIPDECLAR", "O"}, {"DECLANOM", "SOLO"}}, {{"COMUNIDAD", 1}});
  Person(9, 1, {{"DECLANOM", "SOLO"}}, {{"COMUNIDAD", 1}});
  ChooseFamily(9);
  View({CharKey('-'), CharKey('X')});
  EXPECT_EQ(con().pending_keys(), 1u);
}

// Page "1 " of each spouse's own return: the declarant line is the
// spouse whose return it is, the spouse line the other one.
TEST_F(ViewerScreens, SpouseLineOfEachSpousesReturn) {
  Couple(8, "S");
  ChooseFamily(8);
  View({CharKey('1'), CharKey('1'), kEnter, kSpace, kSpace, CharKey('-'), CharKey('2'),
        CharKey('1'), kEnter, kSpace, kSpace, CharKey('-'), CharKey('-')});
  std::vector<std::pair<std::string, std::string>> seen;  // (declarant, spouse)
  for (const Shot& shot : con().shots) {
    const int d = testing::RowWith(shot, "DECLARANTE         N.I.F.");
    const int c = testing::RowWith(shot, "CONYUGE            N.I.F.");
    if (d < 0 || c < 0) continue;
    std::pair<std::string, std::string> names{shot[static_cast<size_t>(d + 1)].substr(32, 17),
                                              shot[static_cast<size_t>(c + 1)].substr(32, 17)};
    if (seen.empty() || seen.back() != names) seen.push_back(names);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("GARCIA LOPEZ JUAN"), std::string("PEREZ RUIZ MARIA ")));
  EXPECT_EQ(seen[1], std::make_pair(std::string("PEREZ RUIZ MARIA "), std::string("GARCIA LOPEZ JUAN")));
}

// At a page break End stops the run (the rest of the summary too); PgDn,
// PgUp and any other key show the next screen page.
TEST_F(ViewerScreens, PageBreakKeys) {
  Couple(7, "C");
  ChooseFamily(7);
  const std::vector<Shot> pages = View({CharKey('L'), kEnter, kPgDn, kPgUp, kEnd});
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_GE(testing::RowWith(pages[0], "LIQUIDACION RESUMIDA"), 3);
  EXPECT_EQ(testing::RowWith(pages[1], "RENTAS IMPUTADAS DE INMUEBLES"), 3);
  EXPECT_EQ(testing::RowWith(pages[2], "REDUCCIONES DE LA BASE IMPONIBLE"), 3);
  // After End the page prompt with the index: nothing of blocks 2 and 3.
  const Shot& after = con().shots.back();
  EXPECT_GE(testing::RowWith(after, "¿ PAGINA ?"), 23);
  EXPECT_EQ(testing::RowWith(after, "INDICE DE PAGINAS"), 8);
  for (const Shot& shot : con().shots) {
    EXPECT_LT(testing::RowWith(shot, "ESCALA ESTATAL"), 0);
    EXPECT_LT(testing::RowWith(shot, "CUOTA LIQUIDA INCREMENTADA"), 0);
  }
}

// A page without data has no mark on the index and is refused.
TEST_F(ViewerScreens, PagesWithoutData) {
  Person(5, 0, {{"ELEDECLAR", "I"}, {"TIPDECLAR", "O"}, {"DECLANOM", "SOLA ANA"}},
         {{"COMUNIDAD", 1}});
  Person(5, 1, {{"DECLANOM", "SOLA ANA"}, {"TIPDECLAR", "O"}}, {{"COMUNIDAD", 1}});
  Item(5, 1, "A ", {{4, 20000.00_eur}});
  ChooseFamily(5);
  const std::vector<Shot> pages =
      View({CharKey('1'), CharKey('4'), kEnter, kSpace, CharKey('5'), kEnter, kSpace});
  EXPECT_TRUE(pages.empty());
  std::vector<const Shot*> refused;
  for (const Shot& shot : con().shots) {
    if (testing::RowWith(shot, "¡ PAGINA SIN DATOS !. Pulse una tecla ...") == 23) {
      refused.push_back(&shot);
    }
  }
  ASSERT_EQ(refused.size(), 2u);
  const Shot& index = *refused[0];
  EXPECT_EQ(index[11].substr(1, 2), "->");  // "1 " always
  EXPECT_EQ(index[12].substr(1, 2), "->");  // "3 ": work income
  EXPECT_EQ(index[13].substr(1, 2), "  ");  // "4 ": no real estate
  EXPECT_EQ(index[14].substr(1, 2), "  ");  // "5 ": no activities
  EXPECT_EQ(index[20].substr(38, 2), "->");  // the summary always
}

// Printed into the text file: the same lines as the screen, a heading per
// page, separators between pages; the external program gets the file.
TEST_F(ViewerScreens, TextFileHasTheScreenLines) {
  Couple(7, "C");
  ChooseFamily(7);
  const std::vector<Shot> screens = Page("3");
  ASSERT_EQ(screens.size(), 2u);
  std::vector<std::string> shown = WorkArea(screens[0]);
  std::vector<std::string> second = WorkArea(screens[1]);
  shown.insert(shown.end(), second.begin() + 1, second.end());  // without the repeated line
  while (!shown.empty() && TrimRight(shown.back()).empty()) shown.pop_back();

  const std::string seen = dir() + "/../visto-" + std::to_string(::getpid());
  s().mem.MMEMIMPWIN = "+";
  s().mem.MMEMDIRWIN = Script("visor", "echo \"$#:$1:$(pwd)\" > " + seen) + "   ";
  View({CharKey('+'), CharKey('3'), kEnter});
  std::string ran;
  ASSERT_TRUE(os::ReadWholeFile(seen, &ran).ok());
  EXPECT_TRUE(os::RemoveFile(seen).ok());
  char real[4096];
  ASSERT_NE(::realpath(dir().c_str(), real), nullptr);
  EXPECT_EQ(ran, "1:VISRENTA.TXT:" + std::string(real) + "\n");

  const std::vector<std::string> lines = TextLines();
  ASSERT_GE(lines.size(), shown.size() + 3);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "RENTA :   7/ 0.- CONJUNTA : " + s().MNOMBRE + "  PAGINA 3");
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(lines[2 + i], TrimRight(" " + F_ALFAMIN(shown[i]))) << "line " << i;
  }
  EXPECT_EQ(lines[2 + shown.size()], kSeparator79);
  EXPECT_EQ(lines.size(), shown.size() + 3);
}

TEST_F(ViewerScreens, AllPagesWithDataInFormOrder) {
  Couple(7, "C");
  ChooseFamily(7);
  s().mem.MMEMIMPWIN = "+";
  s().mem.MMEMDIRWIN = Script("visor", "exit 0");
  View({CharKey('+'), CharKey('0'), CharKey('0')});
  const std::vector<std::string> lines = TextLines();
  std::vector<std::string> headings;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t at = lines[i].find("  PAGINA ");
    if (lines[i].rfind("RENTA :   7/", 0) == 0 && at != std::string::npos) {
      headings.push_back(lines[i].substr(at + 9));
      if (headings.size() > 1) {
        EXPECT_EQ(lines[i - 1], kSeparator79) << i;
      }
    }
  }
  // Identification, work and capital, real estate, and the liquidation
  // pages 12 to 16 and 18; no activities, no summary.
  EXPECT_EQ(headings, (std::vector<std::string>{"1", "3", "4", "12", "13", "14", "15", "16", "18"}));
  EXPECT_EQ(lines.back(), kSeparator79);
}

// An external program that cannot be started: reported on row 23, the
// text file stays, and the page prompt comes back.
TEST_F(ViewerScreens, ExternalProgramThatCannotStart) {
  Couple(7, "C");
  ChooseFamily(7);
  s().mem.MMEMIMPWIN = "+";
  s().mem.MMEMDIRWIN = "C:\\WINDOWS\\NOTEPAD                      ";
  View({CharKey('+'), CharKey('1'), kEnter, kSpace, CharKey('-')});
  bool reported = false, prompt_after = false;
  for (const Shot& shot : con().shots) {
    if (testing::RowWith(shot, "¡ NO SE PUEDE EJECUTAR C:\\WINDOWS\\NOTEPAD !  Queda VISRENTA.TXT") ==
        23) {
      reported = true;
    } else if (reported && testing::RowWith(shot, "¿ PAGINA ?") == 23) {
      prompt_after = true;
    }
  }
  EXPECT_TRUE(reported);
  EXPECT_TRUE(prompt_after);
  EXPECT_NE(TextFile().find("IDENTIFICACION DE LA DECLARACION"), std::string::npos);
}

// The printer port: not ready asks again after each key, "-" gives up and
// goes back to the screen; a ready port gets the page length, the pages and
// the form feeds.
TEST_F(ViewerScreens, PrinterPort) {
  Couple(7, "C");
  ChooseFamily(7);
  s().mem.MMEMIMPWIN = "-";
  s().mem.MMEMIMPRE = "+";
  s().mem.MMEMPUERTO = dir() + "/no-such-dir/lp0";
  View({CharKey('+'), CharKey('1'), kEnter, kSpace, CharKey('-'), CharKey('X')});
  int not_ready = 0;
  for (const Shot& shot : con().shots) {
    if (testing::RowWith(shot, "¡ IMPRESORA NO PREPARADA !  (-) No Imprimir") == 23) ++not_ready;
  }
  EXPECT_EQ(not_ready, 2);
  const Shot& last = con().shots.back();
  EXPECT_GE(testing::RowWith(last, "1.5.- VISUALIZAR RENTA POR PANTALLA"), 3);
  EXPECT_GE(testing::RowWith(last, "[+ ] Por Impresora"), 23);

  const std::string port = dir() + "/lp0";
  ASSERT_TRUE(os::WriteWholeFile(port, "").ok());
  s().mem.MMEMPUERTO = port;
  View({CharKey('+'), CharKey('1'), CharKey('2')});
  std::string job;
  ASSERT_TRUE(os::ReadWholeFile(port, &job).ok());
  ASSERT_GT(job.size(), 4u);
  EXPECT_EQ(job.substr(0, 5), "\x1B" "C\x42\r\n");  // page length 66, heading on line 1
  EXPECT_NE(job.find("PAGINA 12"), std::string::npos);
  EXPECT_NE(job.find(" INTEGRACION Y COMPENSACION DE RENTAS"), std::string::npos);
  EXPECT_EQ(job.back(), '\f');
  EXPECT_FALSE(os::FileExists(os::JoinPath(dir(), kVisrentaFile)));  // nothing went to a file
}

// Five let properties, two a sheet: page "4 " runs three sheets; on paper
// each continuation starts on a new page with "/2", "/3".
TEST_F(ViewerScreens, ContinuationSheets) {
  Person(6, 0, {{"ELEDECLAR", "I"}, {"TIPDECLAR", "O"}, {"DECLANOM", "CASERO PEDRO"}},
         {{"COMUNIDAD", 12}});
  Person(6, 1, {{"DECLANOM", "CASERO PEDRO"}, {"TIPDECLAR", "O"}}, {{"COMUNIDAD", 12}});
  for (int i = 1; i <= 5; ++i) {
    Item(6, 1, "B ", {{5, 1.00_eur}, {1, Money::Units(100 * i)}, {19, Money::Units(100 * i)}},
         "P REF" + std::to_string(i));
  }
  ChooseFamily(6);
  s().mem.MMEMIMPWIN = "+";
  s().mem.MMEMDIRWIN = Script("visor", "exit 0");
  View({CharKey('1'), CharKey('+'), CharKey('4'), kEnter});
  const std::vector<std::string> lines = TextLines();
  std::vector<std::string> headings;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t at = lines[i].find("  PAGINA 4");
    if (at == std::string::npos) continue;
    headings.push_back(lines[i].substr(at + 2));
    if (headings.size() > 1) {
      EXPECT_EQ(lines[i - 1], kSeparator79);
    }
    // Item numbers run on from sheet to sheet: 1 and 2, 3 and 4, 5.
    const int n = 2 * static_cast<int>(headings.size()) - 1;
    ASSERT_LT(i + 1, lines.size());
    EXPECT_EQ(lines[i + 1].substr(52, 3), "  " + std::to_string(n));
    EXPECT_EQ(lines[i + 1].size() > 74, n < 5) << lines[i + 1];
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"PAGINA 4", "PAGINA 4 /2", "PAGINA 4 /3"}));
  EXPECT_NE(TextFile().find("REF5"), std::string::npos);
}

// The family menu refuses the viewer for an unfinished or not activated
// return; a finished one opens it.
TEST_F(ViewerScreens, UnfinishedOrNotActivatedAreRefused) {
  shell::EntryRoutines routines;
  routines.F_RENTA = shell::F_RENTA;
  routines.ENTRAVIS = ENTRAVIS;
  struct Case {
    int family;
    const char* eledeclar;
    const char* message;  // "" : the viewer runs
  } cases[] = {
      {21, " ", " ¡ RENTA INACABADA !"},
      {22, "0", " ¡ RENTA SIN ACTIVAR !      "},
      {23, "I", ""},
  };
  // One run of the menus: each family chosen, option 5, then left.
  for (const Case& c : cases) {
    Person(c.family, 0, {{"ELEDECLAR", c.eledeclar}, {"DECLANOM", "PRUEBA"}}, {{"COMUNIDAD", 1}});
    Person(c.family, 1, {{"DECLANOM", "PRUEBA"}, {"ELEDECLAR", c.eledeclar}}, {{"COMUNIDAD", 1}});
  }
  con().Type("1");
  for (const Case& c : cases) {
    con().Type(std::to_string(c.family));
    con().Press(kEnter);
    con().Type(*c.message ? "5-" : "5--");  // the viewer's declarant prompt is left too
  }
  con().shots.clear();
  shell::RedMainMenu(sh(), routines);
  for (const Case& c : cases) {
    const std::string family_line = "Familia    :  " + std::to_string(c.family);
    int viewer = 0, refused = 0;
    for (const Shot& shot : con().shots) {
      if (testing::RowWith(shot, family_line) != 1) continue;
      if (testing::RowWith(shot, "1.5.- VISUALIZAR RENTA POR PANTALLA") >= 0) ++viewer;
      if (*c.message && testing::RowWith(shot, std::string("[-] Salir") + c.message) == 23) {
        ++refused;
      }
    }
    EXPECT_EQ(viewer > 0, *c.message == '\0') << c.family;
    EXPECT_EQ(refused, *c.message ? 1 : 0) << c.family;
  }
}

// Every page goes through its whole template: the page code and the lines
// of the texts table agree (a drift would shift every value below it).
TEST_F(ViewerScreens, PageCodeAndTemplatesAgree) {
  Couple(7, "C");
  ChooseFamily(7);
  calc::FamilyData f;
  ASSERT_TRUE(calc::ReadFamily(areas(), 7, &f).ok());
  calc::ComputeIncomeReturn(s(), f, 0, calc::CalcMode::kVector);
  s().MMENUVIS = s().MMENUDECLA;
  s().MOPCION = "3";
  s().mem.MMEMIMPWIN = "+";
  for (const char* code : {"1 ", "3 ", "4 ", "5 ", "6 ", "7 ", "8 ", "9 ", "10", "11", "12", "13",
                           "14", "15", "16", "18", "19", "20", "L1", "L2", "L3"}) {
    view::Viewer v(sh());
    v.record = s().MREGISLIS;
    v.family = f;
    RoutineOf(code)(v);
    EXPECT_FALSE(v.out.tpl.empty()) << code;
    EXPECT_EQ(v.out.tpl_pos + 1, static_cast<int>(v.out.tpl.size())) << code;
    EXPECT_TRUE(v.failure.ok()) << code << ": " << v.failure.ToString();
  }
}

// Page 1 shows the tax assignment of the cover sheet under its own label.
TEST_F(ViewerScreens, TaxAssignmentOnPageOne) {
  Person(3, 0, {{"ELEDECLAR", "I"}, {"DECLANOM", "ASIGNA"}, {"DECLAASI", "2"}}, {{"COMUNIDAD", 7}});
  Person(3, 1, {{"DECLANOM", "ASIGNA"}}, {{"COMUNIDAD", 7}});
  ChooseFamily(3);
  s().MMENUVIS = "1";
  s().MOPCION = "3";
  s().mem.MMEMIMPWIN = "+";
  view::Viewer v(sh());
  v.record = s().MREGISLIS;
  RoutineOf("1 ")(v);
  const std::string all = v.out.dev.Take();
  const size_t at = all.find("Asignaci");
  ASSERT_NE(at, std::string::npos) << all;
  const size_t start = all.rfind("\r\n", at) + 2;
  const std::string line = all.substr(start, all.find("\r\n", at) - start);
  EXPECT_EQ(line.substr(76), "2") << line;
  EXPECT_EQ(all.find("asistencia"), std::string::npos);
}

// The regional deductions page: only the family's region; a region with
// no block (14) shows the first line alone; region 5 ends its list with the
// next value at column 50.
TEST_F(ViewerScreens, RegionalDeductions) {
  Person(3, 0, {{"ELEDECLAR", "I"}, {"DECLANOM", "REGION"}}, {{"COMUNIDAD", 5}});
  Person(3, 1, {{"DECLANOM", "REGION"}}, {{"COMUNIDAD", 5}});
  Item(3, 1, "DA", {{1, 1.00_eur}, {16, 16.00_eur}, {17, 17.00_eur}, {18, 18.00_eur}});
  ChooseFamily(3);
  s().MMENUVIS = "1";
  s().MOPCION = "3";
  s().mem.MMEMIMPWIN = "+";
  s().A_APARTADO[calc::apartado::kRegionalDa] = Money::Units(1);
  s().A_LIQUI[kRegionalDeductions] = 34.00_eur;

  calc::FamilyData family;
  ASSERT_TRUE(calc::ReadFamily(areas(), 3, &family, calc::ItemValues::kAll).ok());
  auto run = [&](int region) {
    s().MCOMUNIDAD = region;
    view::Viewer v(sh());
    v.family = family;
    VISURO20(v);
    std::string all = v.out.dev.Take();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = all.find("\r\n", start)) != std::string::npos; start = pos + 2) {
      lines.push_back(all.substr(start, pos - start));
    }
    return lines;
  };
  EXPECT_EQ(run(14), (std::vector<std::string>{"", "  DEDUCCIONES AUTONOMICAS"}));

  const std::vector<std::string> canarias = run(5);
  ASSERT_EQ(canarias.size(), 21u);  // blank, first line, title, 16 values, value 17, the sum
  EXPECT_EQ(canarias[2], "  CANARIAS");
  EXPECT_EQ(canarias[3].substr(67), FormatAmount(1.00_eur));
  EXPECT_EQ(canarias[18].substr(67), FormatAmount(16.00_eur));
  EXPECT_EQ(canarias[19], std::string(50, ' ') + FormatAmount(17.00_eur));
  EXPECT_EQ(canarias[20], std::string(56, ' ') + "SUMA [519]" + " " + FormatAmount(34.00_eur));
}

// A damaged amount in the items: the failure is shown on row 23 and the
// option ends; nothing is computed or shown from the family.
TEST_F(ViewerScreens, DamagedItemIsReported) {
  Couple(7, "C");
  ChooseFamily(7);
  // Record 1 of RENTA18 is the first work item: its VALOR4 becomes the
  // overflow fill a hand edit may leave.
  std::FILE* fp = std::fopen((dir() + "/RENTA18.DBF").c_str(), "r+b");
  ASSERT_NE(fp, nullptr);
  unsigned char h[32];
  ASSERT_EQ(std::fread(h, 1, 32, fp), 32u);
  const long header = h[8] | (h[9] << 8);
  long offset = 1;
  for (int i = 1; i < store::kRentaValorBase + 4; ++i) {
    unsigned char d[32];
    ASSERT_EQ(std::fseek(fp, 32L * i, SEEK_SET), 0);
    ASSERT_EQ(std::fread(d, 1, 32, fp), 32u);
    offset += d[16];
  }
  ASSERT_EQ(std::fseek(fp, header + offset, SEEK_SET), 0);
  ASSERT_EQ(std::fwrite("**************", 1, 14, fp), 14u);
  std::fclose(fp);

  const std::vector<Shot> pages = View({kSpace, CharKey('3'), kEnter, CharKey('X')});
  EXPECT_TRUE(pages.empty());
  ASSERT_FALSE(con().shots.empty());
  EXPECT_EQ(con().shots.front()[23].substr(4, 10), cp850::FromUtf8("¡ ERROR ! "));
  EXPECT_NE(con().shots.front()[23].find("RENTA18"), std::string::npos);
  EXPECT_EQ(con().pending_keys(), 3u);  // the option ended after the key
}

// The summary's last lines: an earlier self-assessment to pay two lines
// above the final line, one refunded (sign reversed) on the line above it.
TEST_F(ViewerScreens, SummaryWithAnEarlierSelfAssessment) {
  Couple(7, "C");
  ChooseFamily(7);
  s().mem.MMEMIMPWIN = "+";
  s().mem.MMEMDIRWIN = Script("visor", "exit 0");
  for (Money previous : {250.00_eur, -250.00_eur}) {
    areas().Select(store::kAreaRenta);
    Item(7, 0, "DC", {{26, previous}});
    const Session c = Computed(7, 0);
    ASSERT_EQ(c.A_LIQUI[kPreviousSelfAssessment], previous);
    View({CharKey('+'), CharKey('L'), kEnter});
    const std::vector<std::string> lines = TextLines();
    size_t final = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find("RESULTADO A INGRESAR O A DEVOLVER") != std::string::npos) final = i;
    }
    ASSERT_GT(final, 2u);
    EXPECT_EQ(lines[final].substr(66), FormatAmount(c.A_LIQUI[kResult] - previous));
    if (previous > Money()) {
      EXPECT_EQ(lines[final - 2].substr(50, 11), FormatAmount(previous));
      EXPECT_EQ(lines[final - 1].find_first_of("0123456789"), std::string::npos);
    } else {
      EXPECT_EQ(lines[final - 1].substr(66), FormatAmount(-previous));
      EXPECT_EQ(lines[final - 2].find_first_of("0123456789"), std::string::npos);
    }
    // Take the item away again for the next case.
    areas().Select(store::kAreaRenta);
    table::Table* t = areas().Current();
    ASSERT_TRUE(t->GoTo(t->RecCount()).ok());
    ASSERT_TRUE(table::RECLOCK(areas(), 0).ok());
    ASSERT_TRUE(t->Delete().ok());
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(areas().UnlockAll().ok());
    areas().Select(store::kAreaLista);
  }
}

}  // namespace
}  // namespace declarix::view
