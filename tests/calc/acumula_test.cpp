// Income accumulation of one group of items, section by section. Each case
// lists every slot and flag it expects to change: all the others must stay 0.

#include "calc/acumula.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "calc/slots.h"

namespace declarix::calc {
namespace {

using namespace money_literals;
using namespace liq;

// One item of a case, turned into an Item by the test loop; the item's section code comes from the
// case, not from here.
struct ItemSpec {
  // Pairs of a value number counted from 1 and its amount; pair (n, m) is stored at index n - 1,
  // and numbers left out keep the default Money().
  std::vector<std::pair<int, Money>> values;
  // An empty text is replaced by 70 blanks when the item is built, so a case fills it only when a
  // position matters, usually through At.
  std::string texto{};  // text positions that matter are set by the case
};

// Text with `c` at position `pos` (from 1).
std::string At(size_t pos, char c) {
  // 70 blanks, the same width the tests give items without a text; pos must be from 1 to 70, so
  // At(31, '1') writes index 30, the index the later tests set directly through texto[30].
  std::string t(70, ' ');
  t[pos - 1] = c;
  return t;
}

// One section run through F_ACUMRENT on a fresh Session, with the nonzero slots and flags it must
// leave and the two declaration marks it must end with.
struct Case {
  const char* name;
  const char* apartado;
  // Every item of the case gets the case's section code, so a case covers exactly one section.
  std::vector<ItemSpec> items;
  // Only listed slots may differ from Money(): the check walks slots 1 to kCount and expects
  // Money() for each slot not found here.
  std::map<int, Money> slots;  // A_LIQUI
  // Each listed flag must hold Money::Units(1) and every other flag Money(), so a flag is an
  // amount of 1, not a bool.
  std::set<int> flags;         // A_APARTADO
  // Copied into GroupContext::half; in the half cases each summed term is halved and rounded once
  // per sum, as the work-at-half case's figures show.
  bool half = false;
  // Copied into GroupContext::disability; a blank means no disability, and the disabled-worker
  // cases use '4' here and '3' in the later test.
  char disability = ' ';
  const char* obliged = "-";   // MOBLDEC after the group
  const char* klass = "S";     // MCLADEC after the group (starts as "S")
};

// Run in order by EverySection, each on its own Session. The first case shows the sums: withheld
// 150 = V2 + V3 (100 + 50), expenses 100 = V10 + V11 + V12 + V13 (10 + 20 + 30 + 40), and the
// irregular reduction is V9 = 40. In the D1 case, revenue 604 = V1 + V2 + V3 + V31 (100 + 200 +
// 300 + 4).
const Case kCases[] = {
    {"work: withholdings, income, expenses, plan flag",
     "A ",
     {{{{2, 100.00_eur}, {3, 50.00_eur}, {4, 1000.00_eur}, {5, 200.00_eur}, {6, 300.00_eur},
        {9, 40.00_eur}, {10, 10.00_eur}, {11, 20.00_eur}, {12, 30.00_eur}, {13, 40.00_eur},
        {17, 5.00_eur}, {18, 7.00_eur}}}},
     {{kWithheldWork, 150.00_eur}, {kWorkMoney, 1000.00_eur}, {kWorkInKind, 200.00_eur},
      {kWorkEmployerPlans, 300.00_eur}, {kWorkIrregularReduction, 40.00_eur},
      {kWorkExpenses, 100.00_eur}, {kWorkV17, 5.00_eur}, {kWorkV18, 7.00_eur}},
     {apartado::kWork, apartado::kPlans}},

    // two items with the mobility mark: the net of the later one (1500 - 100)
    {"work: the later mobility item wins",
     "A ",
     {{{{4, 3000.00_eur}, {15, 1.00_eur}}}, {{{4, 1500.00_eur}, {10, 100.00_eur}, {15, 1.00_eur}}}},
     {{kWorkMoney, 4500.00_eur}, {kWorkExpenses, 100.00_eur}, {kMobilityIncrement, 1400.00_eur}},
     {apartado::kWork}},

    // disability "4": the active-work item's net is the increment, cap 7750
    {"work: disabled worker with judicial incapacity",
     "A ",
     {{{{4, 20000.00_eur}}, At(31, ' ')}, {{{4, 500.00_eur}}, At(31, '1')}},
     {{kWorkMoney, 20500.00_eur}, {kDisabledWorkerIncrement, 20000.00_eur}},
     {apartado::kWork},
     false,
     '4'},

    // each term at half, rounded: 1000.01 -> 500.01; V2 + V3 = 0.02 -> 0.01
    {"work at half: one rounding per sum",
     "A ",
     {{{{4, 1000.01_eur}, {2, 0.01_eur}, {3, 0.01_eur}}}},
     {{kWorkMoney, 500.01_eur}, {kWithheldWork, 0.01_eur}},
     {apartado::kWork},
     true},

    {"real estate: one shared let property counts 0.50",
     "B ",
     {{{{1, 3000.01_eur}, {2, 1.00_eur}, {8, 100.00_eur}, {9, 10.00_eur}, {19, 20.00_eur}}}},
     {{kRealEstateNet, 1500.01_eur}, {kRealEstateLetCount, 0.50_eur}, {kWithheldRealEstate, 50.00_eur},
      {kRealEstateV9, 5.00_eur}, {kRealEstateV19, 10.00_eur}},
     {apartado::kRealEstate},
     true},

    // expenses 30 + 31 + 32 + 33 - 22 + 11 = 400 + 100 - 50 + 0 = 450 > 0
    {"real estate: two shared let properties count 2",
     "B ",
     {{{{2, 1.00_eur}, {5, 1.00_eur}, {30, 400.00_eur}, {22, 50.00_eur}}},
      {{{2, 2.00_eur}, {31, 100.00_eur}}}},
     {{kRealEstateLetCount, 2.00_eur}},
     {apartado::kRealEstate, apartado::kRealEstateLetV5, apartado::kRealEstateExpenses},
     true},

    {"capital income C1: gross, net, withholdings, obligation test",
     "C1",
     {{{{8, 1000.00_eur}, {21, 10.00_eur}, {23, 30.00_eur}, {15, 5.00_eur}, {1, 190.00_eur},
        {20, 1.00_eur}, {11, 200.00_eur}}},
      {{{4, 3.00_eur}, {11, 50.00_eur}}}},
     // gross 1000 + 10 + 200 + 50; V11 of the item with V4 = 0 only
     {{kCapitalC1Gross, 1260.00_eur}, {kCapitalC1Net, 1225.00_eur}, {kWithheldCapital, 194.00_eur},
      {kObligationCapital, 200.00_eur}},
     {apartado::kCapitalC1}},

    {"capital income C2",
     "C2",
     {{{{5, 19.00_eur}, {6, 99.00_eur}, {12, 100.00_eur}, {23, 10.00_eur}}}},
     {{kWithheldCapital, 19.00_eur}, {kCapitalC2Gross, 100.00_eur}, {kCapitalC2Net, 90.00_eur}},
     {apartado::kCapitalC2}},

    {"business D1: revenue, net, withholdings; ordinary class",
     "D1",
     {{{{1, 100.00_eur}, {2, 200.00_eur}, {3, 300.00_eur}, {31, 4.00_eur}, {27, 7.00_eur},
        {28, 8.00_eur}, {30, 500.00_eur}}}},
     {{kBusinessD12Revenue, 604.00_eur}, {kBusinessD12Net, 500.00_eur}, {kWithheldBusiness1, 7.00_eur},
      {kWithheldBusiness2, 8.00_eur}},
     {apartado::kBusinessD1},
     false,
     ' ',
     "-",
     "O"},

    {"business D4 obliges to file",
     "D4",
     {{{{28, 8.00_eur}, {29, 9.00_eur}, {30, 1234.56_eur}}}},
     {{kBusinessD4Net, 1234.56_eur}, {kWithheldBusiness1, 9.00_eur}, {kWithheldBusiness2, 8.00_eur}},
     {apartado::kBusinessD4},
     false,
     ' ',
     "+",
     "O"},

    {"business D5: revenue V1 to V16",
     "D5",
     {{{{1, 1.00_eur}, {16, 2.00_eur}, {17, 99.00_eur}, {30, 3.00_eur}, {27, 4.00_eur}}}},
     {{kBusinessD5Revenue, 3.00_eur}, {kBusinessD5Net, 3.00_eur}, {kWithheldBusiness1, 4.00_eur}},
     {apartado::kBusinessD5},
     false,
     ' ',
     "+",
     "O"},

    {"attributed income D6",
     "D6",
     {{{{5, 1.00_eur}, {6, 2.00_eur}, {7, 3.00_eur}, {11, 4.00_eur}, {15, 5.00_eur}, {16, 6.00_eur},
        {17, 7.00_eur}, {27, 8.00_eur}, {28, 9.00_eur}, {29, 10.00_eur}, {30, 11.00_eur}}}},
     {{kAttributedD6V5, 1.00_eur}, {kSavingsCapitalD6V6, 2.00_eur}, {kSavingsCapitalD6V7, 3.00_eur},
      {kAttributedD6V11, 4.00_eur}, {kAttributedD6V15, 5.00_eur}, {kGeneralGainsOther, 6.00_eur},
      {kGeneralLosses, 7.00_eur}, {kWithheldD6, 8.00_eur}, {kWithheldBusiness2, 9.00_eur},
      {kSavingsGains, 10.00_eur}, {kSavingsLosses, 11.00_eur}},
     {apartado::kAttributedD6},
     false,
     ' ',
     "+",
     "O"},

    {"E2 adds V1 to slot 23 whatever else it holds",
     "E2",
     {{{{1, 700.00_eur}, {3, 5.00_eur}, {7, 19.00_eur}, {30, 1.00_eur}}}},
     {{kImputedE2, 700.00_eur}, {kWithheldE2, 19.00_eur}},
     {apartado::kImputedE2},
     false,
     ' ',
     "+",
     "O"},

    {"E4: three slots",
     "E4",
     {{{{1, 1.00_eur}, {2, 2.00_eur}, {3, 3.00_eur}}}},
     {{kImputedE4V1, 1.00_eur}, {kImputedE4V2, 2.00_eur}, {kImputedE4V3, 3.00_eur}},
     {apartado::kImputedE4},
     false,
     ' ',
     "+",
     "O"},

    {"F2: gains of the general base",
     "F2",
     {{{{6, 1.00_eur}, {7, 2.00_eur}, {9, 3.00_eur}, {11, 4.00_eur}, {19, 5.00_eur},
        {21, 6.00_eur}, {24, 7.00_eur}, {26, 8.00_eur}}}},
     {{kWithheldGains, 10.00_eur}, {kObligationCapital, 9.00_eur}, {kGeneralGainsF2, 12.00_eur},
      {kGeneralGainsOther, 11.00_eur}, {kGeneralLosses, 3.00_eur}},
     {apartado::kGainsF2}},

    {"F3: kinds 0, 8, D and 9 (9 also counts as another kind)",
     "F3",
     {{{{15, 100.00_eur}, {5, 10.00_eur}, {6, 1.00_eur}}, At(31, '0')},
      {{{15, 200.00_eur}, {6, 2.00_eur}, {29, 3.00_eur}}, At(31, '8')},
      {{{6, 4.00_eur}, {30, 1.00_eur}}, At(31, 'D')},
      {{{5, 20.00_eur}}, At(31, '9')}},
     {{kSavingsGains, 300.00_eur}, {kSavingsLosses, 30.00_eur}, {kGainsF3Kind0, 100.00_eur},
      {kLossesF3Kind0, 10.00_eur}, {kObligationF3, 6.00_eur}, {kWithheldGains, 3.00_eur}},
     {apartado::kGainsF3Kind0, apartado::kGainsF3Kind8, apartado::kGainsF3KindD,
      apartado::kGainsF3Kind9, apartado::kGainsF3Other, apartado::kGainsF3V30},
     false,
     ' ',
     "-",
     "O"},

    {"F4: balances and pending amounts",
     "F4",
     {{{{2, 1.00_eur}, {7, 2.00_eur}, {11, 3.00_eur}, {17, 4.00_eur}, {23, 5.00_eur},
        {26, 6.00_eur}, {27, 7.00_eur}, {6, 8.00_eur}, {3, 9.00_eur}}}},
     {{kSavingsGains, 1.00_eur}, {kGeneralGainsF4, 2.00_eur}, {kPendingF4V11, 3.00_eur},
      {kPendingF4V17, 4.00_eur}, {kPendingNegative, 11.00_eur}, {kPendingGeneralLosses, 7.00_eur},
      {kGeneralLosses, 8.00_eur}, {kSavingsLosses, 9.00_eur}},
     {apartado::kF4Savings, apartado::kF4General, apartado::kF4Carried, apartado::kPending145,
      apartado::kPendingGains, apartado::kPendingCapital, apartado::kPendingGeneralLosses},
     false,
     ' ',
     "+",
     "O"},

    {"J2 and J3", "J2", {{{{1, 100.00_eur}, {2, 50.00_eur}}}},
     {{kCompensatoryPensions, 150.00_eur}}, {apartado::kPensionsJ2}},

    {"J4 that sums to 0 sets no flag", "J4", {{{{1, 100.00_eur}, {2, -100.00_eur}}}}, {}, {}},

    {"M4: flag from V50 + V51 or V3 to V47", "M4", {{{{48, 5.00_eur}}}}, {}, {}, false, ' ', "-",
     "O"},

    {"OD: flag from the bases", "OD", {{{{13, 5.00_eur}}}}, {}, {apartado::kDonationsOd}},

    {"DA: the exempt-pension mark", "DA", {{{{1, 5.00_eur}}, At(23, '+')}},
     {{kExemptPensionMark, 1.00_eur}}, {apartado::kRegionalDa}},

    {"DC: sums, slots 105, 151, 171 and the ordinary class",
     "DC",
     {{{{9, 100.00_eur}, {19, 2.00_eur}, {30, 3.00_eur}}}, {{{9, 50.00_eur}}}},
     {{kExemptWithProgression, 150.00_eur}, {kWithheldDc19, 2.00_eur}, {kWithheldDc30, 3.00_eur}},
     {apartado::kOtherDataDc},
     false,
     ' ',
     "-",
     "O"},

    {"unknown section codes add nothing", "Z9", {{{{1, 100.00_eur}, {4, 9.00_eur}}}}, {}, {}},
    {"M6 adds nothing", "M6", {{{{1, 100.00_eur}}}}, {}, {}},
    {"a blank section adds nothing", "  ", {{{{4, 100.00_eur}}}}, {}, {}},
};

// For each case: build the items, point a group at them, start from MCLADEC "S", run F_ACUMRENT
// once, then compare every slot, every flag and both marks.
TEST(Acumrent, EverySection) {
  for (const Case& c : kCases) {
    // Items are owned here and must outlive the group of pointers taken from them below.
    std::vector<Item> items;
    for (const ItemSpec& keydef : c.items) {
      Item it;
      it.apartado = c.apartado;
      // Cases that leave the text empty get a blank text of 70, the width At produces.
      it.texto = keydef.texto.empty() ? std::string(70, ' ') : keydef.texto;
      // The loop's value numbers count from 1 and Item::v from 0, so value n goes to index n - 1.
      for (const auto& [n, m] : keydef.values) it.v[n - 1] = m;
      items.push_back(it);
    }
    // The pointers are taken only after every push_back, so reallocation of items cannot leave a
    // dangling pointer in the group.
    std::vector<const Item*> group;
    for (const Item& it : items) group.push_back(&it);

    Session s;
    // With MCLADEC starting as "S", an expected class of "S" means the section left it alone and
    // "O" means the section set the ordinary class.
    s.MCLADEC = "S";
    // Plan arrays are reset for one position, and a default context writes declarant figures at
    // index 0, as PlanContributionsGoToTheDeclarantsArrays reads them.
    ResetPlanArrays(s, 1);
    GroupContext g;
    g.half = c.half;
    g.disability = c.disability;
    F_ACUMRENT(s, g, group);

    // A_LIQUI is checked from 1 to kCount inclusive, so it is indexed from 1 here, and slots the
    // case does not list must stay at Money().
    for (int slot = 1; slot <= kCount; ++slot) {
      auto it = c.slots.find(slot);
      EXPECT_EQ(s.A_LIQUI[slot], it == c.slots.end() ? Money() : it->second)
          << c.name << ": slot " << slot;
    }
    // Flags are indexed from 1 to apartado::kCount inclusive, in the same way as the slots.
    for (int f = 1; f <= apartado::kCount; ++f) {
      EXPECT_EQ(s.A_APARTADO[f], c.flags.count(f) ? Money::Units(1) : Money())
          << c.name << ": flag " << f;
    }
    // MOBLDEC is checked after the group: "+" where the section obliges the declarant to file, "-"
    // where it does not.
    EXPECT_EQ(s.MOBLDEC, c.obliged) << c.name;
    EXPECT_EQ(s.MCLADEC, c.klass) << c.name;
  }
}

// The figures of the group that are not slots.
TEST(Acumrent, WorkFiguresForPlansAndObligation) {
  // Checks the figures F_ACUMRENT keeps outside the slots for one work group: the disability cap,
  // the per-position work income, the plan figure, the pension mark and the item counters.
  Session s;
  // Two positions are reset so that position 2 can write index 1 of the declarant arrays.
  ResetPlanArrays(s, 2);
  // Declarant with disability "3", second position: two active-work items
  // and a compensatory pension (kind "2").
  std::vector<Item> items(3);
  for (Item& it : items) {
    it.apartado = "A ";
    it.texto = std::string(70, ' ');
  }
  items[0].v[3] = 20000.00_eur;  // V4
  items[0].v[17] = 1000.00_eur;  // V18
  items[0].v[9] = 500.00_eur;    // V10
  // A second active-work item; being the last one without a kind mark, its 3000 becomes the
  // disabled-worker amount.
  items[1].v[3] = 3000.00_eur;
  items[2].v[3] = 1200.00_eur;
  // Index 30 is text position 31, the kind of the item; '2' marks the compensatory pension, so
  // this item is not active work.
  items[2].texto[30] = '2';
  std::vector<const Item*> group = {&items[0], &items[1], &items[2]};
  GroupContext g;
  // Position 2 sends the declarant figures to index 1 of A_TRA_REG and A_PLAND1; index 0 must stay
  // empty, as checked below.
  g.position = 2;
  g.disability = '3';
  F_ACUMRENT(s, g, group);

  // The last active-work item (3000) is the disabled-worker amount, cap 7750.
  EXPECT_EQ(s.A_LIQUI[kDisabledWorkerIncrement], 3000.00_eur);
  // Disability '3' sets the cap to 7750, as disability '4' does in the table case.
  EXPECT_EQ(s.M_ASISMAX, 7750.00_eur);
  // Income 25200 - 500 = 24700; allowance 2000 + 3000; plus V18 counted
  // apart: 1000 + 24700 - 5000 = 20700.
  EXPECT_EQ(s.A_TRA_REG[1], 20700.00_eur);
  EXPECT_EQ(s.A_TRA_REG[0], Money());
  EXPECT_EQ(s.A_PLAND1[1], 1000.00_eur);
  EXPECT_EQ(s.MPENSION, "+");
  // All three items are counted, the pension item included.
  EXPECT_EQ(s.MTRABAJOS, 3);
  // 21000 matches the first item's V4 plus its V18 (20000 + 1000).
  EXPECT_EQ(s.MTRABAUNO, 21000.00_eur);
}

// A J1 item with every value Vn = n units, so each expected total shows which values feed an
// array: A_PLAN4 gets 2 + 3 + 4 + 5 + 6 = 20.
TEST(Acumrent, PlanContributionsGoToTheDeclarantsArrays) {
  Session s;
  ResetPlanArrays(s, 1);
  Item it;
  it.apartado = "J1";
  // Only V1 to V35 are filled; values above 35 stay at Money().
  for (int n = 1; n <= 35; ++n) it.v[n - 1] = Money::Units(n);
  const Item* group[] = {&it};
  // A default context, so every array is read at index 0 below.
  F_ACUMRENT(s, GroupContext{}, group);
  // Each expectation names one Session array through a pointer to member, so a single loop can
  // check all thirteen.
  struct Expect {
    std::vector<Money> Session::*array;
    Money value;
  } expect[] = {
      {&Session::A_PLAN, 1.00_eur},    {&Session::A_PLAN4, 20.00_eur},  // 2+3+4+5+6
      {&Session::A_PLAND, 7.00_eur},   {&Session::A_PLAN7, 38.00_eur},  // 8+9+10+11
      {&Session::A_PLAN5, 12.00_eur},  {&Session::A_PLAN2, 13.00_eur},
      {&Session::A_PLAN9, 80.00_eur},  {&Session::A_PLAN3, 19.00_eur},  // 14..18
      {&Session::A_PLANP, 110.00_eur}, {&Session::A_PLAN8, 25.00_eur},  // 20..24
      {&Session::A_PLAN0, 110.00_eur}, {&Session::A_PLAN6, 30.00_eur},  // 26..29
      {&Session::A_PLANM, 165.00_eur},                                   // 31..35
  };
  for (const Expect& e : expect) EXPECT_EQ((s.*e.array)[0], e.value);
  EXPECT_EQ(s.MOBLDEC, "+");
  // Besides the arrays and MOBLDEC, a J1 group raises the plans flag.
  EXPECT_FALSE(s.A_APARTADO[apartado::kPlans].is_zero());
}

// Each item is read alone, as a group of one, into the same Session, so the checks see what the
// whole sequence of reads left behind.
TEST(LiquidationGroup, FamilyDeductionsBalancesAndBases) {
  Session s;
  // Builds an item the same way as the table test: blank text of 70 when none is given, value n
  // stored at index n - 1.
  auto make = [](const char* ap, std::vector<std::pair<int, Money>> v, std::string texto = "") {
    Item it;
    it.apartado = ap;
    it.texto = texto.empty() ? std::string(70, ' ') : texto;
    for (const auto& [n, m] : v) it.v[n - 1] = m;
    return it;
  };
  // The kind at position 31 chooses the slots: '1' feeds the maternity slots and '4' feeds the
  // family kind-4 slots.
  const Item j4a = make("J4", {{1, 100.00_eur}, {2, 20.00_eur}, {4, 5.00_eur}}, At(31, '1'));
  const Item j4b = make("J4", {{1, 1.00_eur}, {2, 2.00_eur}, {3, 3.00_eur}}, At(31, '4'));
  const Item m4 = make("M4", {{1, 11.00_eur}, {3, 33.00_eur}, {50, 5.00_eur}, {51, 6.00_eur},
                              {79, 79.00_eur}, {84, 84.00_eur}});
  const Item m5 = make("M5", {{3, 3.00_eur}, {4, 4.00_eur}, {8, 8.00_eur}});
  const Item od = make("OD", {{6, 600.00_eur}, {12, 120.00_eur}, {27, 40.00_eur}, {28, 30.00_eur}});
  const Item da = make("DA", {{1, 1.00_eur}, {27, 27.00_eur}});
  const Item dc = make("DC", {{6, 6.00_eur}, {26, 26.00_eur}});
  // Seven separate calls of ReadLiquidationGroup share one Session.
  for (const Item* it : {&j4a, &j4b, &m4, &m5, &od, &da, &dc}) {
    const Item* group[] = {it};
    ReadLiquidationGroup(s, GroupContext{}, group);
  }
  EXPECT_EQ(s.A_LIQUI[kMaternityV1], 100.00_eur);
  EXPECT_EQ(s.A_LIQUI[kMaternityV2], 20.00_eur);
  EXPECT_EQ(s.A_LIQUI[kMaternityV4], 5.00_eur);
  EXPECT_EQ(s.A_LIQUI[kFamilyKind4V1], 1.00_eur);
  EXPECT_EQ(s.A_LIQUI[kFamilyKind4V3], 3.00_eur);
  EXPECT_EQ(s.A_LIQUI[kDeductionM4V50], 11.00_eur);
  EXPECT_EQ(s.A_DED_SDO[1], 33.00_eur);   // M4.V3
  EXPECT_EQ(s.A_DED_SDO[77], 79.00_eur);  // M4.V79
  EXPECT_EQ(s.A_DED_SDO[78], 11.00_eur);  // M4.V1
  EXPECT_EQ(s.A_DED_SDO[84], 84.00_eur);
  EXPECT_EQ(s.A_DED_SDO[87], 4.00_eur);   // M5.V4 before V3
  EXPECT_EQ(s.A_DED_SDO[88], 3.00_eur);
  EXPECT_EQ(s.A_DED_SDO[92], 8.00_eur);
  EXPECT_EQ(s.A_OD_BASE[6], 600.00_eur);
  EXPECT_EQ(s.A_OD_BASE[12], 120.00_eur);
  // has_value distinguishes an entry never written from one written as zero, so V7 of OD must not
  // have been stored at all.
  EXPECT_FALSE(s.A_OD_BASE[7].has_value());
  EXPECT_EQ(s.A_OD_BASE[14], 40.00_eur);
  EXPECT_FALSE(s.A_OD_BASE[15].has_value());  // 30 is not the recurrence rate 35
  EXPECT_EQ(s.A_OD_BASE[17], 1.00_eur);
  EXPECT_EQ(s.A_OD_BASE[43], 27.00_eur);
  EXPECT_EQ(s.A_DC[6], 6.00_eur);
  EXPECT_EQ(s.A_DC[26], 26.00_eur);
}

// Items are read for the computation with the amounts their section needs
// only: the readings of a complete item and of the item cut after
// ValuesRead(section) amounts agree, for every section and kind.
TEST(ValuesRead, CoversEveryAmountTheReadingsUse) {
  // Includes M6, which adds nothing in the table test, so ValuesRead has to cover it too.
  const char* sections[] = {"A ", "B ", "C1", "C2", "D1", "D2", "D4", "D5", "D6",
                            "DA", "E2", "E3", "E4", "E5", "F2", "F3", "F4", "F5",
                            "J1", "J2", "J3", "J4", "M4", "M5", "OD", "DC", "M6"};
  // Runs both readers on a fresh Session with disability '3', so the disabled-worker branch of the
  // work section is taken as well.
  auto run = [](const Item& it, bool half) {
    Session s;
    ResetPlanArrays(s, 1);
    const Item* group[] = {&it};
    GroupContext g;
    g.half = half;
    g.disability = '3';
    F_ACUMRENT(s, g, group);
    ReadLiquidationGroup(s, g, group);
    return s;
  };
  for (const char* ap : sections) {
    // Kinds written at position 31, covering each kind the table cases use plus a blank.
    for (char kind : {' ', '0', '1', '2', '4', '8', 'D'}) {
      Item full;
      full.apartado = ap;
      full.texto = std::string(70, ' ');
      full.texto[30] = kind;
      // Position 23 carries '+', the exempt-pension mark the DA case reads.
      full.texto[22] = '+';
      full.texto[32] = '1';
      // Every value gets its own nonzero amount (V1 = 1.01, V10 = 10.10), so zeroing any value
      // that a reading uses changes some checked total.
      for (int n = 1; n <= Item::kValues; ++n) full.v[n - 1] = Money::FromCents(101 * n);
      // V15 set to 1 turns on the mobility branch of the work section.
      full.v[14] = 1.00_eur;   // V15: the mobility mark
      full.v[26] = 40.00_eur;  // V27 of OD: the recurrence rate
      Item cut = full;
      // ValuesRead returning 0, as it does for Z9, zeroes every value; returning Item::kValues
      // cuts nothing.
      for (int n = ValuesRead(ap) + 1; n <= Item::kValues; ++n) cut.v[n - 1] = Money();
      // Both half settings, since halving goes through separate rounding paths.
      for (bool half : {false, true}) {
        const Session a = run(full, half);
        const Session b = run(cut, half);
        const std::string what = std::string(ap) + " kind " + kind;
        EXPECT_EQ(a.A_LIQUI.v, b.A_LIQUI.v) << what;
        EXPECT_EQ(a.A_APARTADO.v, b.A_APARTADO.v) << what;
        EXPECT_EQ(a.A_DC.v, b.A_DC.v) << what;
        EXPECT_EQ(a.A_OD_BASE.v, b.A_OD_BASE.v) << what;
        EXPECT_EQ(a.A_DED_SDO.v, b.A_DED_SDO.v) << what;
        EXPECT_EQ(a.A_TRA_REG, b.A_TRA_REG) << what;
        EXPECT_EQ(a.A_EMP, b.A_EMP) << what;
        EXPECT_EQ(a.A_PLANM, b.A_PLANM) << what;
        EXPECT_EQ(a.MGANANCIA, b.MGANANCIA) << what;
        EXPECT_EQ(a.MPROFESI, b.MPROFESI) << what;
        EXPECT_EQ(a.MTRABAUNO, b.MTRABAUNO) << what;
      }
    }
  }
  // An unknown section reads no amounts at all.
  EXPECT_EQ(ValuesRead("Z9"), 0);
}

}  // namespace
}  // namespace declarix::calc
