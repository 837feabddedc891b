#include "view/entravis.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "calc/items.h"
#include "calc/renta.h"
#include "calc/slots.h"
#include "shell/kit.h"
#include "shell/select.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"
#include "view/page_prompt.h"
#include "view/print_route.h"
#include "view/visuro.h"

namespace declarix::view {

using shell::Say;
using shell::ShowFailure;

namespace {

constexpr char kScreenTitle[] = " 1.5.- VISUALIZAR RENTA POR PANTALLA ";
constexpr char kPrinterTitle[] = " 1.5.- VISUALIZAR RENTA POR IMPRESORA ";

std::string Num3(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%3d", n % 1000);
  return b;
}

char First(const std::string& s) { return s.empty() ? ' ' : s[0]; }

std::string ClassText(char tipdeclar) {
  switch (tipdeclar) {
    case store::kOrdinary:
      return "ORDINARIA   ";
    case store::kSimplified:
      return "SIMPLIFICADA";
    case store::kModel104:
      return "SOLICITUD 104";
    default: return "            ";
  }
}

std::string PrintedText(const std::string& renimpres) {
  return First(renimpres) == store::kPrinted ? "IMPRESA  " : "PENDIENTE";
}

struct ViewerState {
  bool joint = false;
  console::Region index_screen;
};

// Step 3: the page index, the computation and the marks.
bool ComputeAndIndex(Viewer& v, ViewerState& vs) {
  shell::Shell& sh = v.sh;
  Session& s = v.s;
  ShowPageIndex(sh, "RO");

  v.family = calc::FamilyData();
  const Status st = calc::ReadFamily(*s.areas, s.MNUMERO, &v.family, calc::ItemValues::kAll);
  s.areas->Select(store::kAreaLista);
  if (!st.ok()) {
    ShowFailure(sh, st);
    return false;
  }
  calc::ComputeIncomeReturn(s, v.family, v.declarant, calc::CalcMode::kVector);
  s.MMENUVIS = v.declarant == 0 ? s.MMENUDECLA : std::string(1, static_cast<char>('0' + v.declarant));

  shell::Blank(sh, 23, 1, 23, 78);
  for (int k = 1; k <= 20; ++k) {
    if (!(s.figures.view_pages[static_cast<size_t>(k)] > Money())) continue;
    if (k <= 10) {
      Say(sh, k + 10, 1, "->");
    } else if (k <= 15) {
      Say(sh, k, 38, "->");
    } else if (k >= 17) {
      Say(sh, k - 1, 38, "->");
    }
  }
  Say(sh, 20, 38, "->");
  vs.index_screen = sh.con.Save(console::Rect{2, 0, 24, 79});
  return true;
}

// A page code other than "1 ", "L " and "00" whose page has no data.
bool WithoutData(const Session& s, std::string_view code) {
  if (code == "1 " || code == "L " || code == "00") return false;
  const int n = std::atoi(std::string(code).c_str());
  if (n < 2 || n > 25) return true;
  return !(s.figures.view_pages[static_cast<size_t>(n - 1)] > Money());
}

void Heading(Viewer& v, const std::string& text) {
  Output& o = v.out;
  o.dev.Put(o.dev.line() + 1, 0, o.text_file() ? F_ALFAMIN(text) : text);
  o.dev.SetOriginHere();
  o.MLIN = 0;
}

// Steps 5 and 6: one run of pages on the screen or the printer.
void RunPages(Viewer& v, ViewerState& vs, const std::string& code) {
  shell::Shell& sh = v.sh;
  Session& s = v.s;
  Output& o = v.out;
  // What is being shown, on the message line only: the prompts that come
  // after the run must not carry it.
  const std::string what = code == "00"   ? "TODAS LAS PAGINAS"
                           : code == "L " ? "LIQUIDACION RESUMIDA"
                                          : "PAGINA " + code;
  StartRun(sh, o, what);
  if (o.screen()) {
    shell::Blank(sh, 3, 1, 3, 78);
    o.MLIN = 2;
  }

  std::vector<std::string> pages;
  if (code == "00") {
    const std::string_view list = kPrinterPages;
    for (size_t i = 0; i + 2 <= list.size(); i += 2) {
      const std::string c(list.substr(i, 2));
      if (c != "L " && c != "00" && !WithoutData(s, c)) pages.push_back(c);
    }
  } else if (code == "L ") {
    pages = {"L1", "L2", "L3"};
  } else {
    pages = {code};
  }

  for (size_t i = 0; i < pages.size() && !v.stopped(); ++i) {
    const PageRoutine routine = RoutineOf(pages[i]);
    if (!routine) continue;
    const std::string name = "PAGINA " + pages[i];
    if (o.printed()) {
      Heading(v, v.MNOMBREVIS + "  " + name);
    } else {
      o.MLIN = 2;
    }
    v.MPAGACTU = 1;
    for (;;) {
      v.MPAGCOMP = 1;
      v.repeat_after_break = false;
      routine(v);
      s.areas->Select(store::kAreaLista);
      if (v.stopped() || v.MPAGACTU >= v.MPAGCOMP) break;
      ++v.MPAGACTU;
      if (o.printed()) {
        PrintBreak(o);
        Heading(v, v.MNOMBREVIS + "  " + name + "/" + std::to_string(v.MPAGACTU));
      } else {
        o.MLIN = 2;
      }
    }
    if (o.printed() && i + 1 < pages.size()) PrintBreak(o);
  }

  if (o.screen()) {
    sh.con.Restore(vs.index_screen);
  } else {
    PrintBreak(o);
    IgnoreInCleanup(ClosePrint(o, kVisrentaFile));  // it says its own failure
  }
  if (!v.failure.ok()) {
    ShowFailure(sh, v.failure);
    v.failure = Status();
  }
}

// Step 4: the page prompt until "-". False when no more keys can come.
bool PagePrompt(Viewer& v, ViewerState& vs) {
  PagePromptOps ops;
  ops.screen_title = kScreenTitle;
  ops.printer_title = kPrinterTitle;
  ops.screen_codes = kScreenPages;
  ops.printer_codes = kPrinterPages;
  ops.title_background = [&v] { MenuRows(v.sh, 3, 3); };
  ops.without_data = [&v](const std::string& page) { return WithoutData(v.s, page); };
  ops.run = [&v, &vs](const std::string& page) {
    RunPages(v, vs, page);
    return true;
  };
  return view::PagePrompt(v.sh, v.out, ops);
}

// The heading of the printed pages.
std::string NombreVis(const Session& s, int declarant, const std::string& name) {
  if (declarant == 0) return "RENTA : " + Num3(s.MNUMERO) + "/ 0.- CONJUNTA : " + s.MNOMBRE;
  return "RENTA : " + Num3(s.MNUMERO) + "/ " + std::string(1, static_cast<char>('0' + declarant)) +
         ".- " + s.MPERCE + " " + name;
}

}  // namespace

void ENTRAVIS(shell::Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  Viewer v(sh);
  ViewerState vs;

  // 1. Entry.
  sh.con.Restore(sh.MPANTAMENU);
  shell::F_CENTRA(sh, 3, 1, 78, kScreenTitle);
  Say(sh, 1, 4, "Familia    : ");
  Say(sh, 1, 17, Num3(s.MNUMERO));
  Say(sh, 1, 21, s.MNOMBRE);
  Say(sh, 23, 4, "CALCULANDO . . .");
  Say(sh, 5, 47, "CLASE          IMPRESION");
  if (s.MOPCION != "3") s.MOPCION = "2";

  // 2. Choice of the return.
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  if (!t || !t->GoTo(s.MREGISLIS).ok()) {
    ShowFailure(sh, Status::NotFound("LISTA18: familia " + std::to_string(s.MNUMERO)));
    return;
  }
  s.MMENUVAL = s.MMENUDECLA.substr(0, 1) == "0" ? s.MMENUDECLA.substr(1) : s.MMENUDECLA;
  vs.joint = First(store::FieldText(t, store::field::kEledeclar)) == store::kJoint;
  if (vs.joint) {
    Say(sh, 1, 4, "Declarante : ");
    Say(sh, 1, 20, "/0.- CONJUNTA : " + s.MNOMBRE);
    s.MDECLAR = "0";
    s.MMENUVIS = s.MMENUDECLA;
    v.declarant = 0;
    v.record = s.MREGISLIS;
    v.MNOMBREVIS = NombreVis(s, 0, "");
    Say(sh, 7, 47, ClassText(First(store::FieldText(t, store::field::kTipdeclar))));
    Say(sh, 7, 62, PrintedText(store::FieldText(t, store::field::kRenimpres)));
  } else {
    Say(sh, 5, 6, "DECLARANTE");
    int row = 7;
    for (char d : s.MMENUVAL) {
      if (store::GotoDeclarant(areas, s.MNUMERO, d - '0')) {
        Say(sh, row, 2, std::string(1, d) + ".- " + store::FieldText(t, "DECLANOM"));
        Say(sh, row, 47,
            First(store::FieldText(t, store::field::kTipdeclar)) == store::kSimplified
                ? "SIMPLIFICADA"
                : "ORDINARIA   ");
        Say(sh, row, 62, PrintedText(store::FieldText(t, store::field::kRenimpres)));
      }
      ++row;
    }
    sh.MPANTAENTR = sh.con.Save(console::Rect{2, 0, 24, 79});
  }

  for (;;) {
    if (!vs.joint) {
      shell::F_DECLARAN(sh, "xx");
      if (s.MDECLAR == "-") break;
      areas.Select(store::kAreaLista);
      v.declarant = s.MDECLAR[0] - '0';
      v.record = t->RecNo();
      s.MMENUVIS = s.MDECLAR;
      v.MNOMBREVIS = NombreVis(s, v.declarant, store::FieldText(t, "DECLANOM"));
      shell::Blank(sh, 5, 1, 7, 78);
      Say(sh, 5, 47, "CLASE          IMPRESION");
      Say(sh, 7, 47,
          First(store::FieldText(t, store::field::kTipdeclar)) == store::kSimplified
              ? "SIMPLIFICADA"
              : "ORDINARIA   ");
      Say(sh, 7, 62, PrintedText(store::FieldText(t, store::field::kRenimpres)));
    }
    // 3. Calculation and page index.
    if (!ComputeAndIndex(v, vs)) break;
    // 4. The pages.
    if (!PagePrompt(v, vs) || vs.joint) break;
  }
  shell::Blank(sh, 23, 1, 23, 78);
  areas.Select(store::kAreaLista);
}

}  // namespace declarix::view
