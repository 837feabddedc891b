// The wealth-return viewer through the in-memory console: a family holding
// items of every wealth class, the summary and tax pages against the
// computation of calc-wealth, the item pages (common items at half, ten
// lines a screen, End), pages without data, and the text file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "calc/slots.h"
#include "platform/os/file.h"
#include "view/print_route.h"
#include "view/view_fixture.h"
#include "view/vispa.h"

namespace declarix::view {
namespace {

using namespace money_literals;
using namespace calc::pat;
using console::CharKey;
using console::Key;
using console::key::kEnd;
using console::key::kEnter;
using testing::Shot;

constexpr Key kSpace = ' ';

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

class WealthViewer : public testing::ViewerTest {
 protected:
  void WealthItem(int family, int decl, const char* clave, Money valor, const std::string& texto) {
    areas().Select(store::kAreaRenta);
    ASSERT_TRUE(table::ADDREC(areas(), 0).ok());
    table::Table* t = areas().Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(t->PutString("APARTADO", "  ").ok());
    ASSERT_TRUE(t->PutString("CLAVE", clave).ok());
    ASSERT_TRUE(t->PutString("TEXTO", texto).ok());
    ASSERT_TRUE(t->PutNumber("VALOR", valor.cents()).ok());
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(areas().UnlockAll().ok());
    areas().Select(store::kAreaLista);
  }

  // A couple, region 5, whose wealth return is finished: items of every
  // class for the first declarant, and a common account of 10,000.00.
  void Family(int family) {
    Person(family, 0,
           {{"ELEDECLAR", "I"}, {"PATIMPRES", "- "}, {"CONYUCLA", "+"},
            {"DECLANOM", "GARCIA LOPEZ JUAN"}, {"DELEG", "MADRID"}, {"REGIMMAT", "G"},
            {"PERIODO", "20181231"}},
           {{"COMUNIDAD", 5}, {"DIAS", 365}});
    Person(family, 1,
           {{"DECLANOM", "GARCIA LOPEZ JUAN"}, {"DECLADNI", " 12345678Z"}, {"PATOBLIG", "+"}},
           {{"COMUNIDAD", 5}});
    Person(family, 2, {{"DECLANOM", "PEREZ RUIZ MARIA"}, {"PATIMPRES", "+ "}}, {{"COMUNIDAD", 5}});
    WealthItem(family, 1, "A ", 1450000.00_eur,
               Pad("PH" + Pad("1234567AB1234C0001", 20) + "CALLE MAYOR 1", 59) + "V");
    int n = 0;
    for (const char* k : {"B ", "C1", "C2", "C3", "E1", "E2", "F1", "F2", "F3", "F4", "F5", "F6",
                          "G ", "H ", "I ", "J ", "K ", "L ", "M ", "N ", "O ", "DE"})
      WealthItem(family, 1, k, Money::Units(1000 * ++n), std::string("BIEN DE LA CLAVE ") + k);
    WealthItem(family, 0, "D ", 10000.00_eur, Pad("CUENTA COMUN", 38) + "ES01");
    for (int i = 1; i <= 10; ++i)
      WealthItem(family, 1, "D ", 2000.00_eur, Pad("CUENTA " + std::to_string(i), 38));
  }

  Session Computed(int family, int decl) {
    calc::FamilyData f;
    EXPECT_TRUE(calc::ReadFamilyRecords(areas(), family, &f).ok());
    std::vector<calc::WealthItem> items;
    EXPECT_TRUE(calc::ReadWealthReturnItems(areas(), f, decl, &items).ok());
    Session out;
    calc::ComputeWealthReturn(out, f, decl, items);
    areas().Select(store::kAreaLista);
    return out;
  }

