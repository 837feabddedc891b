// The page flags of the income-return view: a view page that shows a
// section with data is never "without data", whichever form page the
// computation flagged for it.

#include <gtest/gtest.h>

#include "calc/slots.h"
#include "view/entravis.h"

namespace declarix::view {
namespace {

using namespace calc;

TEST(ViewPages, SectionsShownOnOtherPagesThanTheFormsMarkThem) {
  struct Case {
    int section;     // A_APARTADO flag set alone
    int view_page;   // the view page that shows it (flag entry view_page - 1)
  } cases[] = {
      {apartado::kImputedE2, 8},     {apartado::kAttributedD6, 8},
      {apartado::kGainsF3Other, 10}, {apartado::kF4Savings, 10},
      {apartado::kGainsF3Kind0, 10}, {apartado::kOtherDataDc, 11},
      {apartado::kF4General, 11},    {apartado::kGainsF5, 11},
      {apartado::kCarriedM4, 20},    {apartado::kGainsF3Kind8, 9},
  };
  for (const Case& c : cases) {
    Session s;
    s.A_APARTADO[static_cast<size_t>(c.section)] = Money::Units(1);
    // What the computation flags for the form.
    if (c.section == apartado::kAttributedD6) s.A_PAGINA[7] = Money::Units(1);
    CompleteViewPages(s);
    EXPECT_TRUE(s.A_PAGINA[static_cast<size_t>(c.view_page - 1)] > Money())
        << "section flag " << c.section << ", view page " << c.view_page;
  }
  // Nothing set: nothing flagged.
  Session none;
  CompleteViewPages(none);
  for (int k = 1; k <= 24; ++k) EXPECT_TRUE(none.A_PAGINA[static_cast<size_t>(k)].is_zero()) << k;
}

}  // namespace
}  // namespace declarix::view
