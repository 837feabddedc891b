// Personal and family minimums, work-income reduction and general-base
// offsets. Figures worked by hand from the 2018 amounts.

#include "calc/minimos.h"

#include <gtest/gtest.h>

#include "calc/slots.h"

namespace declarix::calc {
namespace {

using namespace money_literals;
using namespace liq;

// Checks the personal, descendant, ascendant and disability minimums, in state and regional
// amounts, together with the joint reduction. Inputs are built with small helpers that give every
// date as 1 June, so ages depend only on the year. It also checks how the work-income allowances
// cascade, the reduction before and after 5 July 2018, the slots ApplyWorkIncome writes, and how
// OffsetGeneralBase sets pending balances and losses against gains and income.
Date Y(int year) { return Date::FromYmd(year, 6, 1); }

// Defaults are cla '-', cohabitation '0' and relation '0'. The income cases switch cla to '+' so
// the child's own bases count.
ChildData Child(int born, char con = '0', char relation = '0') {
  ChildData c;
  c.cla = '-';
  c.birth = Y(born);
  c.cohabitation = con;
  c.relation = relation;
  return c;
}

struct MinimumCase {
  const char* name;
  MinimumsInput in;
  Minimums expected;
};

MinimumsInput Individual(int region, int born) {
  MinimumsInput in;
  in.region = region;
  in.birth = Y(born);
  return in;
}

// Both spouses are born in 1980 and the spouse defaults to '+'. The single-parent cases pass ' '
// instead.
MinimumsInput Joint(int region, std::vector<ChildData> children, char spouse = '+') {
  MinimumsInput in;
  in.region = region;
  in.joint = true;
  in.birth = Y(1980);
  in.spouse = spouse;
  in.spouse_birth = Y(1980);
  in.children = std::move(children);
  return in;
}

// `m` is reused. Each block resets it with `m = {}` and sets only the fields expected to be
// nonzero. push_back copies it, so later edits do not change rows already stored.
std::vector<MinimumCase> Cases() {
  std::vector<MinimumCase> v;
  Minimums m;

  // 5550 + 1150 + 1400 = 8100; region 4: 6105 + 1265 + 1540 = 8910
  m = {};
  m.personal_state = 8100.00_eur;
  m.personal_regional = 8910.00_eur;
  v.push_back({"born 1943 in the Balearic Islands", Individual(4, 1943), m});

  m = {};
  // Born 1950 and aged 68, so only the 1150 increase applies, not the 1400.
  m.personal_state = m.personal_regional = 6700.00_eur;  // 5550 + 1150
  v.push_back({"aged 68", Individual(1, 1950), m});

  {
    MinimumsInput in = Individual(4, 1980);
    // Disability '3' adds 9000 plus 3000 for assistance. Region 4 raises both by 10 %.
    in.disability = '3';
    m = {};
    m.personal_state = 5550.00_eur;
    m.personal_regional = 6105.00_eur;
    m.disability_state = 12000.00_eur;     // 9000 + 3000 assistance
    m.disability_regional = 13200.00_eur;  // 9900 + 3300
    v.push_back({"disability 65 % in region 4", in, m});
  }
  {
    MinimumsInput in = Joint(1, {});
    // A spouse born 1940 raises the joint personal minimum to 8100, although the declarant was
    // born in 1980.
    in.spouse_birth = Y(1940);
    in.spouse_disability = '2';
    m = {};
    m.personal_state = m.personal_regional = 8100.00_eur;  // the spouse's age
    m.disability_state = m.disability_regional = 6000.00_eur;  // 3000 + 3000
    m.joint_reduction = 3400.00_eur;
    v.push_back({"joint return with an older disabled spouse", in, m});
  }
  {
    m = {};
    m.personal_state = m.personal_regional = 5550.00_eur;
    // With no spouse (' ') the joint reduction is 2150, not 3400.
    m.joint_reduction = 2150.00_eur;
    m.descendants_state = m.descendants_regional = 2400.00_eur;
    v.push_back({"single parent, joint return", Joint(1, {Child(2010)}, ' '), m});
    // Edits the previous expectation and pushes a second row. Relation '3' halves the 2400.
    m.joint_reduction = Money();
    m.descendants_state = m.descendants_regional = 1200.00_eur;  // relation 3: half
    v.push_back({"single parent of a child of unmarried parents",
                 Joint(1, {Child(2010, '0', '3')}, ' '), m});
  }
  {
    // 2400 + 2700 + 4000 + 2800 (born 2016) = 11900; Madrid: 4400 for the third
    m = {};
    m.personal_state = m.personal_regional = 5550.00_eur;
    m.joint_reduction = 3400.00_eur;
    m.descendants_state = 11900.00_eur;
    m.descendants_regional = 12300.00_eur;
    // Children are passed out of birth order, which checks that ranks follow age and not input
    // order. The regional amount is 11900 + 400 because Madrid gives 4400 for the third child.
    v.push_back({"three children in Madrid",
                 Joint(12, {Child(2016), Child(2005), Child(2010)}), m});
  }
  {
    // 2400 + 2700 + 4000 + 4500 = 13600; region 4: 2400 + 2700 + 4400 + 4950 = 14450
    m = {};
    m.personal_state = 5550.00_eur;
    m.personal_regional = 6105.00_eur;
    m.joint_reduction = 3400.00_eur;
    m.descendants_state = 13600.00_eur;
    m.descendants_regional = 14450.00_eur;
    v.push_back({"four children in the Balearic Islands",
                 Joint(4, {Child(2000), Child(2002), Child(2004), Child(2006)}), m});
  }
  {
    MinimumsInput in = Individual(1, 1980);
    // Cohabitation '0' in an individual return gives half the 2400.
    in.children = {Child(2010, '0')};
    m = {};
    m.personal_state = m.personal_regional = 5550.00_eur;
    m.descendants_state = m.descendants_regional = 1200.00_eur;  // 2400 x 0.50
    v.push_back({"individual return, child living with both parents", in, m});

    // Both children are born in 2010. The second is ranked 2700 and takes the first one's 50 %
    // share, even though its own cohabitation is '1'.
    in.children = {Child(2010, '0'), Child(2010, '1')};
    // same year: the second takes the first one's share: 1200 + 2700 x 0.50
    m.descendants_state = m.descendants_regional = 2550.00_eur;
    v.push_back({"twins with different shares take the first one's", in, m});

    // Cohabitation '2' gives no descendant minimum.
    in.children = {Child(2010, '2')};
    m.descendants_state = m.descendants_regional = Money();
    v.push_back({"child living with the other spouse", in, m});
  }
  {
    ChildData c = Child(2000);
    c.cla = '+';
    c.income = 8000.00_eur;
    m = {};
    m.personal_state = m.personal_regional = 5550.00_eur;
    m.joint_reduction = 3400.00_eur;
    m.descendants_state = m.descendants_regional = 2400.00_eur;
    // A child with own bases of exactly 8000 still counts. The next row shows that 8000.01 loses
    // the whole 2400.
    v.push_back({"child filing with bases of 8000", Joint(1, {c}), m});
    c.income = 8000.01_eur;
    m.descendants_state = m.descendants_regional = Money();
    v.push_back({"child filing with bases of 8000.01", Joint(1, {c}), m});
  }
  {
    ChildData c = Child(2000, '1');
    c.cla = '+';
    c.obliged = '+';
    MinimumsInput in = Individual(1, 1980);
    in.children = {c};
    m = {};
    m.personal_state = m.personal_regional = 5550.00_eur;
    // A child obliged to file gives no descendant minimum at all.
    v.push_back({"child obliged to file, individual return", in, m});
  }
  {
    // Born 1990 with no disability, so over 25 and not counted. Its disabled twin counts 2400 and
    // adds 3000 of disability.
    ChildData older = Child(1990);
    ChildData disabled = Child(1990);
    disabled.disability = '1';
    ChildData dead = Child(2005);
    dead.death = Date::FromYmd(2018, 3, 1);
    ChildData adopted = Child(2008);
    adopted.adoption = Date::FromYmd(2017, 2, 1);
    m = {};
    m.personal_state = m.personal_regional = 5550.00_eur;
    m.joint_reduction = 3400.00_eur;
    // ranks: disabled (1990) 2400, adopted (2008) 2700; deceased 2400 apart;
    // adopted in 2017: 2800
    m.descendants_state = m.descendants_regional = 10300.00_eur;
    m.disability_state = m.disability_regional = 3000.00_eur;
    // 2400 + 2700 + 2400 for the deceased child + 2800 for the adoption = 10300.
    v.push_back({"over 25, disabled, deceased and adopted children",
                 Joint(1, {older, disabled, dead, adopted}), m});
  }
  {
    MinimumsInput in = Individual(1, 1980);
    MemberData grandma;
    grandma.present = true;
    grandma.relation = '5';
    grandma.birth = Y(1940);
    grandma.cohabitation = '1';
    // `others` counts the other taxpayers she lives with, so 1 splits her amount by two.
    grandma.others = 1;
    in.members = {grandma};
    m = {};
    m.personal_state = m.personal_regional = 5550.00_eur;
    m.ascendants_state = m.ascendants_regional = 1275.00_eur;  // (1150 + 1400) x 1/2
    v.push_back({"ascendant aged 78 living with two taxpayers", in, m});

    in.members[0].others = 2;
    // 1150 / 3 = 383.33; 1400 / 3 = 466.67
    m.ascendants_state = m.ascendants_regional = 850.00_eur;
    v.push_back({"ascendant living with three taxpayers", in, m});

    in.members[0].others = 0;
    in.members[0].disability = '3';
    // Living with no one else she keeps the full 2550, and disability '3' adds 12000.
    m.ascendants_state = m.ascendants_regional = 2550.00_eur;
    m.disability_state = m.disability_regional = 12000.00_eur;
    v.push_back({"disabled ascendant", in, m});
  }
  return v;
}

TEST(Minimums, Situations) {
  for (const MinimumCase& c : Cases()) {
    const Minimums got = ComputeMinimums(c.in);
    const Minimums& e = c.expected;
    EXPECT_EQ(got.personal_state, e.personal_state) << c.name;
    EXPECT_EQ(got.personal_regional, e.personal_regional) << c.name;
    EXPECT_EQ(got.descendants_state, e.descendants_state)
        << c.name << ": " << got.descendants_state.ToString();
    EXPECT_EQ(got.descendants_regional, e.descendants_regional)
        << c.name << ": " << got.descendants_regional.ToString();
    EXPECT_EQ(got.ascendants_state, e.ascendants_state) << c.name;
    EXPECT_EQ(got.ascendants_regional, e.ascendants_regional) << c.name;
    EXPECT_EQ(got.disability_state, e.disability_state) << c.name;
    EXPECT_EQ(got.disability_regional, e.disability_regional) << c.name;
    EXPECT_EQ(got.joint_reduction, e.joint_reduction) << c.name;
  }
}

// The 2000 allowance is taken first, capped at the net income. Mobility is capped at 2000. The
// disabled increment gets what is left of the net, capped at `cap`. With net 5000: 2000, then 2000
// of the 2500 mobility, then the remaining 1000. A negative net gives zero everywhere.
TEST(WorkIncome, AllowancesCascade) {
  struct Case {
    Money net, mobility, disabled, cap;
    WorkAllowances expected;
  } cases[] = {
      // net 1500: the 2000 takes it all, the increments are lost
      {1500.00_eur, 1000.00_eur, 3000.00_eur, 3500.00_eur, {1500.00_eur, 0.00_eur, 0.00_eur}},
      {2500.00_eur, 1000.00_eur, 0.00_eur, 3500.00_eur, {2000.00_eur, 500.00_eur, 0.00_eur}},
      // mobility capped 2000; disabled gets the rest 1000
      {5000.00_eur, 2500.00_eur, 3000.00_eur, 3500.00_eur,
       {2000.00_eur, 2000.00_eur, 1000.00_eur}},
      {20000.00_eur, 0.00_eur, 9000.00_eur, 7750.00_eur, {2000.00_eur, 0.00_eur, 7750.00_eur}},
      {-5.00_eur, 1000.00_eur, 1000.00_eur, 3500.00_eur, {0.00_eur, 0.00_eur, 0.00_eur}},
  };
  for (const Case& c : cases) {
    const WorkAllowances a = CapWorkAllowances(c.net, c.mobility, c.disabled, c.cap);
    EXPECT_EQ(a.other, c.expected.other) << c.net.ToString();
    EXPECT_EQ(a.mobility, c.expected.mobility) << c.net.ToString();
    EXPECT_EQ(a.disabled, c.expected.disabled) << c.net.ToString();
  }
}

TEST(WorkIncome, ReductionBeforeAndAfterJuly2018) {
  const Date before = Date::FromYmd(2018, 7, 4);
  const Date from = Date::FromYmd(2018, 7, 5);
  const Date end = Date::FromYmd(2018, 12, 31);
  struct Case {
    const char* name;
    Money net, other;
    Date period_end;
    Money expected;
  } cases[] = {
      // 3700 - 750 x 1.15625 = 3700 - 867.19
      {"12000, period ended 04-07", 12000.00_eur, 0.00_eur, before, 2832.81_eur},
      // 3700 + (5565 - 3700) / 2
      {"11000, whole year", 11000.00_eur, 0.00_eur, end, 4632.50_eur},
      {"11000, period ended 05-07", 11000.00_eur, 0.00_eur, from, 4632.50_eur},
      // 2832.81 + (5565 - 2832.81) / 2 = 2832.81 + 1366.095 -> 4198.91
      {"12000, whole year", 12000.00_eur, 0.00_eur, end, 4198.91_eur},
      // old 3700 - 3179.69 = 520.31; new 5565 - 885 x 1.5 = 4237.50;
      // 520.31 + 3717.19 / 2 = 520.31 + 1858.595 -> 2378.91
      {"14000, whole year", 14000.00_eur, 0.00_eur, end, 2378.91_eur},
      // old 0; new 5565 - 1885 x 1.5 = 2737.50; half 1368.75
      {"15000, whole year", 15000.00_eur, 0.00_eur, end, 1368.75_eur},
      {"15000, period ended 04-07", 15000.00_eur, 0.00_eur, before, 0.00_eur},
      {"17000, whole year", 17000.00_eur, 0.00_eur, end, 0.00_eur},
      {"other income 6500", 11000.00_eur, 6500.00_eur, before, 3700.00_eur},
      {"other income 6500.01", 11000.00_eur, 6500.01_eur, end, 0.00_eur},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorkIncomeReductionUncapped(c.net, c.other, c.period_end), c.expected) << c.name;
  }
  // Capped at the net work income after the allowances.
  const WorkAllowances a = CapWorkAllowances(3000.00_eur, Money(), Money(), Money());
  EXPECT_EQ(WorkIncomeReduction(3000.00_eur, Money(), end, a), 1000.00_eur);
  const WorkAllowances b = CapWorkAllowances(1500.00_eur, 500.00_eur, Money(), Money());
  EXPECT_EQ(WorkIncomeReduction(1500.00_eur, Money(), end, b), 0.00_eur);
}

TEST(WorkIncome, SlotsOfTheLiquidation) {
  Session s;
  s.A_LIQUI[kWorkMoney] = 12000.00_eur;
  s.A_LIQUI[kGeneralIncome] = 10000.00_eur;  // as the driver left it
  // stored bases 10000: other income 10000 - (12000 - 2000) = 0
  ApplyWorkIncome(s, 10000.00_eur, Money(), Date::FromYmd(2018, 12, 31));
  EXPECT_EQ(s.A_LIQUI[kOtherWorkExpenses], 2000.00_eur);
  EXPECT_EQ(s.A_LIQUI[kWorkReduction], 4198.91_eur);
  EXPECT_EQ(s.A_LIQUI[kWorkNet], 5801.09_eur);  // 12000 - 2000 - 4198.91
  // The driver's 10000 is overwritten with the net work income.
  EXPECT_EQ(s.A_LIQUI[kGeneralIncome], 5801.09_eur);
}

// Current losses use up to 25 % of the income first. Pending balances go against gains, then
// against whatever is left of that 25 %. Row 3: losses 500, then 1500 of the 3000 pending, leaving
// 1500 pending. With negative income nothing is offset.
TEST(GeneralBaseOffsets, PendingBalancesAndLosses) {
  struct Case {
    const char* name;
    Money pending, gains, losses, income;
    Money against_gains, against_income, loss_offset, still_pending, base;
  } cases[] = {
      // 1000 against the gains, 2000 (25 % of 8000) against the income
      {"pending 3000, gains 1000, income 8000", 3000.00_eur, 1000.00_eur, 0.00_eur,
       8000.00_eur, 1000.00_eur, 2000.00_eur, 0.00_eur, 0.00_eur, 6000.00_eur},
      // losses 3000: 2000 (25 %) offset, no room left for the pending balance
      {"losses 3000, pending 3000, income 8000", 3000.00_eur, 0.00_eur, 3000.00_eur,
       8000.00_eur, 0.00_eur, 0.00_eur, 2000.00_eur, 3000.00_eur, 6000.00_eur},
      // losses 500, then 1500 of the pending balance
      {"losses 500, pending 3000, income 8000", 3000.00_eur, 0.00_eur, 500.00_eur,
       8000.00_eur, 0.00_eur, 1500.00_eur, 500.00_eur, 1500.00_eur, 6000.00_eur},
      {"no income", 3000.00_eur, 0.00_eur, 3000.00_eur, -100.00_eur, 0.00_eur, 0.00_eur,
       0.00_eur, 3000.00_eur, -100.00_eur},
  };
  for (const Case& c : cases) {
    Session s;
    auto& L = s.A_LIQUI;
    L[kPendingNegative] = c.pending;
    L[kGeneralGainsF2] = c.gains;
    L[kGeneralLosses] = c.losses;
    // Gains are stored net of losses and may start negative. The last check shows they end
    // non-negative.
    L[kGeneralGains] = c.gains - c.losses;
    L[kGeneralIncome] = c.income;
    OffsetGeneralBase(s);
    EXPECT_EQ(L[kPendingAgainstGains], c.against_gains) << c.name;
    EXPECT_EQ(L[kPendingAgainstIncome], c.against_income) << c.name;
    EXPECT_EQ(L[kGeneralLossOffset], c.loss_offset) << c.name;
    EXPECT_EQ(L[kPendingNegative], c.still_pending) << c.name;
    EXPECT_EQ(L[kGeneralTaxableBase], c.base) << c.name;
    EXPECT_GE(L[kGeneralGains], Money()) << c.name;
  }
}

}  // namespace
}  // namespace declarix::calc