  // Runs the viewer over the keys; the shots where it waited while showing.
  std::vector<Shot> Run(const std::vector<Key>& keys) {
    for (Key k : keys) con().Press(k);
    s().MOPCION = "2";
    con().shots.clear();
    ENTVISPA(sh());
    return Pages();
  }
  static std::string At(const Shot& shot, int row, int col, int len = 13) {
    return shot[static_cast<size_t>(row)].substr(static_cast<size_t>(col), static_cast<size_t>(len));
  }
  static std::string Amount(Money m) { return m.is_zero() ? std::string(13, ' ') : FormatWealthAmount(m); }
};

TEST(WealthViewerFormat, Masks) {
  EXPECT_EQ(FormatWealthAmount(1234.5_eur), "     1,234.50");
  EXPECT_EQ(FormatWealthAmount(12345678.9_eur), "12,345,678.90");
  EXPECT_EQ(FormatWealthAmount(99999999.99_eur), "99,999,999.99");
  EXPECT_EQ(FormatWealthAmount(123456789.00_eur), "123456,789.00");
}

// Pages 9 and 10 ("9 " runs both): every figure as calc-wealth computes it.
TEST_F(WealthViewer, SummaryAndTaxPagesShowTheComputation) {
  Family(5);
  ChooseFamily(5);
  const Session c = Computed(5, 1);
  std::vector<Key> keys = {CharKey('1'), CharKey('9'), kEnter};
  for (int i = 0; i < 5; ++i) keys.push_back(kSpace);
  keys.push_back(CharKey('-'));
  keys.push_back(CharKey('-'));
  const std::vector<Shot> pages = Run(keys);
  ASSERT_EQ(pages.size(), 5u);
  // Page 1 part: the identification from row 5.
  EXPECT_EQ(At(pages[0], 5, 18, 6), "MADRID");
  EXPECT_EQ(At(pages[0], 5, 66, 10), "INDIVIDUAL");
  EXPECT_EQ(At(pages[0], 7, 55, 11), "GANANCIALES");
  EXPECT_EQ(At(pages[0], 8, 13, 9), "12345678Z");
  // The summary, rows 3 to 17 and 3 to 18.
  std::vector<Money> first = {c.A_LIQUIPAT[kKeyA], c.A_LIQUIPAT[kKeyB],
                              c.A_LIQUIPAT[kKeyC1] + c.A_LIQUIPAT[kKeyC2]};
  for (int k = kKeyD; k <= kKeyF4; ++k) first.push_back(c.A_LIQUIPAT[static_cast<size_t>(k)]);
  for (int k = kKeyG; k <= kKeyK; ++k) first.push_back(c.A_LIQUIPAT[static_cast<size_t>(k)]);
  ASSERT_EQ(first.size(), 15u);
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(At(pages[1], 3 + static_cast<int>(i), 65), Amount(first[i])) << i;
  EXPECT_EQ(At(pages[1], 3, 65), Amount(1150000.00_eur));  // 1,450,000 less 300,000 exempt
  EXPECT_EQ(testing::ValueAt(pages[2], "TOTAL BIENES Y DERECHOS", 65, 13), Amount(c.MTOTBIE));
  EXPECT_EQ(testing::ValueAt(pages[2], "DE.- Deudas", 46, 13), Amount(c.A_LIQUIPAT[kDebts]));
  EXPECT_EQ(testing::ValueAt(pages[2], "BASE IMPONIBLE", 65, 13), Amount(c.MBASIMP));
  EXPECT_EQ(testing::ValueAt(pages[2], "Mínimo exento", 46, 13), Amount(c.MDEDGEN));
  EXPECT_EQ(testing::ValueAt(pages[2], "BASE LIQUIDABLE", 65, 13), Amount(c.MBASLIQ));
  EXPECT_EQ(testing::ValueAt(pages[2], "Vivienda habitual: parte exenta", 65, 13), Amount(300000.00_eur));
  EXPECT_EQ(testing::ValueAt(pages[2], "D.- Bienes afectos exentos", 46, 13),
            Amount(c.A_LIQUIPAT[kKeyC3]));
  EXPECT_EQ(testing::ValueAt(pages[2], "H2.- Particip. no negociables", 46, 13),
            Amount(c.A_LIQUIPAT[kKeyF5]));
  // Page 10.
  EXPECT_EQ(testing::ValueAt(pages[3], "Base liq.", 13, 13), Amount(c.MBASLIQ));
  EXPECT_EQ(testing::ValueAt(pages[3], "CUOTA INTEGRA", 65, 13), Amount(c.MCUOINT));
  EXPECT_FALSE(c.MCUOINT.is_zero());
  EXPECT_EQ(testing::ValueAt(pages[4], "CUOTA TRAS EL LIMITE", 65, 13), Amount(c.MCUOEFE));
  EXPECT_EQ(testing::ValueAt(pages[4], "CUOTA A INGRESAR", 65, 13), Amount(c.MCUOING));
  EXPECT_EQ(testing::RowWith(pages[4], "CUOTA TRAS EL LIMITE"), 3);  // repeated at the top
}

// Page 4: the common account at half first, then the declarant's own; ten
// lines a screen, "Continua esta clave ...", End stops the page.
TEST_F(WealthViewer, ItemPagesAndTheirKeys) {
  Family(6);
  ChooseFamily(6);
  const Session c = Computed(6, 1);
  const std::vector<Shot> pages = Run({CharKey('1'), CharKey('4'), kEnter, kSpace, kEnd,
                                       CharKey('-'), CharKey('-')});
  ASSERT_EQ(pages.size(), 2u);
  const Shot& first = pages[0];
  EXPECT_GE(testing::RowWith(first, "E.- CUENTAS CORRIENTES, AHORRO Y PLAZO"), 3);
  EXPECT_EQ(At(first, 8, 2, 12), "CUENTA COMUN");
  EXPECT_EQ(At(first, 8, 44, 4), "ES01");
  EXPECT_EQ(At(first, 8, 65), FormatWealthAmount(5000.00_eur));
  EXPECT_EQ(At(first, 9, 2, 8), "CUENTA 1");
  EXPECT_EQ(At(first, 9, 65), FormatWealthAmount(2000.00_eur));
  EXPECT_EQ(At(first, 19, 62, 2), "05");
  EXPECT_EQ(At(first, 19, 65), FormatWealthAmount(c.A_LIQUIPAT[kKeyD]));
  EXPECT_EQ(c.A_LIQUIPAT[kKeyD], 25000.00_eur);
  // After ten lines the key continues on a screen of its own; End there
  // stops the page: E1 and E2 are never shown.
  EXPECT_EQ(testing::RowWith(first, "Continua esta clave ..."), 19);
  EXPECT_EQ(At(pages[1], 8, 2, 9), "CUENTA 10");
  for (const Shot& shot : con().shots) EXPECT_LT(testing::RowWith(shot, "F1.- DEUDA PUBLICA"), 0);
  // Back at the page prompt with the index.
  const Shot& prompt = con().shots[con().shots.size() - 2];
  EXPECT_EQ(testing::RowWith(prompt, "¿ PAGINA ?"), 23);
  EXPECT_EQ(testing::RowWith(prompt, "INDICE DE PAGINAS DE LA DECLARACION DE PATRIMONIO"), 8);
}

// A page without data is refused; the index marks the pages with data.
TEST_F(WealthViewer, PagesWithoutData) {
  Person(7, 0, {{"ELEDECLAR", "I"}, {"PATIMPRES", "- "}, {"DECLANOM", "SOLA ANA"}}, {{"COMUNIDAD", 5}});
  Person(7, 1, {{"DECLANOM", "SOLA ANA"}}, {{"COMUNIDAD", 5}});
  WealthItem(7, 1, "D ", 3000.00_eur, "CUENTA");
  ChooseFamily(7);
  Run({CharKey('1'), CharKey('2'), kEnter, kSpace, CharKey('-'), CharKey('-')});
  const Shot* refused = nullptr;
  for (const Shot& shot : con().shots)
    if (testing::RowWith(shot, "¡ PAGINA SIN DATOS !. Pulse una tecla ...") == 23) refused = &shot;
  ASSERT_NE(refused, nullptr);
  const Shot& index = *refused;
  EXPECT_EQ(index[13].substr(1, 2), "->");   // 1
  EXPECT_EQ(index[14].substr(1, 2), "  ");   // 2: no real estate
  EXPECT_EQ(index[16].substr(1, 2), "->");   // 4: the account
  EXPECT_EQ(index[16].substr(38, 2), "->");  // 9
  EXPECT_EQ(index[17].substr(38, 2), "->");  // 10
}

// "+" then "00" into the text file: pages 9, 10 and the item pages, never
// page 1, each with its heading; then the external program gets the file.
TEST_F(WealthViewer, PrintedIntoTheTextFile) {
  Family(8);
  ChooseFamily(8);
  const Session c = Computed(8, 1);
  const std::string seen = dir() + "/../visto-" + std::to_string(::getpid());
  const std::string script = dir() + "/../visor-" + std::to_string(::getpid());
  ASSERT_TRUE(os::WriteWholeFile(script, "#!/bin/sh\necho \"$1\" > " + seen + "\n").ok());
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  s().mem.MMEMIMPWIN = "+";
  s().mem.MMEMDIRWIN = script;
  Run({CharKey('1'), CharKey('+'), CharKey('0'), CharKey('0'), CharKey('-'), CharKey('-')});
  std::string ran;
  ASSERT_TRUE(os::ReadWholeFile(seen, &ran).ok());
  EXPECT_EQ(ran, std::string(kVispatriFile) + "\n");
  EXPECT_TRUE(os::RemoveFile(seen).ok());
  EXPECT_TRUE(os::RemoveFile(script).ok());
  std::string text;
  ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(dir(), kVispatriFile), &text).ok());
  std::vector<size_t> at;
  for (const char* p : {"9", "10", "2", "3", "4", "5", "6", "7", "8"}) {
    at.push_back(text.find("PATRIMONIO :   8/ 1.- DECLAR. GARCIA LOPEZ JUAN  PAGINA " +
                           std::string(p) + "\r\n"));
    EXPECT_NE(at.back(), std::string::npos) << p;
  }
  for (size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]);
  EXPECT_EQ(text.find("PAGINA 1\r\n"), std::string::npos);
  EXPECT_NE(text.find(FormatWealthAmount(c.MTOTBIE)), std::string::npos);
  EXPECT_NE(text.find("CUENTA COMUN"), std::string::npos);
  EXPECT_NE(text.find("T O T A L . .[05]"), std::string::npos);
  EXPECT_NE(text.find("S U M A . . .[  ]"), std::string::npos);
  EXPECT_NE(text.find("TOTAL BIENES Y DERECHOS . .[23]"), std::string::npos);
  // Every line ends with CR LF.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

