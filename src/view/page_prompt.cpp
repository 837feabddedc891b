#include "view/page_prompt.h"

#include "platform/console/keys.h"
#include "platform/os/cp850.h"
#include "shell/kit.h"
#include "view/print_route.h"

namespace declarix::view {

using namespace cp850_literals;
using shell::Say;

void MenuRows(shell::Shell& sh, int top, int bottom) {
  const console::Region& menu = sh.MPANTAMENU;
  const console::Rect& m = menu.rect;
  if (menu.empty() || top < m.top || bottom > m.bottom || m.left > 1 || m.right < 78) {
    shell::Blank(sh, top, 1, bottom, 78);
    return;
  }
  console::Region rows;
  rows.rect = console::Rect{top, 1, bottom, 78};
  const int width = m.right - m.left + 1;
  for (int r = top; r <= bottom; ++r) {
    for (int c = 1; c <= 78; ++c)
      rows.cells.push_back(menu.cells[static_cast<size_t>((r - m.top) * width + (c - m.left))]);
  }
  sh.con.Restore(rows);
}

void ShowPageIndex(shell::Shell& sh, std::string_view code) {
  Session& s = sh.s;
  shell::Blank(sh, 23, 1, 23, 78);
  Output scratch(sh);
  PositionTemplate(scratch, *s.areas, code);
  for (size_t i = 0; i < scratch.tpl.size() && i < 13; ++i) {
    Say(sh, 8 + static_cast<int>(i), 1, scratch.tpl[i].substr(0, 78));
  }
  Say(sh, 23, 4, "CALCULANDO . . .");
  sh.con.Refresh();
}

void StartRun(shell::Shell& sh, Output& o, const std::string& what) {
  shell::Blank(sh, 23, 1, 23, 78);
  o.MLIN = 0;
  o.MCORTAR = "NO";
  if (o.screen()) {
    Say(sh, 23, 4, "VISUALIZANDO " + what + "  / [Fin] FINALIZA");
  } else {
    Say(sh, 23, 4, "IMPRIMIENDO " + what);
    sh.con.Refresh();
    OpenPrint(o);
  }
}

bool PagePrompt(shell::Shell& sh, const Output& out, const PagePromptOps& ops) {
  Session& s = sh.s;
  for (;;) {
    shell::Blank(sh, 23, 1, 23, 78);
    ops.title_background();
    std::string hint, codes;
    if (out.printed()) {
      shell::F_CENTRA(sh, 3, 1, 78, ops.printer_title);
      codes = ops.printer_codes;
      hint = "/ [+ ] Por Pantalla / [00] Todas con \"->\"";
    } else {
      shell::F_CENTRA(sh, 3, 1, 78, ops.screen_title);
      codes = ops.screen_codes;
      hint = "/ [+ ] Por Impresora";
    }
    shell::Beep(sh);
    Say(sh, 23, 4, u8"¿ PAGINA ?    [  ]  [- ] Salir "_cp + hint);
    std::string page = "  ";
    shell::SetKey(sh, console::CharKey('+'), shell::F_SETMENU);
    shell::SetKey(sh, console::CharKey('-'), shell::F_SETMENU);
    const console::ReadResult rr =
        shell::ReadOneField(sh, 23, 19, &page, "!!", "MPAGINA", [&sh, &page, codes](console::Form&) {
          return shell::F_MENU(sh, page, codes);
        });
    shell::SetKey(sh, console::CharKey('+'), {});
    shell::SetKey(sh, console::CharKey('-'), {});
    if (rr.end == console::ReadEnd::kInputEnded) return false;
    if (page.substr(0, 1) == "-") return true;
    if (page.substr(0, 1) == "+") {
      s.MOPCION = out.printed() ? "2" : "3";
      continue;
    }
    if (ops.without_data(page)) {
      shell::Beep(sh);
      shell::Message(sh, u8"¡ PAGINA SIN DATOS !. Pulse una tecla ..."_cp);
      sh.con.GetKey();
      continue;
    }
    if (out.printed() && !PrinterReady(sh)) {
      s.MOPCION = "2";
      continue;
    }
    if (!ops.run(page)) return false;
  }
}

}  // namespace declarix::view
