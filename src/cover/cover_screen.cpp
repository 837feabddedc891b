#include "cover/cover_screen.h"

#include <vector>

#include "platform/os/cp850.h"
#include "shell/kit.h"
#include "shell/texts.h"

namespace declarix::cover {

using namespace cp850_literals;
using console::Form;
using console::ReadEnd;
using shell::Shell;
namespace key = console::key;

// ---- Shared by the pages ----------------------------------------------------

void PaintCoverPage(Shell& sh, int page) {
  std::vector<std::string> lines;
  if (!shell::ReadTextBlock(*sh.s.areas, "1 ", page * 18, 18, &lines)) lines.clear();
  std::string title = lines.empty() ? std::string() : lines[0];
  const size_t b = title.find_first_not_of(' ');
  const size_t e = title.find_last_not_of(' ');
  title = b == std::string::npos ? std::string() : title.substr(b, e - b + 1);
  // The title box keeps its shading; the previous title goes.
  sh.con.Fill(console::Rect{3, 1, 3, 78}, '\xB0', sh.con.color().standard);
  shell::F_CENTRA(sh, 3, 1, 78, " " + title + " ");
  for (int i = 0; i < 17; ++i) {
    shell::Blank(sh, 5 + i, 1, 5 + i, 78);
    if (static_cast<size_t>(i + 1) < lines.size())
      shell::Say(sh, 5 + i, 1, lines[i + 1].substr(0, 78));  // the frame stays
  }
  shell::Blank(sh, 23, 1, 23, 78);
}

void RunBlock(Shell& sh, CoverSheet& cs) {
  sh.M_SALTO = " ";
  if (cs.edit && !cs.escaped) {
    if (shell::ReadGets(sh).end == ReadEnd::kInputEnded) cs.escaped = true;
  } else {
    shell::ClearGets(sh);
  }
  for (; cs.field_windows > 0; --cs.field_windows) shell::F_CIERCUAD(sh);
  for (console::Key k : {console::CharKey('.'), key::kPgDn, key::kPgUp})
    shell::SetKey(sh, k, nullptr);
}

void BindEscape(Shell& sh, CoverSheet& cs) {
  shell::SetKey(sh, key::kEscape, [&cs](Shell&, Form& form) {
    cs.escaped = true;
    form.End();
  });
}

void UnbindEscape(Shell& sh) { shell::SetKey(sh, key::kEscape, nullptr); }

void SwallowPaging(Shell& sh, bool swallow) {
  for (console::Key k : {key::kPgDn, key::kPgUp})
    shell::SetKey(sh, k, swallow ? std::function<void(Shell&, Form&)>(shell::F_SETMENU) : nullptr);
}

bool OneOfKeys(Shell& sh, const std::string& value, std::string_view keys) {
  return shell::F_MENU(sh, value.empty() ? std::string(" ") : value, keys);
}

bool NotBlank(Shell& sh, const std::string& value) {
  if (value.find_first_not_of(' ') != std::string::npos) return true;
  shell::Beep(sh);
  return false;
}

std::string DisabilityHelp() {
  return "Disminuido: [1]>=33%y<65% /[2]Como 1 desplaz.asis./[3]>=65% /[4]Judic.";
}
std::string CeutaHelp() { return u8"Residente en Ceuta/Melilla : [1] <5 años /[2] >=5 años"_cp; }
std::string NifHelp() { return u8". Cálculo Automático del N.I.F."_cp; }

// ---- Family-relation table --------------------------------------------------

bool F_FAMILIAR(Shell& sh, CoverSheet& cs, int kind) {
  shell::F_ABRECUAD(sh, 7, 54, 22, 78, "RELACION FAMILIAR");
  ++cs.field_windows;
  shell::Say(sh, 11, 55, std::string("0 Hijo ") + (kind == 1 ? "Menor" : " "));
  if (kind == 2) shell::Say(sh, 12, 55, "1 Otros Descendientes");
  shell::Say(sh, 13, 55, "2 Hijo Incapacitado");
  shell::Say(sh, 14, 55, "  Judicialmente");
  shell::Say(sh, 15, 55, "3 Hijo Conviviviendo");
  shell::Say(sh, 16, 55, "  con padres no casados");
  shell::Say(sh, 17, 55, u8"4 Hijo situación 2 y 3"_cp);
  if (kind == 2) shell::Say(sh, 18, 55, "5 Ascendiente");
  shell::Say(sh, 19, 55, "6 Hijo Custo.comparti.");
  shell::Blank(sh, 20, 55, 20, 77);
  shell::Say(sh, 20, 55, u8"7 Hijo situación 2 y 6"_cp);
  return true;
}

// ---- Complementary-data window ------------------------------------------------

bool F_WEADIC(Shell& sh, std::string_view text) {
  shell::Blank(sh, 23, 37, 23, 77);
  shell::Say(sh, 23, 39, text);
  return true;
}

namespace {

constexpr char kDateMask[] = "99-99-9999";

// A date field of the window: four-digit years, empty allowed or not, and
// the range of accepted days.
console::Check DateCheck(Shell& sh, std::string* text, Date lo, Date hi, bool may_be_empty) {
  return [&sh, text, lo, hi, may_be_empty](Form&) {
    Date d;
    if (Date::FromDmy(*text, &d) && (d.empty() ? may_be_empty : (d >= lo && d <= hi))) return true;
    shell::Beep(sh);
    return false;
  };
}

Date FromText(const std::string& text) {
  Date d;
  return Date::FromDmy(text, &d) ? d : Date();
}

}  // namespace

void F_ADICIO(Shell& sh, CoverSheet& cs, int p, const std::string& name,
              const std::string& relation) {
  Person& x = cs.person[p];
  const bool with_flags = p <= 8;  // declarants, spouse and children
  const bool child_or_dependant = p >= kFirstChild;
  const bool adoption = child_or_dependant && relation != "5";
  const Date first_year = Date::FromYmd(1884, 1, 1);
  const Date year_end = Date::FromYmd(2018, 12, 31);

  shell::F_ABRECUAD(sh, 7, 36, 24, 78, " DATOS COMPLEMENTARIOS ");
  shell::SetWindowColor(sh);
  shell::Say(sh, 10, 38, name);
  shell::SetNormalColor(sh);

  std::string birth = x.birth.ToDmy(true);
  std::string adopted = x.adopted.ToDmy(true);
  std::string died = x.died.ToDmy(true);
  auto label = [&sh](int row, std::string_view text) { shell::Say(sh, row, 38, text); };
  auto help = [&sh](std::string text) { return [&sh, text](Form&) { return F_WEADIC(sh, text); }; };
  auto keys = [&sh](std::string* v, std::string allowed) {
    return [&sh, v, allowed](Form&) { return OneOfKeys(sh, *v, allowed); };
  };

  if (with_flags) {
    label(12, "Sexo . . . . . . . . . . . .");
    shell::F_GET(sh, 12, 67, "A_SEXO", &x.sex, "9", help("[1] Hombre /[2] Mujer"),
                 keys(&x.sex, "12"));
  }
  label(13, "Fecha de nacimiento  . . . .");
  shell::F_GET(sh, 13, 67, "A_NACIM", &birth, kDateMask, help("De 1884 a 2018"),
               DateCheck(sh, &birth, first_year, year_end, false));
  if (adoption) {
    label(14, u8"Fecha de adopción  . . . . ."_cp);
    shell::F_GET(sh, 14, 67, "A_ADOPCION", &adopted, kDateMask, help("De 1884 a 2018 o vacio"),
                 DateCheck(sh, &adopted, first_year, year_end, true));
  }
  if (child_or_dependant) {
    label(15, "Fecha de fallecimiento . . .");
    shell::F_GET(
        sh, 15, 67, "A_FALLECE", &died, kDateMask, help("De 01-01-2018 a 30-12-2018 o vacio"),
        DateCheck(sh, &died, Date::FromYmd(2018, 1, 1), Date::FromYmd(2018, 12, 30), true));
  }
  if (with_flags) {
    const int row = p <= 2 ? 14 : 16;
    label(row, u8"Código País de residencia. ."_cp);
    shell::F_GET(sh, row, 67, "A_PAIS", &x.country, "!!!", help(u8"Blanco o Código s/Manual IRPF"_cp));
    label(row + 1, "No residente deducc.familia.");
    shell::F_GET(sh, row + 1, 67, "A_BOR", &x.bor, "#", help("[+] Si"), keys(&x.bor, " +"));
    label(row + 2, "Cambio de domicilio  . . . .");
    shell::F_GET(sh, row + 2, 67, "A_CAMBIO", &x.moved, "#", help("[+] Si"), keys(&x.moved, " +"));
  }
  RunBlock(sh, cs);
  shell::F_CIERCUAD(sh);
  if (cs.escaped) return;
  x.birth = FromText(birth);
  if (adoption) x.adopted = FromText(adopted);
  if (child_or_dependant) x.died = FromText(died);
}

}  // namespace declarix::cover