// Straight to the printer port with short pages: a key that does not fit
// goes on with a form feed, the page heading, "Continuación", the key title
// and the column heading again; the job ends with a form feed.
TEST_F(WealthViewer, PrinterPortContinuesAKeyOnANewPage) {
  Family(9);
  ChooseFamily(9);
  const std::string port = dir() + "/lp0";
  ASSERT_TRUE(os::WriteWholeFile(port, "").ok());
  s().mem.MMEMIMPWIN = "-";
  s().mem.MMEMIMPRE = "+";
  s().mem.MMEMPUERTO = port;
  s().MLONG = 20;
  Run({CharKey('1'), CharKey('+'), CharKey('4'), kEnter, CharKey('-'), CharKey('-')});
  std::string job;
  ASSERT_TRUE(os::ReadWholeFile(port, &job).ok());
  ASSERT_GT(job.size(), 4u);
  EXPECT_EQ(job.substr(0, 3), "\x1B" "C\x14");  // page length 20
  const size_t first = job.find("CUENTA COMUN");
  const size_t more = job.find(cp850::FromUtf8("Continuación"));
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(more, std::string::npos);
  EXPECT_LT(first, more);
  EXPECT_NE(job.rfind('\f', more), std::string::npos);
  // After the continuation: the title and heading again, the rest of the
  // accounts and the key's total.
  EXPECT_NE(job.find("E.- CUENTAS CORRIENTES, AHORRO Y PLAZO", more), std::string::npos);
  EXPECT_NE(job.find("ENTIDAD DE DEPOSITO", more), std::string::npos);
  EXPECT_NE(job.find("CUENTA 10", more), std::string::npos);
  EXPECT_NE(job.find("T O T A L . .[05]     25,000.00"), std::string::npos);
  EXPECT_EQ(job.back(), '\f');
  EXPECT_FALSE(os::FileExists(os::JoinPath(dir(), kVispatriFile)));
}

}  // namespace
}  // namespace declarix::view
