// The split of the plan reductions between two persons.
#include "view/planes.h"

#include <gtest/gtest.h>

#include <vector>

#include "calc/slots.h"

namespace declarix::view {
namespace {

using namespace money_literals;
using namespace calc::liq;

using Vec = std::vector<Money>;

TEST(Planes, GeneralPlansTwoPersonsShareInProportion) {
  Session s;
  s.A_LIQUI[kPlanReduction] = 4000.00_eur;
  s.A_PLAN4 = {6000.00_eur, 2000.00_eur};
  s.A_PLAN7 = {500.00_eur, 0.00_eur};
  s.A_DEDU = {8000.00_eur, 8000.00_eur};
  ASSERT_TRUE(F_PLANGEN(s));
  EXPECT_EQ(s.M_NN1, 1);
  EXPECT_EQ(s.M_NN2, 2);
  EXPECT_EQ(s.A_PROV[1], 3000.00_eur);
  EXPECT_EQ(s.A_PROV[3], 1000.00_eur);
  for (int e : {2, 4, 5, 6, 7, 8}) EXPECT_EQ(s.A_PROV[static_cast<size_t>(e)], Money()) << e;
}

// One person: each category the smallest of its contribution, the room
// left under the limit and what is left of the total.
TEST(Planes, OnePersonWithinItsLimit) {
  Session s;
  s.A_LIQUI[kPlanReduction] = 3000.00_eur;
  s.A_PLAN4 = {0.00_eur, 1500.00_eur};  // the person is the second of the return
  s.A_PLAN7 = {0.00_eur, 2000.00_eur};
  s.A_PLAN = {0.00_eur, 700.00_eur};
  s.A_DEDU = {0.00_eur, 3000.00_eur};
  ASSERT_TRUE(F_PLANGEN(s));
  EXPECT_EQ(s.M_NN1, 2);
  EXPECT_EQ(s.M_NN2, 0);
  EXPECT_EQ(s.A_PROV[1], 1500.00_eur);
  EXPECT_EQ(s.A_PROV[7], 1500.00_eur);
  EXPECT_EQ(s.A_PROV[2], Money());
}

// Unlimited kinds: a rounded share for the first, the rest of the total
// for the second, no cent lost; a third person is ignored.
TEST(Planes, ProtectedPatrimonyAndThirdPersons) {
  Session s;
  s.A_LIQUI[kProtectedPatrimony] = 10000.00_eur;
  s.A_PLAN0 = {8000.00_eur, 4000.00_eur, 9000.00_eur};
  s.A_PLAN8 = {100.00_eur, 0.00_eur, 100.00_eur};
  ASSERT_TRUE(F_PATRMIN(s));
  EXPECT_EQ(s.M_NN1, 1);
  EXPECT_EQ(s.M_NN2, 2);
  EXPECT_EQ(s.A_PROV[1], 6666.67_eur);
  EXPECT_EQ(s.A_PROV[3], 3333.33_eur);
  EXPECT_EQ(s.A_PROV[2], Money());  // nothing left for category 2
  EXPECT_EQ(s.A_PROV[4], Money());

  // Enough for everything: each gets its contributions.
  s.A_LIQUI[kProtectedPatrimony] = 12200.00_eur;
  ASSERT_TRUE(F_PATRMIN(s));
  EXPECT_EQ(s.A_PROV[1], 8000.00_eur);
  EXPECT_EQ(s.A_PROV[3], 4000.00_eur);
  EXPECT_EQ(s.A_PROV[2], 100.00_eur);
  EXPECT_EQ(s.A_PROV[4], Money());
}

TEST(Planes, NobodyAndOtherKinds) {
  Session s;
  s.A_PROV.fill(1.00_eur);
  s.A_LIQUI[kDisabledPlanReduction] = 500.00_eur;
  ASSERT_TRUE(F_PLANMIN(s));
  EXPECT_EQ(s.M_NN1, 0);
  for (int e = 1; e <= 8; ++e) EXPECT_EQ(s.A_PROV[static_cast<size_t>(e)], Money()) << e;

  s.A_LIQUI[kPlanMReduction] = 100.00_eur;
  s.A_PLANM = {0.00_eur, 60.00_eur};
  s.A_PLAN6 = {90.00_eur, 0.00_eur};
  ASSERT_TRUE(F_PLANDEP(s));
  EXPECT_EQ(s.M_NN1, 1);
  EXPECT_EQ(s.M_NN2, 2);
  EXPECT_EQ(s.A_PROV[3], 60.00_eur);  // category 1, second person
  EXPECT_EQ(s.A_PROV[2], 40.00_eur);  // category 2, first person: what is left
}

}  // namespace
}  // namespace declarix::view
