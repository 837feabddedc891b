// Fees and invoices of the office: one invoice per declarant of a family,
// kept as item records of RENTA18 (CLAVE "FA" for each fee line, "FB" for
// the payment text), the nine standard fee concepts of RENTEXTO, and the
// invoice counter shared by every workstation.
//
// TEXTO of a fee line (70 characters): 1-4 invoice number right-aligned
// (0 = prepared, not yet numbered), 5-12 date "dd-mm-yy", 13-28 blanks,
// 29-58 text, 59 VAT flag, 60 withholding flag ("+"/"-"), 61-70 blanks.
// VALOR is the line's amount.
//
// Invoice counter: MMEMNUMERO (last number issued) and MMEMFECHA (its date)
// of the settings file, with a copy in record 14 of RENTEXTO. Every
// workstation reads and advances them while it holds the lock of that
// record, so two workstations never give the same number and a run of
// automatic numbering never leaves a gap; the copy keeps the counter from
// going back when a workstation writes its settings file from an older
// reading.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "platform/os/file.h"
#include "platform/status.h"
#include "platform/table/workareas.h"
#include "store/session.h"

namespace declarix::office {

inline constexpr char kClaveFeeLine[] = "FA";
inline constexpr char kClavePayment[] = "FB";
inline constexpr int kConceptWidth = 30;
inline constexpr int kPaymentWidth = 60;
inline constexpr uint32_t kOfficeLockRecord = 16;   // office utilities, one user
inline constexpr uint32_t kCounterLockRecord = 14;  // the invoice counter

struct FeeLine {
  uint32_t recno = 0;  // 0: a new line
  std::string text = std::string(kConceptWidth, ' ');
  std::string iva = " ", ret = " ";  // "+" / "-"
  Money amount;
  bool blank() const;
};

struct Invoice {
  int family = 0, decl = 0;
  int number = 0;  // 0: prepared only
  Date date;
  std::array<FeeLine, 3> lines;
  uint32_t pay_recno = 0;
  std::string payment = std::string(kPaymentWidth, ' ');
  bool existing = false;  // it had a first line when loaded
  bool numbered = false;  // its first line had a number (MODIFICACION)
};

struct InvoiceTotals {
  Money base, iva_base, iva, ret_base, ret, total;
};

// B, BI, BR; VAT = BI x rate / 100 and withholding = BR x rate / 100, each
// rounded to the cent half away from zero; total = B + VAT - withholding.
InvoiceTotals SumInvoice(const std::array<FeeLine, 3>& lines, int64_t iva_rate,
                         int64_t ret_rate);

// TEXTO of a fee line.
std::string FeeLineText(int number, Date date, const FeeLine& line);
// The number of a fee line's TEXTO (0 when blank or not a number).
int FeeLineNumber(const std::string& texto);
Date FeeLineDate(const std::string& texto);

// Loads the invoice of family + declarant (order 3 of RENTA18). A first
// line with a number keeps its number and date; otherwise number
// `next_number` and date `next_date` (a new invoice).
Status LoadInvoice(table::WorkAreas& areas, int family, int decl, int next_number,
                   Date next_date, Invoice* inv);
// Writes the invoice: new lines appended, blanked lines deleted, the others
// rewritten, each under its record lock; the payment record kept, written
// or deleted. Leaves area 5 selected and no lock held.
Status SaveInvoice(table::WorkAreas& areas, Invoice& inv);

// ---- Standard fee concepts (records 1 to 9 of RENTEXTO) ---------------------

struct Concept {
  std::string text = std::string(kConceptWidth, ' ');
  std::string iva = " ", ret = " ";
  Money amount;
};
Status ReadConcepts(table::WorkAreas& areas, std::array<Concept, 9>* out);
// Rewrites records 1 to 9, each under its record lock; positions 43 on kept.
Status WriteConcepts(table::WorkAreas& areas, const std::array<Concept, 9>& concepts);

// ---- The shared counter -----------------------------------------------------

// Holds the counter lock while it lives (record 14 of RENTEXTO, waiting for
// another workstation up to half a minute) and brings the counter into the
// session's MMEMNUMERO and MMEMFECHA (the other settings are left). The
// RENTEXTO table (area 2) must not take another record lock meanwhile.
class CounterLock {
 public:
  explicit CounterLock(Session& s);
  ~CounterLock();
  CounterLock(const CounterLock&) = delete;
  CounterLock& operator=(const CounterLock&) = delete;
  const Status& status() const { return status_; }
  // Writes the session's settings with the counter as it is now.
  Status Save();

 private:
  Session& s_;
  Status status_;
  table::Table* table_ = nullptr;
  uint32_t was_ = 0;
  bool locked_ = false;
};

// The number a new invoice of preparation takes. `typed` 0 prepares the
// invoice without a number (the counter does not move). Otherwise the
// number must be above the counter and the date not before the last
// invoice date, checked against the shared counter: on refusal *refused_by
// gets the counter and the result is InvalidArgument; on
// success the counter becomes `typed` and `date`, and `save(...)` writes
// the invoice while the lock is still held.
Status IssueInvoiceNumber(Session& s, int typed, Date date, int* counter_now,
                          const std::function<Status()>& save);

// Automatic numbering: every prepared invoice (number 0) of the families
// lo..hi in order of family and declarant gets the next number from
// `start` (0: the counter + 1) and `date`. A start not above the counter or
// a date before the last invoice date gives InvalidArgument. `done`
// receives family, declarant and number of each invoice numbered.
struct Numbered {
  int family, decl, number;
};
Status NumberInvoices(Session& s, int start, Date date, int lo, int hi,
                      std::vector<Numbered>* done);

// Invoices whose number, date and family are within the limits, in order
// of family and declarant (order 3 of RENTA18).
struct InvoiceQuery {
  int num_lo = 0, num_hi = 9999;
  Date date_lo, date_hi;  // empty: no limit
  int fam_lo = 0, fam_hi = 999;
};
Status FindInvoices(table::WorkAreas& areas, const InvoiceQuery& q, std::vector<Invoice>* out);

}  // namespace declarix::office
