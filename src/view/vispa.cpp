#include "view/vispa.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "calc/items.h"
#include "calc/renta.h"
#include "calc/slots.h"
#include "platform/console/keys.h"
#include "platform/os/cp850.h"
#include "shell/kit.h"
#include "shell/select.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"
#include "view/page_prompt.h"
#include "view/print_route.h"
#include "view/visuro.h"
#include "wealth/entrapat.h"

namespace declarix::view {

using namespace cp850_literals;
using namespace calc::pat;
using shell::Say;

namespace {

constexpr char kScreenTitle[] = " 1.6.- VISUALIZAR PATRIMONIO POR PANTALLA ";
constexpr char kPrinterTitle[] = " 1.6.- VISUALIZAR PATRIMONIO POR IMPRESORA ";
constexpr int kLastScreenRow = 21;
constexpr int kItemsPerScreen = 10;
const std::string kShade(77, '\xB0');  // "░" in code page 850
constexpr char kPlainHeading[] =
    "*      DESCRIPCION                                             *    VALOR    *";

std::string Num3(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%3d", n % 1000);
  return b;
}

char First(const std::string& s) { return s.empty() ? ' ' : s[0]; }

using shell::ShowFailure;

// The 13 characters of a mask with `commas` groups: "99,999,999.99".
std::string Masked(Money m, bool all_groups) {
  const int64_t c = m.cents();
  const bool neg = c < 0;
  const uint64_t a = neg ? static_cast<uint64_t>(-(c + 1)) + 1 : static_cast<uint64_t>(c);
  std::string ints = std::to_string(a / 100);
  std::string dec = std::to_string(a % 100);
  if (dec.size() < 2) dec.insert(0, 1, '0');
  std::string grouped;
  const size_t n = ints.size();
  for (size_t i = 0; i < n; ++i) {
    grouped += ints[i];
    const size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0 && (all_groups || left == 3)) grouped += ',';
  }
  std::string body = (neg ? "-" : "") + grouped + "." + dec;
  if (body.size() > 13) return std::string(13, '*');
  return std::string(13 - body.size(), ' ') + body;
}

// The values of one page of the wealth viewer.
struct PatViewer {
  explicit PatViewer(shell::Shell& shell) : sh(shell), s(shell.s), out(shell) {}
  shell::Shell& sh;
  Session& s;
  Output out;
  int declarant = 1;
  uint32_t record = 0;               // LISTA18 record of the declarant
  std::string MNOMBREVIS;            // heading of every printed page
  std::vector<calc::WealthItem> items;
  int MLINMAX = 10;
  std::string page_name;             // "PAGINA 4" of the printed heading
  console::Region index_screen;
  Status failure;

