// Page D: the payment or refund document, the last record of every file.
//
//   | #  | width | box                                                      |
//   |----|-------|----------------------------------------------------------|
//   | 1  | 13    | general base subject to tax: slot 33 - slot 150          |
//   | 2  | 13    | savings base: slot 39                                    |
//   | 3  | 13    | state gross tax: 51 + 53 - 26 + 55 - 179                 |
//   | 4  | 13    | regional gross tax: 52 + 54 - 36 + 56 - 180              |
//   | 5  | 13    | state net tax: slot 134                                  |
//   | 6  | 13    | regional net tax: slot 133                               |
//   | 7  | 13    | result R                                                 |
//   | 8  | 1     | "2" joint return, else "1"                               |
//   | 9  | 1     | "1" when R took the spouse's suspended result            |
//   | 10 | 13    | slot 143 not 0: the stored CUOTA, else 0                 |
//   then the payment (P > 0) or refund (P <= 0) boxes, 690 characters.
#include "calc/slots.h"
#include "forms/page_kit.h"
#include "forms/pages.h"
#include "store/family.h"

namespace declarix::forms {

namespace {

using namespace calc::liq;

using kit::AccountBox;
using kit::kAccountBox;
using kit::kAccountWidth;
using kit::kReservedPage;

constexpr int kReserved = 11;

}  // namespace

const ListaRecord& FormReturn::ReturnRecord() const {
  const ListaRecord* d = records.Declarant(declarant);
  return d ? *d : records.head;
}

ReturnResult ResultOf(const FormReturn& r) {
  ReturnResult out;
  const Money result = r.Slot(kResult);
  out.R = result;
  if ((r.declarant == 1 || r.declarant == 2) && r.suspende) {
    const ListaRecord* other = r.records.Declarant(3 - r.declarant);
    out.R = result + (other ? other->M("CUOTA") : Money());
    if ((result > Money() && out.R < Money()) || (result <= Money() && out.R > Money()))
      out.R = Money();
    out.suspended = true;
  }
  const ListaRecord& rec = r.ReturnRecord();
  out.P = r.Slot(kPreviousSelfAssessment).is_zero() ? out.R : rec.M("CUOTA");
  out.fraccionar = rec.C("FRACCIONAR");
  for (const calc::Item& it : r.family.items) {
    if (it.declarant != r.declarant || it.clave != "BA") continue;
    std::string acc = it.texto.substr(0, kAccountWidth);
    if (acc.find_first_not_of(' ') != std::string::npos) out.account = acc;
    break;
  }
  return out;
}

void IMPRD(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const ReturnResult res = ResultOf(r);
  F_IMPR(l, r.Slot(kGeneralLiquidBase) - r.Slot(kPendingGeneralLosses));
  F_IMPR(l, r.Slot(kSavingsLiquidBase));
  F_IMPR(l, r.Figures().state_gross);
  F_IMPR(l, r.Figures().regional_gross);
  F_IMPR(l, r.Slot(kStateNetTax));
  F_IMPR(l, r.Slot(kRegionalNetTax));
  F_IMPR(l, res.R);
  F_IMPR(l, r.records.head.C(store::field::kEledeclar) == store::kJoint ? "2" : "1", 1);
  F_IMPR(l, res.suspended ? "1" : "0", 1);
  F_IMPR(l, r.Slot(kPreviousSelfAssessment).is_zero() ? Money() : r.ReturnRecord().M("CUOTA"));

  const Money P = res.P;
  const bool at_once = res.fraccionar == '-';
  const bool account = !res.account.empty();
  if (P > Money()) {
    const Money first = at_once ? P : MulRate(P, 60, 100);
    F_IMPR(l, at_once ? "10" : "01", 2);
    F_IMPR(l, first);
    F_IMPR(l, account ? "3" : "1", 1);
    if (at_once) {
      F_IMPR(l, "00", 2);
      F_IMPR(l, Money());
    } else if (account) {
      F_IMPR(l, "01", 2);
      F_IMPR(l, P - first);
    } else {
      F_IMPR(l, "10", 2);
      F_IMPR(l, Money());
    }
    F_IMPR(l, "0", 1);
    F_IMPR(l, Money());
    AccountBox(l, res.account);
  } else {
    F_IMPR(l, "00", 2);
    F_IMPR(l, Money());
    F_IMPR(l, "0", 1);
    F_IMPR(l, "00", 2);
    F_IMPR(l, Money());
    if (P.is_zero()) {
      F_IMPR(l, "0", 1);
      F_IMPR(l, Money());
      l.Blanks(kAccountBox);
    } else if (at_once) {
      F_IMPR(l, "2", 1);
      F_IMPR(l, -P);
      l.Blanks(kAccountBox);
    } else {
      F_IMPR(l, "1", 1);
      F_IMPR(l, -P);
      AccountBox(l, res.account);
    }
  }
  l.Blanks(kReserved);
  l.Blanks(kReservedPage);
}

}  // namespace declarix::forms
