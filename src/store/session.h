// Session: the state one workstation shares between all its routines.
//
// The program is written as plain routines over shared variables: each
// routine reads the variables it needs, changes the ones it owns and returns.
// This object holds those variables under their own names (settings MMEM...,
// shared variables M..., global arrays A_...), plus the open tables.
// Screen state (window stack, saved menu screen) lives in the shell's
// context, so that the computation never depends on screen code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/date.h"
#include "base/money.h"

namespace declarix::table {
class WorkAreas;
}

namespace declarix {

// A fixed-size array indexed from 1, as the program numbers its slots.
template <class T, size_t N>
struct Slots {
  std::array<T, N> v{};
  T& operator[](size_t i) { return v.at(i - 1); }
  const T& operator[](size_t i) const { return v.at(i - 1); }
  static constexpr size_t size() { return N; }
  void fill(const T& x) { v.fill(x); }
};

// Settings kept in RENMEMOR.MEM: every variable whose name begins with MMEM.
struct Settings {
  std::string MMEMCOLOR = "-";
  std::string MMEMDOS = "+";
  std::string MMEMIMPRE = "+";
  std::string MMEMFACTUR = "-";
  std::string MMEMREFER = "+";
  std::string MMEMSOLO1 = "-";
  std::string MMEMCOPIA = "-";
  std::string MMEMLENGU = "E";
  std::string MMEMIMPWIN = "+";
  std::string MMEMDIRWIN = "C:\\WINDOWS\\NOTEPAD                      ";  // 39 characters
  // The printer port: a device path or a print command (see os/printer.h).
  std::string MMEMPUERTO = "lp";
  // The PDF route (MMEMIMPWIN "P"): the folder of the PDF files (blank: PDF/
  // under the drive root; a relative folder is under the drive root), and
  // "+" to have the external program MMEMDIRWIN open each file.
  std::string MMEMPDFDIR = "";
  std::string MMEMPDFVER = "-";
  std::string MMEMHACI = " ";
  std::string MMEMDIRANT = "RENTA17";
  std::string MMEMABANDO = "+";
  // These have no default: they must come from the settings file.
  std::optional<std::string> MMEMCONFIR;
  std::optional<std::string> MMEMAVISO;
  std::optional<int64_t> MMEMPAGINA;
  std::optional<int64_t> MMEMCURSOR;
  std::optional<std::string> MMEMDISTRI;
  // Office and invoice settings.
  std::optional<std::string> MMEMCABE, MMEMCABFAC;
  std::optional<Date> MMEMFECHA;
  std::optional<int64_t> MMEMIVA, MMEMNUMERO, MMEMRET;
  std::optional<std::string> MMEMLINEA1, MMEMLINEA2, MMEMLINEA3, MMEMLINEA4, MMEMLINEA5,
      MMEMLINEA6, MMEMLUGAR;
  // Page lists of the official forms: assigned after loading, so constants.
  std::string MMEMSIM = "1 2 3 4 5 6 D ";
  std::string MMEMSIMPEG = "1 2 3 4 5 6 D S ";
  std::string MMEM1BLO1 = "1 2 3 4 5 6 7 8 9 1011121314D S ";
  std::string MMEM2BLO1 = "1 2 3 4 5 6 7 8 9 1011121314D ";
  std::string MMEM1PAT1 = "1 2 3 4 5 6 7 8 9 10D ";
  // "+" when an activity export text file is present (computed at start).
  std::string MMEMIMPOR = "-";
};

// Figures of the income return derived from A_LIQUI. The computation
// (calc) works each out once; the viewer's pages, the form pages, finishing
// and the calc command read them here and never add the slots again, so a
// figure on the screen, in the file and in the command's output is one
// number. Cleared with the vector by the return driver.
struct IncomeFigures {
  // Work income.
  Money work_income;                // 1 + 2 + 3 + 167 + 166 - 4
  Money work_net;                   // work_income - 5: net, before the allowances
  Money work_net_after_allowances;  // work_net - (153 + 156 + 47): slot 6 before the reduction 7
  // Gross taxes: the scales less the scales on the minimums.
  Money state_gross_general;     // 51 + 53 - 26
  Money regional_gross_general;  // 52 + 54 - 36
  Money state_gross_savings;     // 55 - 179
  Money regional_gross_savings;  // 56 - 180
  Money state_gross;             // state general + savings
  Money regional_gross;          // regional general + savings (slot 50 = state + regional)
  // Average rates of the savings base, percent with two decimals: the gross
  // savings tax x 100 / slot 39, rounded; 0 when slot 39 is not positive.
  Money state_savings_rate;
  Money regional_savings_rate;
  // Net taxes with the amounts added to the tax (76 and 77 shared half and half).
  Money state_net_total;     // 134 + 136 + 137 + half of 76 + half of 77
  Money regional_net_total;  // 133 + rest of 76 + rest of 77 + 138 + 139
  Money net_total;           // both
  // The regional share of the tax against its advance payments: the
  // regional net total less half of the double-taxation deductions
  // (70 + 75 + 140 + 142), not below 0.
  Money regional_share_deductions;  // half of 70 + 75 + 140 + 142
  Money regional_share;             // regional_net_total - that, not below 0
  // Pages of the income view that have data: entry k is the view's page
  // code k + 1. A_PAGINA completed with the view's own pages, which show
  // sections of other form pages.
  Slots<Money, 24> view_pages;
};

struct Session {
  // Where the program runs: the data directory, and the folder that plays
  // the root of the drive (\AEAT\..., \RENTA17\...).
  std::string data_dir = ".";
  std::string root_dir = "..";