  bool stopped() const { return out.MCORTAR == "SI"; }
  Money Slot(int n) const { return s.A_LIQUIPAT[static_cast<size_t>(n)]; }
  bool Has(int n) const { return !s.A_CLAVE[static_cast<size_t>(n)].is_zero(); }
};

// A break of the screen page (F_CORTAR); false once the operator stopped.
bool Cut(PatViewer& v) {
  if (v.stopped()) return false;
  return F_CORTAR(v.out) != "SI";
}

// The next template line with its values; on the screen a full work area
// is first ended with a page break.
void Ln(PatViewer& v, std::vector<std::pair<int, Value>> values = {}) {
  if (v.stopped()) return;
  if (v.out.screen() && v.out.MLIN + 1 > kLastScreenRow && !Cut(v)) return;
  F_VISPA(v.out, 1, 1, values.empty() ? 0 : values[0].first,
          values.empty() ? Value() : values[0].second);
  for (size_t i = 1; i < values.size(); ++i) F_VISPA(v.out, 0, 0, values[i].first, values[i].second);
}

// The printed heading of a page (or of its continuation).
void PrintedHeading(PatViewer& v, const std::string& text) {
  Output& o = v.out;
  o.dev.Put(o.dev.line() + 1, 0, o.text_file() ? F_ALFAMIN(text) : text);
  o.dev.SetOriginHere();
  o.MLIN = 0;
}

// ---- Pages 1 and 9 ---------------------------------------------------------------

void VISPA9(PatViewer& v, bool summary) {
  Session& s = v.s;
  PositionTemplate(v.out, *s.areas, "l ");
  if (v.out.screen()) v.out.MLIN = 4;
  table::Table* t = s.areas->At(store::kAreaLista);
  if (const Status g = t ? t->GoTo(s.MREGISLIS) : Status(); v.failure.ok()) v.failure = g;
  const std::string kind = [&] {
    const char e = First(store::FieldText(t, store::field::kEledeclar));
    return e == store::kIndividual ? "INDIVIDUAL"
           : e == store::kSeparate ? "SEPARADA"
           : e == store::kJoint    ? "CONJUNTA"
                                   : "PENDIENTE";
  }();
  const std::string regimmat = store::FieldText(t, "REGIMMAT");
  std::string from, to;
  {
    std::string raw;
    Date end;
    int64_t dias = 0;
    if (t && t->GetDate("PERIODO", &raw).ok() && Date::FromDbf(raw, &end) && !end.empty()) {
      if (!t->GetNumber("DIAS", &dias).ok()) dias = {};
      from = (end + static_cast<int32_t>(1 - (dias > 0 ? dias : 365))).ToDmy();
      to = end.ToDmy();
    }
  }
  const std::string deleg = store::FieldText(t, "DELEG"), admin = store::FieldText(t, "ADMIN"),
                    codigadm = store::FieldText(t, "CODIGADM");
  const std::string address =
      Trim(store::FieldText(t, "CODIGVIA")) + " " + Trim(store::FieldText(t, "NOMBRVIA")) + " " +
      Trim(store::FieldText(t, "NUMERVIA")) + " " + Trim(store::FieldText(t, "ESCALVIA")) + " " +
      Trim(store::FieldText(t, "PISOVIA")) + " " + Trim(store::FieldText(t, "PUERTVIA"));
  const std::string town = Trim(store::FieldText(t, "CODIGPOS")) + " " +
                           Trim(store::FieldText(t, "MUNIC")) + " " +
                           Trim(store::FieldText(t, "PROVI"));
  const std::string repdni = Trim(store::FieldText(t, "REPRESDNI")),
                    repnom = Trim(store::FieldText(t, "REPRESNOM"));
  if (const Status g = t && v.record ? t->GoTo(v.record) : Status(); v.failure.ok()) v.failure = g;
  std::string regime;
  if (v.declarant <= 2) {
    regime = regimmat == "S" ? "SEPARACION" : regimmat == "G" ? "GANANCIALES" : regimmat == "O" ? "OTROS" : "";
  }
  int64_t year = 0, country = 0;
  if (t) {
    if (!t->GetNumber("DECLAANO", &year).ok()) year = {};
    if (!t->GetNumber("DECLAPAI", &country).ok()) country = {};
  }
  const std::string ext = store::FieldText(t, "DECLAEXT");
  char yearb[8] = "", countryb[8] = "";
  if (year > 0) std::snprintf(yearb, sizeof yearb, "%04d", static_cast<int>(year));
  if (First(ext) == '+') std::snprintf(countryb, sizeof countryb, "%03d", static_cast<int>(country % 1000));

  Ln(v, {{18, deleg}, {66, kind}});
  Ln(v, {{18, admin}, {55, from}, {67, to}});
  Ln(v, {{18, codigadm}, {55, regime}});
  Ln(v, {{13, Trim(store::FieldText(t, "DECLADNI"))},
         {24, Piece(store::FieldText(t, "DECLANOM"), 1, 35)},
         {60, yearb},
         {74, store::FieldText(t, "DECLADIS")}});
  Ln(v, {{13, address.substr(0, 50)}, {72, ext}, {74, countryb}});
  Ln(v, {{13, town.substr(0, 50)}});
  if (repdni.empty() && repnom.empty()) {
    Ln(v);
    Ln(v);
    Ln(v);
  } else {
    Ln(v, {{16, repdni}, {27, repnom}});
    Ln(v);
    Ln(v);
  }
  if (v.out.screen() && !Cut(v)) return;
  if (!summary) return;

  Ln(v, {{65, v.Slot(kKeyA)}});
  Ln(v, {{65, v.Slot(kKeyB)}});
  Ln(v, {{65, v.Slot(kKeyC1) + v.Slot(kKeyC2)}});
  for (int k = kKeyD; k <= kKeyF4; ++k) Ln(v, {{65, v.Slot(k)}});
  for (int k = kKeyG; k <= kKeyK; ++k) Ln(v, {{65, v.Slot(k)}});
  if (v.out.screen() && !Cut(v)) return;
  for (int k = kKeyL; k <= kKeyO; ++k) Ln(v, {{65, v.Slot(k)}});
  Ln(v, {{65, s.MTOTBIE}});
  Ln(v, {{46, v.Slot(kDebts)}});
  Ln(v, {{65, s.MBASIMP}});
  Ln(v, {{46, s.MDEDGEN}});
  Ln(v, {{65, s.MBASLIQ}});
  Ln(v);
  Ln(v, {{65, s.MSUMVIVHAB}});
  Ln(v, {{65, s.MSUMVIVEXE}});
  Ln(v, {{46, v.Slot(kKeyC3)}});
  Ln(v, {{46, v.Slot(kKeyF6)}});
  Ln(v, {{46, v.Slot(kKeyF5)}});
  Ln(v, {{65, s.MBIENEXTR}});
}

void Page1(PatViewer& v) { VISPA9(v, false); }
void Page9(PatViewer& v) { VISPA9(v, true); }

// ---- Page 10 -----------------------------------------------------------------------

std::string RateText(const Rate& r) {
  if (r.den == 0 || r.num == 0) return "";
  // Percent with three decimals ("0.210").
  const int64_t milli = static_cast<int64_t>(static_cast<__int128>(r.num) * 100000 / r.den);
  char b[48];
  std::snprintf(b, sizeof b, "%2lld.%03lld", static_cast<long long>(milli / 1000),
                static_cast<long long>(milli % 1000));
  return b;
}

void VISPA10(PatViewer& v) {
  Session& s = v.s;
  PositionTemplate(v.out, *s.areas, "l0");
  if (v.out.screen()) v.out.MLIN = 2;
  Ln(v);
  Ln(v, {{13, s.MBASLIQ}});
  Ln(v, {{13, s.MBIENEXTR}});
  Ln(v, {{13, s.MBASLIQ + s.MBIENEXTR}});
  // The bracket of the scale (the tax is computed again on the same base).
  const Money full = s.MCUOINT;
  const calc::ScaleResult b = calc::F_CUOPATRI(s, s.MCATALAN);
  s.MCUOINT = full;
  const Money rest = s.MBASLIQ + s.MBIENEXTR - b.lower;
  Ln(v, {{17, b.lower}, {48, b.tax_at_lower}});
  Ln(v, {{17, rest}, {38, RateText(b.rate)}, {48, b.tax - b.tax_at_lower}});
  Ln(v, {{65, s.MCUOINT}});
  Ln(v);
  for (Money m : {s.MPATGENER, s.MPATDIVIR, s.MBASAHORRO, s.MLIMIRP, s.MCUOIRP, s.MCUOAHORRO,
                  s.MPARINT, s.MSUMCUO, s.MDEDEXC, s.MDEDLIM})
    Ln(v, {{48, m}});
  Ln(v, {{65, s.MCUOEFE}});
  if (v.out.screen()) {
    if (!Cut(v)) return;
    // The line that ended the screen opens the next one.
    --v.out.tpl_pos;
    Ln(v, {{65, s.MCUOEFE}});
  }
  Ln(v);
  char rate[8] = "";
  if (!s.MTIPMED.is_zero()) {
    std::snprintf(rate, sizeof rate, "%5.2f", static_cast<double>(s.MTIPMED.cents()) / 100.0);
  }
  Ln(v, {{43, std::string(rate)}});
  Ln(v, {{48, s.MCUOEXT}});
  Ln(v, {{48, s.MPOREXT}});
  Ln(v, {{65, s.MDEDEXT}});
  Ln(v);
  Ln(v, {{48, s.MBASCEU}});
  Ln(v, {{48, s.MPORCEU}});
  for (Money m : {s.MDEDCEU, s.MCUOMIN, s.MBIENVAL, s.MBIENCAT, s.MCUOING}) Ln(v, {{65, m}});
  table::Table* t = s.areas->At(store::kAreaLista);
  Money cuotaefe;
  if (t && v.record && t->GoTo(v.record).ok()) {
    int64_t cents = 0;
    if (t->GetNumberScaled("CUOTAEFE", 2, &cents).ok()) cuotaefe = Money::FromCents(cents);
  }
  if (cuotaefe > Money()) {
    Ln(v, {{48, cuotaefe}});
    const Money diff = s.MCUOING - cuotaefe;
    Ln(v, {{65, diff > Money() ? diff : Money()}});
  } else {
    Ln(v);
    Ln(v);
  }
}

// ---- LISTAVAR and pages 2 to 8 -------------------------------------------------------

// The heading of a key's columns on paper.
const char* Heading(std::string_view key) {
  if (key == "A ") return "*C*T*REFERENCIA CATASTRAL* SITUACION DEL INMUEBLE            *V*    VALOR    *";
  if (key == "B ") return "*C*REFERENCIA CATASTRAL* MUNICIPIO * PROVINCIA *SUPERFICIE   *V*    VALOR    *";
  if (key == "C1") return "*I.A.E. *DOMICILIO DE LA ACTIVIDAD * DESCRIPCION               *    VALOR    *";
  if (key == "C2") return "*I.A.E. *C* REFERENCIA CATASTRAL   * SITUACION               *V*    VALOR    *";
  if (key == "C3") return "*I.A.E. *C* REFERENCIA CATASTRAL   * DESCRIPCION/SITUACION   *V*    VALOR    *";
  if (key == "D ") return "*      ENTIDAD DE DEPOSITO                * NUMERO DE CUENTA   *    VALOR    *";
  if (key == "F5" || key == "F6")
    return "*      DESCRIPCION                               *%TITUL*%FAMIL.*    VALOR    *";
  if (key == "G ") return "*      ENTIDAD ASEGURADORA                                     *    VALOR    *";
  if (key == "H ") return "*      DESCRIPCION                             *C* I.ANUALIDAD *    VALOR    *";
  if (key == "K ") return "*C*REFERENCIA CATASTRAL* DESCRIPCION/SITUACION *V* VALOR BIEN  *VALOR DERECHO*";
  return kPlainHeading;
}

// The pieces of an item line: (column, text).
std::vector<std::pair<int, std::string>> ItemColumns(std::string_view key, const std::string& t) {
  using P = std::vector<std::pair<int, std::string>>;
  if (key == "A ") {
    const char use = Piece(t, 2, 1)[0];
    return P{{2, Piece(t, 1, 1)},
             {4, use == 'H' || use == 'V' || use == 'L' ? std::string(1, use) : "O"},
             {6, Piece(t, 3, 20)},
             {27, Piece(t, 23, 35)},
             {63, Piece(t, 60, 1)}};
  }
  if (key == "B ")
    return P{{2, Piece(t, 1, 1)},   {4, Piece(t, 2, 20)},  {25, Piece(t, 22, 11)},
             {37, Piece(t, 33, 11)}, {49, Piece(t, 44, 12)}, {63, Piece(t, 60, 1)}};
  if (key == "C1") return P{{2, Piece(t, 28, 6)}, {10, Piece(t, 34, 20)}, {37, Piece(t, 1, 27)}};
  if (key == "C2" || key == "C3")
    return P{{2, Piece(t, 28, 6)}, {10, Piece(t, 34, 1)}, {12, Piece(t, 35, 20)},
             {37, Piece(t, 1, 27)}, {63, Piece(t, 60, 1)}};
  if (key == "D ") return P{{2, Piece(t, 1, 38)}, {44, Piece(t, 39, 20)}};
  if (key == "F5" || key == "F6")
    return P{{2, Piece(t, 1, 47)}, {51, Piece(t, 48, 6)}, {58, Piece(t, 54, 6)}};
  if (key == "H ") {
    Money annuity;
    Money::Parse(Trim(Piece(t, 42, 10)), &annuity);
    return P{{2, Piece(t, 1, 40)}, {49, Piece(t, 41, 1)}, {51, FormatWealthAmount(annuity)}};
  }
  if (key == "K ") {
    Money amount;
    Money::Parse(Trim(Piece(t, 47, 10)), &amount);
    return P{{2, Piece(t, 1, 1)},   {4, Piece(t, 2, 20)},  {25, Piece(t, 22, 23)},
             {49, Piece(t, 60, 1)}, {51, FormatWealthAmount(amount)}};
  }
  return P{{2, Piece(t, 1, 60)}};
}

// The class screen of a key (the wealth entry's), with its title, box and
// total; items go on rows 8 to 17.
void KeyScreen(PatViewer& v, const wealth::WealthClass& c, std::string_view key, Money total) {
  shell::Shell& sh = v.sh;
  Output scratch(sh);
  PositionTemplate(scratch, *v.s.areas, c.screen);
  MenuRows(sh, 3, 4);
  shell::Blank(sh, 5, 1, kLastScreenRow, 78);
  for (int i = 0; i < 16; ++i) {
    const size_t k = static_cast<size_t>(i + 2);
    const std::string line = k < scratch.tpl.size() ? scratch.tpl[k] : "";
    Say(sh, 5 + i, 1, line.substr(0, 78));
  }
  Say(sh, 3, 2, kShade);
  shell::F_CENTRA(sh, 3, 1, 78, " " + cp850::FromUtf8(c.title) + " ");
  if (*c.subtitle) Say(sh, 6, 8, c.subtitle);
  if (key != "A ") Say(sh, 19, 62, c.form);
  Say(sh, 19, 65, FormatWealthAmount(total));
  if (key == "A ") {
    Say(sh, 21, 2, "EXENCION VIV. HABITUAL . .[          ]");
    Say(sh, 21, 29, Masked(v.s.MSUMVIVEXE, true).substr(3));
    Say(sh, 21, 41, "TOTAL NO EXENTOS . .[01]");
    Say(sh, 21, 65, FormatWealthAmount(v.Slot(kKeyA)));
  }
}

// LISTAVAR: the items of `key` with its total.
void LISTAVAR(PatViewer& v, std::string_view key, Money total) {
  if (v.stopped()) return;
  const wealth::WealthClass* c = wealth::FindWealthClass(key);
  if (!c) return;
  Output& o = v.out;
  std::vector<const calc::WealthItem*> items;
  for (const calc::WealthItem& it : v.items)
    if (it.clave == key) items.push_back(&it);
  const std::string title = cp850::FromUtf8(c->title);
  auto paper_title = [&]() {
    F_VISPA(o, 0, 2, 1, Value(title));
    F_VISPA(o, 0, 1, 1, Value(std::string(Heading(key))));
  };
  if (o.printed()) paper_title();
  size_t shown = 0;
  for (const calc::WealthItem* it : items) {
    if (o.screen()) {
      if (shown % kItemsPerScreen == 0) {
        if (shown > 0) {
          Say(v.sh, 19, 4, "Continua esta clave ...");
          const console::Key k = v.sh.con.GetKey();
          if (k == console::key::kEnd || k == console::key::kScriptEnd) {
            o.MCORTAR = "SI";
            return;
          }
        }
        KeyScreen(v, *c, key, total);
        o.MLIN = 7;
      }
      shell::Blank(v.sh, o.MLIN + 1, 1, o.MLIN + 1, 78);
    } else if (o.port() && o.MLIN >= v.MLINMAX) {
      o.dev.FormFeed();
      PrintedHeading(v, v.MNOMBREVIS + "  " + v.page_name);
      F_VISPA(o, 0, 1, 1, Value(std::string(u8"Continuación"_cp)));
      paper_title();
    }
    ++o.MLIN;
    for (const auto& [col, text] : ItemColumns(key, it->texto)) F_VISPA(o, 0, 0, col, Value(text));
    const Money value = it->half ? MulRate(it->valor, 1, 2) : it->valor;
    F_VISPA(o, 0, 0, 65, value);
    ++shown;
  }
  if (o.screen()) {
    if (shown == 0) {
      KeyScreen(v, *c, key, total);
    }
    const console::Key k = v.sh.con.GetKey();
    if (k == console::key::kEnd || k == console::key::kScriptEnd) o.MCORTAR = "SI";
    return;
  }
  const std::string label =
      key == "A " ? std::string("S U M A . . .[  ]") : std::string("T O T A L . .[") + c->form + "]";
  F_VISPA(o, 0, 1, 47, Value(label));
  F_VISPA(o, 0, 0, 65, total);
}

// A total line after the keys: on the screen at row 21 with a wait, on
// paper two lines down.
void TotalLine(PatViewer& v, const std::string& text, int col, Money amount) {
  if (v.stopped()) return;
  Output& o = v.out;
  if (o.screen()) {
    shell::Blank(v.sh, kLastScreenRow, 1, kLastScreenRow, 78);
    Say(v.sh, kLastScreenRow, col, text);
    Say(v.sh, kLastScreenRow, 65, FormatWealthAmount(amount));
    const console::Key k = v.sh.con.GetKey();
    if (k == console::key::kEnd || k == console::key::kScriptEnd) o.MCORTAR = "SI";
    return;
  }
  if (o.port() && o.MLIN + 10 >= v.s.MLONG) {
    o.dev.FormFeed();
    PrintedHeading(v, v.MNOMBREVIS + "  " + v.page_name);
  }
  F_VISPA(o, 0, 2, col, Value(text));
  F_VISPA(o, 0, 0, 65, amount);
}

void ListKeys(PatViewer& v, std::initializer_list<std::pair<int, std::string_view>> keys) {
  for (const auto& [slot, key] : keys) {
    if (!v.Has(slot)) continue;
    LISTAVAR(v, key, v.Slot(slot));
  }
}

void VISPA2(PatViewer& v) {
  Session& s = v.s;
  if (v.Has(kKeyA)) {
    LISTAVAR(v, "A ", v.Slot(kKeyA) + s.MSUMVIVEXE);
    if (v.out.printed()) {
      F_VISPA(v.out, 0, 1, 2, Value(std::string("EXENCION VIV.HABITUAL [")));
      F_VISPA(v.out, 0, 0, 25, s.MSUMVIVEXE);
      F_VISPA(v.out, 0, 0, 38, Value(std::string("]")));
      F_VISPA(v.out, 0, 0, 41, Value(std::string("TOTAL NO EXENTOS. .[01]")));
      F_VISPA(v.out, 0, 0, 65, v.Slot(kKeyA));
    }
  }
  ListKeys(v, {{kKeyB, "B "}});
}

void VISPA3(PatViewer& v) {
  ListKeys(v, {{kKeyC1, "C1"}, {kKeyC2, "C2"}});
  if (v.Has(kKeyC1) || v.Has(kKeyC2))
    TotalLine(v, "TOTAL BIENES Y DERECHOS AFECTOS . .[03]", 26, v.Slot(kKeyC1) + v.Slot(kKeyC2));
  ListKeys(v, {{kKeyC3, "C3"}});
}

void VISPA4(PatViewer& v) { ListKeys(v, {{kKeyD, "D "}, {kKeyE1, "E1"}, {kKeyE2, "E2"}}); }
void VISPA5(PatViewer& v) { ListKeys(v, {{kKeyF1, "F1"}, {kKeyF2, "F2"}, {kKeyF3, "F3"}}); }
void VISPA6(PatViewer& v) {
  ListKeys(v, {{kKeyF4, "F4"}, {kKeyF6, "F6"}, {kKeyF5, "F5"}, {kKeyG, "G "}, {kKeyH, "H "}});
}
void VISPA7(PatViewer& v) {
  ListKeys(v, {{kKeyI, "I "}, {kKeyJ, "J "}, {kKeyK, "K "}, {kKeyL, "L "}});
}
void VISPA8(PatViewer& v) {
  ListKeys(v, {{kKeyM, "M "}, {kKeyN, "N "}, {kKeyO, "O "}});
  TotalLine(v, "TOTAL BIENES Y DERECHOS . .[23]", 34, v.s.MTOTBIE);
  ListKeys(v, {{kDebts, "DE"}});
}

using PatPage = void (*)(PatViewer&);
PatPage PageOf(int n) {
  static constexpr PatPage kPages[] = {Page1,  VISPA2, VISPA3, VISPA4, VISPA5,
                                       VISPA6, VISPA7, VISPA8, Page9,  VISPA10};
  return n >= 1 && n <= 10 ? kPages[n - 1] : nullptr;
}

bool WithoutData(const Session& s, std::string_view code) {
  if (code == "00") return false;
  const int n = std::atoi(std::string(code).c_str());
  if (n < 1 || n > 10) return true;
  return s.A_PAGINAPA[static_cast<size_t>(n)].is_zero();
}

// Step 2: the page index, the computation and the marks.
bool ComputeAndIndex(PatViewer& v) {
  shell::Shell& sh = v.sh;
  Session& s = v.s;
  ShowPageIndex(sh, "ro");

  calc::FamilyData family;
  v.items.clear();
  Status st = calc::ReadFamilyRecords(*s.areas, s.MNUMERO, &family);
  if (st.ok()) st = calc::ReadWealthReturnItems(*s.areas, family, v.declarant, &v.items);
  s.areas->Select(store::kAreaLista);
  if (!st.ok()) {
    ShowFailure(sh, st);
    return false;
  }
  calc::ComputeWealthReturn(s, family, v.declarant, v.items);
  shell::Blank(sh, 23, 1, 23, 78);
  for (int n = 1; n <= 5; ++n) {
    if (!s.A_PAGINAPA[static_cast<size_t>(n)].is_zero()) Say(sh, n + 12, 1, "->");
    if (!s.A_PAGINAPA[static_cast<size_t>(n + 5)].is_zero()) Say(sh, n + 12, 38, "->");
  }
  v.index_screen = sh.con.Save(console::Rect{2, 0, 24, 79});
  return true;
}

// Step 4: one run of pages.
void RunPages(PatViewer& v, const std::string& code) {
  shell::Shell& sh = v.sh;
  Session& s = v.s;
  Output& o = v.out;
  const std::string name = code == "00"   ? "TODAS LAS PAGINAS"
                           : code == "9 " ? "PAGINA RESUMEN"
                                          : "PAGINA " + code;
  StartRun(sh, o, name);
  v.MLINMAX = o.screen() ? 10 : s.MLONG - 10;
  std::vector<int> pages;
  if (code == "00") {
    pages = {9, 10, 2, 3, 4, 5, 6, 7, 8};
  } else if (code == "9 ") {
    pages = {9, 10};
  } else {
    pages = {std::atoi(code.c_str())};
  }
  bool first = true;
  int previous = 0;
  for (int n : pages) {
    if (v.stopped()) break;
    if (s.A_PAGINAPA[static_cast<size_t>(n)].is_zero()) continue;
    const PatPage routine = PageOf(n);
    if (!routine) continue;
    char pcode[4];
    std::snprintf(pcode, sizeof pcode, "%-2d", n);
    v.page_name = std::string("PAGINA ") + pcode;
    if (o.printed()) {
      if (!first) {
        // On the port an "00" run starts a new sheet after page 10;
        // otherwise a rule and an empty line part the pages.
        if (o.port() && code == "00" && previous == 10) {
          o.dev.FormFeed();
        } else {
          o.dev.Put(o.dev.line() + 1, 0, kSeparator79);
          o.dev.MoveTo(o.dev.line() + 1);
        }
      }
      PrintedHeading(v, v.MNOMBREVIS + "  " + v.page_name);
    } else {
      shell::Blank(sh, 3, 1, kLastScreenRow, 78);
      o.MLIN = 2;
    }
    first = false;
    previous = n;
    routine(v);
    s.areas->Select(store::kAreaLista);
    // A screen page not yet ended waits for a key.
    if (o.screen() && !v.stopped() && n != 1 && (n == 9 || n == 10)) Cut(v);
  }
  if (o.screen()) {
    sh.con.Restore(v.index_screen);
  } else {
    if (o.port()) o.dev.FormFeed();
    IgnoreInCleanup(ClosePrint(o, kVispatriFile));  // it says its own failure
  }
  if (!v.failure.ok()) {
    shell::ShowFailure(sh, v.failure);
    v.failure = Status();
  }
}

// Step 3: the page prompt until "-". False when no more keys can come.
bool PagePrompt(PatViewer& v) {
  PagePromptOps ops;
  ops.screen_title = kScreenTitle;
  ops.printer_title = kPrinterTitle;
  ops.screen_codes = kWealthScreenPages;
  ops.printer_codes = kWealthPrinterPages;
  ops.title_background = [&v] { Say(v.sh, 3, 2, kShade); };
  ops.without_data = [&v](const std::string& page) { return WithoutData(v.s, page); };
  ops.run = [&v](const std::string& page) {
    RunPages(v, page);
    return !v.sh.con.input_ended();
  };
  return view::PagePrompt(v.sh, v.out, ops);
}

// A person's obligation and printed state on `row`.
void PersonState(shell::Shell& sh, table::Table* t, int row) {
  Say(sh, row, 51, First(store::FieldText(t, "PATOBLIG")) == '+' ? "SI" : "NO");
  Say(sh, row, 62,
      First(store::FieldText(t, store::field::kPatimpres)) == store::kPrinted ? "IMPRESA  "
                                                                              : "PENDIENTE");
}

}  // namespace

