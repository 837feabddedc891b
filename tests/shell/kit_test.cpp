// The screen kit on an off-screen 80 x 25 console with scripted keys.
#include "shell/kit.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/os/cp850.h"

namespace declarix::shell {
namespace {

using console::Binding;
using console::Field;
using console::ReadEnd;
namespace key = console::key;

// UTF-8 text of a u8"..." literal, to compare with the screen read back.
std::string U(std::u8string_view s) { return std::string(s.begin(), s.end()); }

class KitTest : public testing::Test {
 protected:
  KitTest() : sh_(s_, con_) {
    s_.mem.MMEMAVISO = "\a";
    s_.mem.MMEMCONFIR = "+";
    ConfirmFromSettings(sh_);
  }
  // Text of a row from a column, as UTF-8, without trailing blanks.
  std::string At(int row, int col, int len = 80) {
    std::string t = con_.TextUtf8(row, col, len);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  void UseColour() {
    s_.mem.MMEMCOLOR = "+";
    SelectColorScheme(sh_);
  }

  Session s_;
  console::MemoryConsole con_;
  Shell sh_;
};

// ---- Prompts ------------------------------------------------------------------

TEST_F(KitTest, OptionPromptTakesOneAllowedKeyWithoutEnter) {
  s_.MMENSAJE = Cp850(u8" ¡ NO EXISTE !");
  con_.Type("91");  // '9' is refused, '1' answers
  EXPECT_TRUE(F_OPCION(sh_, "123456-"));
  EXPECT_EQ(s_.MOPCION, "1");
  EXPECT_EQ(At(23, 0), U(u8"    ¿ OPCION ?    [1]  [-] Salir ¡ NO EXISTE !"));
  EXPECT_EQ(con_.At(23, 19).ch, '1');
  EXPECT_EQ(con_.bells(), 2);            // the prompt's beep and the refusal
  EXPECT_TRUE(sh_.env.confirm);          // back as MMEMCONFIR says
  EXPECT_FALSE(con_.script_ended());
}

TEST_F(KitTest, OptionPromptAnswers) {
  struct Case {
    const char* keys;         // allowed
    std::vector<console::Key> typed;
    bool result;
    const char* mopcion;
    int bells;
  } cases[] = {
      {"123456-", {'-'}, false, "-", 1},
      {" +-", {key::kEnter}, true, " ", 1},            // a blank accepts where allowed
      {"12-", {key::kEnter, '2'}, true, "2", 2},       // ... and is refused elsewhere
      {"12-", {'+', '.', '1'}, true, "1", 3},
      {"12-", {}, false, "-", 1},                      // no keys left: leave
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    console::MemoryConsole con;
    Session s;
    s.mem.MMEMAVISO = "\a";
    Shell sh(s, con);
    for (auto k : c.typed) con.Press(k);
    EXPECT_EQ(F_OPCION(sh, c.keys), c.result);
    EXPECT_EQ(s.MOPCION, c.mopcion);
    EXPECT_EQ(con.bells(), c.bells);
    EXPECT_FALSE(sh.env.confirm);  // MMEMCONFIR missing counts as "-"
  }
}

TEST_F(KitTest, ConfirmationPromptShowsItsTextAndReturnsTheAnswer) {
  // What the declarant prompt offers stays out of the question.
  s_.MMENSAJE = "/ [12] Declarantes";
  con_.Type("+");
  EXPECT_TRUE(F_CORRECTO(sh_, " +-"));
  EXPECT_EQ(s_.MOPCION, "+");
  EXPECT_EQ(At(23, 4), U(u8"¿ CORRECTO ?  [+]  [+] Revisar / [-] Desechar Cambios"));
  EXPECT_EQ(con_.RowUtf8(23).find("Declarantes"), std::string::npos);
  EXPECT_EQ(s_.MMENSAJE, "/ [12] Declarantes");
  con_.Type("-");
  EXPECT_FALSE(F_CORRECTO(sh_, " +-"));
  EXPECT_EQ(s_.MOPCION, "-");
}

TEST_F(KitTest, MenuCheckStepsByTheLengthOfTheValue) {
  struct Case {
    const char* value;
    const char* allowed;
    bool ok;
  } cases[] = {
      {"A ", "- A B1", true},  {"B1", "- A B1", true}, {"- ", "- A B1", true},
      {" A", "- A B1", false},  // present only across two steps
      {"E5", "- A B1", false},  {"1", "123456-", true},
      {"7", "123456-", false},  {" ", " +-", true},
      {"B", "- A B1", true},    {"", "- A", false},
      {"B12", "- A B1", false},
  };
  int bells = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(F_MENU(sh_, c.value, c.allowed), c.ok) << '"' << c.value << '"';
    if (!c.ok) ++bells;
  }
  EXPECT_EQ(con_.bells(), bells);  // every refusal beeps, nothing else does
}

// ---- Failures -------------------------------------------------------------------

TEST_F(KitTest, FailureLineNamesADamagedFileWhereAsked) {
  struct Case {
    Status st;
    AfterFailure after;
    Damage damage;
    std::u8string_view line;  // row 23 from column 4
    size_t keys_taken;
  };
  const Case cases[] = {
      {Status::IOError("RENTA18.DBF: write"), AfterFailure::kWaitKey, Damage::kNamed,
       u8"¡ ERROR ! IOError: RENTA18.DBF: write", 1},
      {Status::Corruption("/datos/LISTA18.NDX: update mark set"), AfterFailure::kWaitKey,
       Damage::kNamed, u8"¡ LISTA18.NDX DAÑADO ! Restaurar Índices Pulse una tecla", 1},
      {Status::Corruption("/datos/RENTA18.DBF: header"), AfterFailure::kGoOn, Damage::kNamed,
       u8"¡ RENTA18.DBF DAÑADO ! Restaure una copia de seguridad", 0},
      {Status::Corruption("/datos/RENTA18.DBF: header"), AfterFailure::kGoOn, Damage::kAsFailure,
       u8"¡ ERROR ! Corruption: /datos/RENTA18.DBF: header", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.st.ToString());
    con_.Type("xy");
    const size_t before = con_.pending_keys();
    ShowFailure(sh_, c.st, Cp850(u8"¡ ERROR ! "), c.after, c.damage);
    EXPECT_EQ(At(23, 4), U(c.line));
    EXPECT_EQ(before - con_.pending_keys(), c.keys_taken);
  }
}

// ---- Windows --------------------------------------------------------------------

TEST_F(KitTest, WindowIsDrawnAndClosingRestoresWhatItCovered) {
  UseColour();
  con_.Fill(console::kWholeScreen, 'x', console::Attr{});
  console::Region before = con_.SaveScreen();
  F_ABRECUAD(sh_, 5, 26, 21, 54, " MODIFICACION CARATULAS ");
  EXPECT_EQ(At(5, 26, 29), U(u8"╔═══════════════════════════╗"));
  EXPECT_EQ(At(6, 26, 29), U(u8"║░ MODIFICACION CARATULAS ░░║"));
  EXPECT_EQ(At(7, 26, 29), U(u8"║═══════════════════════════║"));
  EXPECT_EQ(At(12, 26, 29), U(u8"║                           ║"));
  EXPECT_EQ(At(19, 26, 29), U(u8"║═══════════════════════════║"));
  EXPECT_EQ(At(21, 26, 29), U(u8"╚═══════════════════════════╝"));
  EXPECT_EQ(At(12, 25, 1), "x");  // outside the window nothing changed
  // Frame and caption in the window colours, the inside in the normal ones.
  const console::Attr window{console::kBlue, console::kLightGrey};
  EXPECT_EQ(con_.At(5, 26).attr, window);
  EXPECT_EQ(con_.At(6, 30).attr, window);
  EXPECT_EQ(con_.At(12, 30).attr, (console::Attr{console::kBlack, console::kLightGrey}));
  EXPECT_EQ(con_.color(), sh_.colors.normal);

  F_ABRECUAD(sh_, 8, 35, 22, 79, " LOCALIZACION DE DECLARANTES ");
  console::Region with_first = con_.SaveScreen();
  EXPECT_EQ(sh_.A_VENTANA.size(), 2u);
  EXPECT_EQ(sh_.A_MARCO.back(), (console::Rect{8, 35, 22, 79}));
  F_ABRECUAD(sh_, 13, 0, 24, 18, "");
  F_CIERCUAD(sh_);
  EXPECT_EQ(con_.SaveScreen().cells, with_first.cells);
  F_CIERCUAD(sh_);
  F_CIERCUAD(sh_);
  EXPECT_EQ(con_.SaveScreen().cells, before.cells);
  EXPECT_TRUE(sh_.A_VENTANA.empty());
  EXPECT_TRUE(sh_.A_MARCO.empty());
  EXPECT_TRUE(F_CIERCUAD(sh_));  // empty stack: nothing happens
  EXPECT_EQ(con_.SaveScreen().cells, before.cells);
}

TEST_F(KitTest, CentredTextStartsAtHalfTheFreeColumns) {
  struct Case {
    int left, right;
    const char* text;
    int col;
  } cases[] = {
      {1, 78, " MENU DE DECLARIX-18 ", 29},  // (1 + 78 - 21) / 2
      {1, 78, "ab", 38},                      // 77 / 2 truncated
      {10, 12, "abcdefghij", 6},
      {0, 2, "abcdefghij", -4},               // cut at the left edge
  };
  for (const auto& c : cases) {
    con_.Clear();
    F_CENTRA(sh_, 3, c.left, c.right, c.text);
    std::string t = c.text;
    int from = std::max(c.col, 0);
    EXPECT_EQ(con_.Text(3, from, static_cast<int>(t.size()) - (from - c.col)), t.substr(from - c.col))
        << c.text;
    if (c.col > 0) {
      EXPECT_EQ(con_.At(3, c.col - 1).ch, ' ');
    }
  }
}

class FakeTemplates : public TemplateSource {
 public:
  bool Template(std::string_view code, std::string* title,
                std::vector<std::string>* lines) override {
    auto it = table.find(std::string(code));
    if (it == table.end()) return false;
    *title = it->second.first;
    *lines = it->second.second;
    return true;
  }
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> table;
};

TEST_F(KitTest, TemplatePainterWritesTitleAndSeventeenLines) {
  FakeTemplates texts;
  std::vector<std::string> lines;
  for (int i = 1; i <= 20; ++i) lines.push_back("Linea " + std::to_string(i));
  texts.table["A "] = {"   RENDIMIENTOS DEL TRABAJO      ", lines};
  texts.table["B "] = {"CORTA", {"solo una"}};
  sh_.templates = &texts;
  con_.Say(23, 4, "mensaje anterior");
  con_.Say(20, 1, "resto de otra pantalla");
  F_PANTA(sh_, "A ");
  // " RENDIMIENTOS DEL TRABAJO " is 26 long: column (1 + 78 - 26) / 2 = 26.
  EXPECT_EQ(At(3, 0), std::string(27, ' ') + "RENDIMIENTOS DEL TRABAJO");
  EXPECT_EQ(con_.At(3, 26).ch, ' ');
  EXPECT_EQ(At(5, 0), " Linea 1");
  EXPECT_EQ(At(21, 0), " Linea 17");
  EXPECT_EQ(At(22, 0), "");
  EXPECT_EQ(At(23, 0), "");
  F_PANTA(sh_, "B ");
  EXPECT_EQ(At(5, 0), " solo una");
  EXPECT_EQ(At(6, 0), "");  // nothing of the longer template is left
  EXPECT_EQ(At(21, 0), "");
  F_PANTA(sh_, "ZZ");  // unknown code: empty title and lines
  EXPECT_EQ(At(5, 0), "");
}

// ---- Hot keys and field routines ---------------------------------------------

TEST_F(KitTest, NumberPromptHotKeysSetTheSentinelsAndEndTheForm) {
  struct Case {
    console::Key key;
    int number;
    const char* text;
  } cases[] = {
      {'+', 999, "+"}, {'-', -1, "-"}, {'.', 0, "."}, {key::kIns, 9999, "I"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(console::KeyName(c.key));
    SetKey(sh_, c.key, F_SETMENU);
    s_.MNUMERO = 5;
    F_GET(sh_, 23, 17, "MNUMERO", &s_.MNUMERO, "999");
    con_.Type("12");
    con_.Press(c.key);
    console::ReadResult r = ReadGets(sh_);
    EXPECT_EQ(r.end, ReadEnd::kEnded);
    EXPECT_EQ(s_.MNUMERO, c.number);
    std::string answer = " ";
    F_GET(sh_, 23, 19, "MDECLAR", &answer, "#");
    con_.Press(c.key);
    ReadGets(sh_);
    EXPECT_EQ(answer, c.text);
    SetKey(sh_, c.key, nullptr);
  }
}

TEST_F(KitTest, PageKeysOnlyBeepWhileTheNumberPromptRuns) {
  SetKey(sh_, key::kPgDn, F_SETMENU);
  SetKey(sh_, key::kPgUp, F_SETMENU);
  F_GET(sh_, 23, 17, "MNUMERO", &s_.MNUMERO, "999");
  con_.Press({key::kPgDn, key::kPgUp, '4', '2', key::kEnter});
  console::ReadResult r = ReadGets(sh_);
  EXPECT_EQ(r.end, ReadEnd::kCompleted);
  EXPECT_EQ(s_.MNUMERO, 42);
  EXPECT_EQ(con_.bells(), 2);
}

TEST_F(KitTest, HelpLineKindsWriteTheirTextAndBindTheirKeys) {
  struct Case {
    int kind;
    const char* text;
    const char8_t* line;
    bool dot, plus;
  } cases[] = {
      {0, "ignored", u8"", false, false},
      {1, "En blanco anula", u8"En blanco anula", false, false},
      {1, "[.] Salto al final", u8"[.] Salto al final", true, false},
      {2, " / [-] Sin datos", u8"En blanco no hay. [.] Salto / [-] Sin datos", true, false},
      {3, " [.] Salto", u8"Dato obligatorio [.] Salto", true, false},
      {3, " (NIF)", u8"Dato obligatorio (NIF)", false, false},
      {4, " / Importe", u8"(+) Calculadora / Importe", false, true},
      {5, "", u8"[ ] Borra Línea /[+] Avanza /[-] Retrocede /[.] Acaba Pantalla", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    sh_.env.keys.Clear();
    con_.Say(23, 1, std::string(78, '#'));
    EXPECT_TRUE(F_WHEN(sh_, c.kind, c.text));
    EXPECT_EQ(At(23, 1, 78), (c.line[0] ? "   " : "") + std::string(reinterpret_cast<const char*>(c.line)));
    EXPECT_EQ(sh_.env.keys.bound('.'), c.dot);
    EXPECT_EQ(sh_.env.keys.bound('+'), c.plus);
  }
}

TEST_F(KitTest, SkipKeyEndsTheGroupAndIsUnbound) {
  std::string a = "  ", b = "  ";
  F_GET(sh_, 10, 10, "A", &a, "!!", [this](console::Form&) { return F_WHEN(sh_, 2, ""); });
  F_GET(sh_, 11, 10, "B", &b, "!!");
  con_.Press('.');
  console::ReadResult r = ReadGets(sh_);
  EXPECT_EQ(r.end, ReadEnd::kEnded);
  EXPECT_EQ(sh_.M_SALTO, "+");
  EXPECT_FALSE(sh_.env.keys.bound('.'));
  EXPECT_EQ(a, "  ");
}

TEST_F(KitTest, NothingRoutineUnbindsTheNamedKeys) {
  for (char k : {'.', '+', '-'}) SetKey(sh_, k, F_SETMENU);
  F_NADA(sh_, "[+]");
  EXPECT_TRUE(sh_.env.keys.bound('.'));
  EXPECT_FALSE(sh_.env.keys.bound('+'));
  EXPECT_TRUE(sh_.env.keys.bound('-'));
  F_NADA(sh_, "[.] y [-]");
  EXPECT_FALSE(sh_.env.keys.bound('.'));
  EXPECT_FALSE(sh_.env.keys.bound('-'));
}

TEST_F(KitTest, EmptyKeyFieldErasesTheRestOfTheLineAndEndsTheForm) {
  std::string code = "  ";
  Money amount = Money::Units(5);
  con_.Say(14, 4, "old line text that must go");
  F_GET(sh_, 14, 1, "CODE", &code, "!!", {},
        [&](console::Form& f) { return F_NULO(sh_, f, code, 14, 4, 14, 78); });
  F_GET(sh_, 14, 40, "AMOUNT", &amount, "9999,999.99");
  SetKey(sh_, '.', F_SALTO);
  con_.Press(key::kEnter);
  console::ReadResult r = ReadGets(sh_);
  EXPECT_EQ(r.end, ReadEnd::kEnded);
  EXPECT_EQ(At(14, 0), "");
  EXPECT_FALSE(sh_.env.keys.bound('.'));
  // A code typed: the line goes on to the amount.
  F_GET(sh_, 14, 1, "CODE", &code, "!!", {},
        [&](console::Form& f) { return F_NULO(sh_, f, code, 14, 4, 14, 78); });
  F_GET(sh_, 14, 40, "AMOUNT", &amount, "9999,999.99");
  con_.Type("ab");
  con_.Press(key::kEnter);
  con_.Type("7");
  con_.Press(key::kEnter);
  r = ReadGets(sh_);
  EXPECT_EQ(r.end, ReadEnd::kCompleted);
  EXPECT_EQ(code, "AB");
  EXPECT_EQ(amount, Money::Units(7));
}

TEST_F(KitTest, EscapeHandlerLeavesAndUnbindsEverything) {
  for (console::Key k : {console::Key('+'), console::Key('.'), key::kPgDn, key::kLeft})
    SetKey(sh_, k, F_SETMENU);
  SetKey(sh_, key::kEscape, F_ESCAPE);
  std::string t = " ";
  F_GET(sh_, 5, 5, "T", &t, "!");
  con_.Press(key::kEscape);
  EXPECT_EQ(ReadGets(sh_).end, ReadEnd::kEnded);
  EXPECT_EQ(sh_.MPASA, "+");
  EXPECT_EQ(s_.MOPCION, "-");
  for (console::Key k : {console::Key('+'), console::Key('.'), key::kPgDn, key::kLeft, key::kEscape})
    EXPECT_FALSE(sh_.env.keys.bound(k)) << console::KeyName(k);
}

TEST_F(KitTest, FieldsAddedByGetAreShownAtOnceAndReadTogether) {
  UseColour();
  int a = 7;
  Money b = Money::FromCents(1250);
  F_GET(sh_, 8, 10, "A", &a, "999");
  F_GET(sh_, 9, 10, "B", &b, "9999,999.99");
  EXPECT_EQ(At(8, 10, 3), "  7");
  EXPECT_EQ(At(9, 10, 11), "      12.50");
  EXPECT_EQ(con_.At(8, 10).attr, (console::Attr{console::kLightGrey, console::kBlue}));
  con_.Type("3");
  con_.Press(key::kEnter);
  con_.Type("4");
  con_.Press(key::kEnter);
  ReadGets(sh_);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, Money::Units(4));
  ClearGets(sh_);
  EXPECT_EQ(sh_.gets.size(), 0u);
}

// ---- Listings and the title screen ---------------------------------------------

TEST_F(KitTest, PagePauseBlanksTheRestAndEndStopsTheListing) {
  int mlin = 19;
  s_.MOPCION = "2";
  for (int r = 5; r <= 21; ++r) con_.Say(r, 1, "linea vieja");
  con_.Say(9, 1, "ultima linea");  // cursor on row 9
  con_.Press('x');
  EXPECT_EQ(F_CORTAR(sh_, &mlin), "NO");
  EXPECT_EQ(mlin, 2);
  EXPECT_EQ(At(9, 0), " ultima linea");
  EXPECT_EQ(At(10, 0), "");
  EXPECT_EQ(At(21, 0), "");
  con_.Press(key::kEnd);
  mlin = 19;
  EXPECT_EQ(F_CORTAR(sh_, &mlin), "SI");
  EXPECT_EQ(mlin, 19);
  s_.MOPCION = "3";  // printing: no pause, no key read
  con_.Press('x');
  EXPECT_EQ(F_CORTAR(sh_, &mlin), "NO");
  EXPECT_EQ(con_.pending_keys(), 1u);
}

TEST_F(KitTest, DistributorLineIsEditedSavedAndShown) {
  UseColour();
  s_.mem.MMEMDISTRI = "ASESORIA PEREZ";
  int saves = 0;
  auto save = [&] {
    ++saves;
    EXPECT_EQ(s_.mem.MMEMDISTRI, "GESTORIA LOPEZ");  // saved with the new text
    return Status::OK();
  };
  con_.Type("GESTORIA LOPEZ");
  con_.Press(key::kEnter);
  EXPECT_TRUE(F_DISTRIBU(sh_, save));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(At(21, 21, 14), "GESTORIA LOPEZ");
  EXPECT_EQ(con_.At(21, 21).attr, (console::Attr{console::kRed, console::kLightGrey}));
  EXPECT_EQ(con_.bells(), 1);
  EXPECT_EQ(At(23, 0), "");

  // An empty line gets the banner's width; a failed save is told on row 23.
  s_.mem.MMEMDISTRI.reset();
  con_.Type("NUEVA");
  con_.Press(key::kEnter);
  F_DISTRIBU(sh_, [] { return Status::IOError("RENMEMOR.MEM: disk full"); });
  ASSERT_TRUE(s_.mem.MMEMDISTRI.has_value());
  EXPECT_EQ(*s_.mem.MMEMDISTRI, "NUEVA" + std::string(33, ' '));
  EXPECT_EQ(At(23, 4), U(u8"¡ NO SE PUEDE GRABAR RENMEMOR.MEM !"));

  // No keys at all: nothing is saved.
  s_.mem.MMEMDISTRI = "X";
  F_DISTRIBU(sh_, [&] { ++saves; return Status::OK(); });
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(s_.mem.MMEMDISTRI, "X");
}

}  // namespace
}  // namespace declarix::shell
