#include "view/visuro.h"

#include <utility>

#include "calc/figures.h"
#include "shell/kit.h"

namespace declarix::view {

namespace {

constexpr int kLastScreenRow = 21;

void WriteLine(Viewer& v, const std::vector<At>& values) {
  if (values.empty()) {
    F_VISU(v.out, 1, 1, 0);
  } else {
    F_VISU(v.out, 1, 1, values[0].col, values[0].value);
    for (size_t i = 1; i < values.size(); ++i) F_VISU(v.out, 0, 0, values[i].col, values[i].value);
  }
  v.last_line = v.out.tpl_pos;
}

}  // namespace

GatherScope Scope(const Viewer& v) { return GatherScope{v.family, v.s.MMENUDECLA, v.s.MOPCION, &v.s}; }

void F_VISULIN(Viewer& v, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view codes) {
  F_VISULIN(Scope(v), declarants, apartado, slots, codes, &v.sheet);
}

void F_IMPRLIN(Viewer& v, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view filter, int sheet) {
  F_IMPRLIN(Scope(v), declarants, apartado, slots, filter, sheet, &v.sheet);
}

int F_CONTAELE(Viewer& v, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view filter) {
  return F_CONTAELE(Scope(v), declarants, apartado, slots, filter);
}

void Template(Viewer& v, std::string_view code) {
  PositionTemplate(v.out, *v.s.areas, code);
  v.last_line = -1;
  v.last_values.clear();
}

void Ln(Viewer& v, std::vector<At> values) {
  if (v.stopped()) {
    ++v.out.tpl_pos;
    return;
  }
  if (v.out.screen() && v.out.MLIN + 1 > kLastScreenRow) {
    if (!Cut(v)) {
      ++v.out.tpl_pos;
      return;
    }
    if (v.repeat_after_break && v.last_line >= 0 && v.last_line == v.out.tpl_pos) {
      // The line that ended the screen page opens the next one.
      --v.out.tpl_pos;
      WriteLine(v, v.last_values);
    }
  }
  WriteLine(v, values);
  v.last_values = std::move(values);
}

void FreeLine(Viewer& v, std::vector<At> values) {
  if (v.stopped()) return;
  if (v.out.screen() && v.out.MLIN + 1 > kLastScreenRow && !Cut(v)) return;
  if (v.out.screen()) shell::Blank(v.sh, v.out.MLIN + 1, 1, v.out.MLIN + 1, 78);
  F_VISU(v.out, 0, 1, values.empty() ? 0 : values[0].col,
         values.empty() ? Value() : values[0].value);
  for (size_t i = 1; i < values.size(); ++i) F_VISU(v.out, 0, 0, values[i].col, values[i].value);
}

void Put(Viewer& v, int col, const Value& value) {
  if (v.stopped()) return;
  F_VISU(v.out, 0, 0, col, value);
  v.last_values.push_back(At{col, value});
}

void Skip(Viewer& v, int n) { F_SALTAPAN(v.out, n); }

bool Cut(Viewer& v) {
  if (v.stopped()) return false;
  return F_CORTAR(v.out) != "SI";
}

Money HalfOf(Money m) { return calc::StateHalf(m); }

std::string RateText(Money percent, int width) { return FormatRate(percent, width); }

std::string Piece(std::string_view text, size_t from, size_t len) {
  std::string out = from >= 1 && from <= text.size() ? std::string(text.substr(from - 1, len)) : "";
  out.resize(len, ' ');
  return out;
}

std::string ItemNumber(const Viewer& v, int k, int slots, int width) {
  if (k < 1 || k > 9 || v.sheet.A_REGIM[static_cast<size_t>(k)] == "  ") return "";
  std::string n = std::to_string((v.MPAGACTU - 1) * slots + k);
  if (static_cast<int>(n.size()) < width) n.insert(0, static_cast<size_t>(width) - n.size(), ' ');
  return n;
}

PageRoutine RoutineOf(std::string_view code) {
  struct Row {
    std::string_view code;
    PageRoutine routine;
  };
  static constexpr Row kPages[] = {
      {"1 ", VISURO1},   {"3 ", VISURO2},   {"4 ", VISURO3},   {"5 ", VISURO4},
      {"6 ", VISURO5},   {"7 ", VISURO6},   {"8 ", VISURO7},   {"9 ", VISURO8},
      {"10", VISURO9},   {"11", VISURO10},  {"12", VISURO11},  {"13", VISURO12},
      {"14", VISURO13},  {"15", VISURO14},  {"16", VISURO15},  {"18", VISURO17},
      {"19", VISURO18},  {"20", VISURO19},  {"21", VISURO20},  {"L1", VISUROL1},
      {"L2", VISUROL2},  {"L3", VISUROL3},
  };
  for (const Row& r : kPages) {
    if (r.code == code) return r.routine;
  }
  return nullptr;
}

}  // namespace declarix::view