std::string FormatWealthAmount(Money m) {
  if (m > Money::FromCents(9999999999)) return Masked(m, false);
  return Masked(m, true);
}

bool F_VISPA(Output& o, int skip, int advance, int column, const Value& value) {
  o.MLIN += advance;
  if (skip > 0) {
    o.tpl_pos += skip;
    const std::string line = o.TemplateLine();
    if (o.screen()) {
      Say(o.sh, o.MLIN, 1, line.substr(0, 78));
    } else if (o.text_file()) {
      o.dev.Put(o.MLIN, 1, F_ALFAMIN(line));
    } else if (o.port()) {
      std::string trimmed = line;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      o.dev.Put(o.MLIN, 1, trimmed);
    }
  }
  std::string shown;
  bool text = false;
  if (value.kind == Value::Kind::kAmount) {
    if (!value.amount.is_zero()) shown = FormatWealthAmount(value.amount);
  } else if (value.kind == Value::Kind::kText) {
    shown = value.text;
    text = true;
  }
  if (shown.empty()) return true;
  if (o.screen()) {
    Say(o.sh, o.MLIN, column, shown);
  } else if (o.text_file()) {
    Money as_number;
    if (text && !(Money::Parse(Trim(shown), &as_number) && !as_number.is_zero())) {
      std::string coded = F_ALFAMIN(shown);
      coded.resize(shown.size(), ' ');
      shown = coded;
    }
    o.dev.Put(o.MLIN, column, shown);
  } else if (o.port()) {
    o.dev.Put(o.MLIN, column, shown);
  }
  return true;
}