  Settings mem;
  table::WorkAreas* areas = nullptr;  // the open tables (owned by the shell)

  // Shared variables.
  std::string MOPCION = " ";
  std::string MMENU;
  std::string MMENSAJE;
  int MNUMERO = 0;
  std::string MNOMBRE = std::string(35, ' ');
  uint32_t MREGISLIS = 0;
  uint32_t MREGIS = 0;
  std::string MMENUDECLA = " ";
  std::string MMENUVAL;          // declarant keys offered by the current declarant prompt
  std::string MDECLAR = " ";     // the chosen declarant key ("0" to "8"), or "-"
  std::string MPERCE;            // the chosen declarant's label ("DECLAR.", "CONYUG.", ...)
  int MCOMUNIDAD = 0;
  int MCONYUCOM = 0;
  Date MRENPERINI = Date::FromYmd(2017, 12, 31);
  Date MRENPERFIN = Date::FromYmd(2018, 12, 31);
  Date MPERITRA = Date::FromYmd(2018, 12, 31);
  Date MFECHA;
  int MLONG = 66;
  int MCURSOR = 1;
  int MDIAS = 0;  // days of the family's tax period (the fraction is MDIAS / 365)
  std::string MDECLAEXT = " ";
  int MPART_PERCENT = 100;  // share factor MPART: 100 (1) or 50 (0.50)
  bool M_LLAMAACA = false;
  Money MPATOBLBIE = Money::Units(2000000);
  Money MPATDEDGEN = Money::Units(700000);
  std::string MMARCO = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";  // "╔═╗║╝═╚║" in code page 850
  std::string MBORRAR = std::string(9, ' ');

  // Result variables of the computation.
  Money MTIPMEDA, MTIPMEDB, MTIPMEDC, MTIPMED, MCUOING, MDEDEXC, MLIMIRP, MSUMCUO, MPARINT,
      MCUOIRP, MCUOLIQ, MCUOEFE, MDEDEFE, MDEDLIM, MDEDCEU, MPORCEU, MBASCEU, MDEDEXT, MPOREXT,
      MCUOEXT, MCUOINT, MBASLIQ, MDEDGEN, MBASIMP, MTOTBIE, MCUOBONIF, MCUOAHORRO, MBASAHORRO,
      MBIENEXTR, MBIENVAL, MBIENCAT, MCUOMIN, MPATDIVIR, MPATGENER;

  // Global arrays of the liquidation (slot meanings belong to the computation).
  Slots<Money, 248> A_LIQUI;
  Slots<Money, 24> A_LIQUIPAT;
  Slots<Money, 7> A_FAMI;
  Slots<Money, 46> A_APARTADO;
  Slots<Money, 24> A_CLAVE;
  Slots<Money, 24> A_PAGINA;
  Slots<Money, 10> A_PAGINAPA;
  Slots<std::optional<Money>, 96> A_DED_SDO;
  Slots<std::optional<Money>, 96> A_DED_APL;
  Slots<std::optional<Money>, 45> A_OD_BASE;
  Slots<std::optional<Money>, 30> A_DC;
  IncomeFigures figures;  // derived from A_LIQUI by the computation
  // Lists grown by the computation (A_TRA_REG, A_PRO, A_EMP, A_PLAN, ...)
  // are declared by the computation's own state block below.
  // -- computation state block --
  std::string MOBLDEC = "-";  // obliged to file the return: "+" yes, "-" no
  std::string MCLADEC = "O";  // class of income return: "O" ordinary, "S" simplified
  int MCATALAN = 0;           // region of the wealth scale: the region code when 1 to 17, else 0
  Money MSUMVIVHAB;           // wealth: value of the habitual dwelling (items marked "H")
  Money MSUMVIVEXE;           // wealth: exempt part of it (capped)
  // Per-declarant arrays of the income computation: one element per
  // declarant of the return, in the order of its declarant string, resized
  // and zeroed by the return driver. Viewers split the joint reductions
  // between the spouses with them.
  std::vector<Money> A_TRA_REG;  // net work income, for the welfare-plan limit
  std::vector<Money> A_EMP;      // net business income, for the same limit
  std::vector<Money> A_DEDU;     // general welfare-plan reduction of the declarant
  std::vector<Money> A_PLAN, A_PLAN0, A_PLAN1, A_PLAN2, A_PLAN3, A_PLAN4, A_PLAN5, A_PLAN6,
      A_PLAN7, A_PLAN8, A_PLAN9, A_PLAND, A_PLAND1, A_PLANP, A_PLANM;  // plan contributions
  // Figures the accumulation of items gathers for the filing-obligation test,
  // set up once per computation (in a joint return they add over everyone).
  Money MTRABAUNO;             // largest single work item
  int MTRABAJOS = 0;           // number of work items
  std::string MPENSION = "-";  // "+" when there is compensatory or maintenance income
  Money MGANANCIA;             // gross gains
  Money MPROFESI;              // business revenue
  Money M_ASISMAX;             // highest cap of the disabled-worker increment that applies
  std::string MMENUVIS = " ";     // the declarants of the return being shown or printed
  // Split of the plan reductions between two persons, for the pages that
  // show them per person.
  int M_NN1 = 0, M_NN2 = 0;       // positions of the first and second person (0: none)
  Slots<Money, 8> A_PROV;         // reduced parts by category and person
};

}  // namespace declarix