void ENTVISPA(shell::Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  PatViewer v(sh);

  // 1. Entry.
  sh.con.Restore(sh.MPANTAMENU);
  shell::F_CENTRA(sh, 3, 1, 78, kScreenTitle);
  Say(sh, 1, 4, "Familia    : ");
  Say(sh, 1, 17, Num3(s.MNUMERO));
  Say(sh, 1, 21, s.MNOMBRE);
  Say(sh, 23, 4, "CALCULANDO . . .");
  Say(sh, 5, 6, "DECLARANTE");
  Say(sh, 5, 47, "OBLIGACION     IMPRESION");
  if (s.MOPCION != "3") s.MOPCION = "2";
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  s.MMENUVAL = s.MMENUDECLA.substr(0, 1) == "0" ? s.MMENUDECLA.substr(1) : s.MMENUDECLA;
  for (size_t i = 0; i < s.MMENUVAL.size(); ++i) {
    const char d = s.MMENUVAL[i];
    const int row = static_cast<int>(i) + 1 + 6;
    if (!store::GotoDeclarant(areas, s.MNUMERO, d - '0')) continue;
    Say(sh, row, 2, std::string(1, d) + ".- " + store::FieldText(t, "DECLANOM"));
    PersonState(sh, t, row);
  }
  shell::Blank(sh, 23, 1, 23, 78);
  sh.MPANTAENTR = sh.con.Save(console::Rect{2, 0, 24, 79});

  for (;;) {
    // 2. Choice and calculation.
    shell::F_DECLARAN(sh, "xx");
    if (s.MDECLAR == "-" || sh.con.input_ended()) break;
    areas.Select(store::kAreaLista);
    v.declarant = s.MDECLAR[0] - '0';
    v.record = t->RecNo();
    const std::string name = Trim(store::FieldText(t, "DECLANOM"));
    v.MNOMBREVIS = "PATRIMONIO : " + Num3(s.MNUMERO) + "/ " + s.MDECLAR.substr(0, 1) + ".- " +
                   s.MPERCE + " " + name;
    shell::Blank(sh, 5, 1, 21, 78);
    Say(sh, 5, 6, "DECLARANTE");
    Say(sh, 5, 47, "OBLIGACION     IMPRESION");
    Say(sh, 7, 2, s.MDECLAR.substr(0, 1) + ".- " + name);
    PersonState(sh, t, 7);
    if (!ComputeAndIndex(v)) break;
    // 3. The pages.
    if (!PagePrompt(v)) break;
    sh.con.Restore(sh.MPANTAENTR);
  }
  shell::Blank(sh, 23, 1, 23, 78);
  areas.Select(store::kAreaLista);
}

}  // namespace declarix::view
