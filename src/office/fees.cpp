#include "office/fees.h"

#include <algorithm>
#include <cstdio>

#include "platform/table/locks.h"
#include "platform/table/reclock.h"
#include "shell/context.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {

using table::Table;

namespace {

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string Flag(const std::string& f) { return f == "+" ? "+" : f == "-" ? "-" : " "; }


}  // namespace

bool FeeLine::blank() const {
  return text.find_first_not_of(' ') == std::string::npos;
}

InvoiceTotals SumInvoice(const std::array<FeeLine, 3>& lines, int64_t iva_rate,
                         int64_t ret_rate) {
  InvoiceTotals t;
  for (const FeeLine& l : lines) {
    if (l.blank()) continue;
    t.base += l.amount;
    if (l.iva == "+") t.iva_base += l.amount;
    if (l.ret == "+") t.ret_base += l.amount;
  }
  t.iva = MulRate(t.iva_base, iva_rate, 100);
  t.ret = MulRate(t.ret_base, ret_rate, 100);
  t.total = t.base + t.iva - t.ret;
  return t;
}

std::string FeeLineText(int number, Date date, const FeeLine& line) {
  char num[8];
  std::snprintf(num, sizeof num, "%4d", std::clamp(number, 0, 9999));
  std::string t = num;
  t += date.ToDmy();
  t += std::string(16, ' ');
  t += Pad(line.text, kConceptWidth);
  t += Flag(line.iva);
  t += Flag(line.ret);
  return Pad(t, 70);
}

int FeeLineNumber(const std::string& texto) {
  int n = 0;
  for (char c : texto.substr(0, 4)) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

Date FeeLineDate(const std::string& texto) {
  // "dd-mm-yy" of an invoice: years 00-79 are 20yy (invoices are issued
  // after the return's year), 80-99 19yy.
  Date d;
  if (texto.size() < 12) return d;
  const std::string t = texto.substr(4, 8);
  int dd = 0, mm = 0, yy = 0;
  if (std::sscanf(t.c_str(), "%2d-%2d-%2d", &dd, &mm, &yy) != 3) return d;
  Date probe;
  if (!Date::FromDmy(t, &probe)) return d;  // not a real day
  return Date::FromYmd(yy < 80 ? 2000 + yy : 1900 + yy, mm, dd);
}

namespace {

// Reads the fee lines and the payment record of family + declarant.
Status ReadInvoiceRecords(table::WorkAreas& areas, int family, int decl, Invoice* inv,
                          std::string* first_text) {
  Table* t = areas.At(store::kAreaRenta);
  if (!t) return Status::NotFound("RENTA18");
  Status st = t->SetOrder(store::kOrderFamilyDeclClass);
  if (!st.ok()) return st;
  int n = 0;
  first_text->clear();
  Status damaged;
  st = store::ForEachWithPrefix(*t, store::DeclarantKey(family, decl) + kClaveFeeLine,
                                [&](Table& r) {
                                  store::FieldReader f(r);
                                  const std::string texto = Pad(f.Text("TEXTO"), 70);
                                  if (n == 0) *first_text = texto;
                                  FeeLine& l = inv->lines[n];
                                  l.recno = r.RecNo();
                                  l.text = texto.substr(28, kConceptWidth);
                                  l.iva = texto.substr(58, 1);
                                  l.ret = texto.substr(59, 1);
                                  l.amount = Money::FromCents(f.Number("VALOR"));
                                  damaged = f.status();
                                  return damaged.ok() && ++n < 3;
                                });
  if (st.ok()) st = damaged;
  if (!st.ok()) {
    IgnoreInCleanup(t->SetOrder(store::kOrderFamilyDeclSection));
    return st;
  }
  st = store::ForEachWithPrefix(*t, store::DeclarantKey(family, decl) + kClavePayment,
                                [&](Table& r) {
                                  inv->pay_recno = r.RecNo();
                                  inv->payment = Pad(store::FieldText(r, "TEXTO"), kPaymentWidth);
                                  return false;
                                });
  Status st2 = t->SetOrder(store::kOrderFamilyDeclSection);
  return st.ok() ? st2 : st;
}

}  // namespace

Status LoadInvoice(table::WorkAreas& areas, int family, int decl, int next_number,
                   Date next_date, Invoice* inv) {
  *inv = Invoice();
  inv->family = family;
  inv->decl = decl;
  std::string first;
  Status st = ReadInvoiceRecords(areas, family, decl, inv, &first);
  if (!st.ok()) return st;
  inv->existing = !first.empty();
  const int number = first.empty() ? 0 : FeeLineNumber(first);
  if (number > 0) {
    inv->numbered = true;
    inv->number = number;
    inv->date = FeeLineDate(first);
  } else {
    inv->number = next_number;
    inv->date = next_date;
  }
  return Status::OK();
}

namespace {

Status WriteLine(Table& t, const Invoice& inv, const FeeLine& l) {
  Status st = t.PutNumber("RENTANUM", inv.family);
  if (st.ok()) st = t.PutNumber("DECLANUM", inv.decl);
  if (st.ok()) st = t.PutString("CLAVE", kClaveFeeLine);
  if (st.ok()) st = t.PutString("TEXTO", FeeLineText(inv.number, inv.date, l));
  if (st.ok()) st = t.PutNumber("VALOR", l.amount.cents());
  if (st.ok()) st = t.Commit();
  return st;
}

Status LockExisting(table::WorkAreas& areas, Table& t, uint32_t recno) {
  Status st = t.GoTo(recno);
  if (!st.ok()) return st;
  st = table::RECLOCK(areas);
  if (st.IsLocked()) return Status::Locked("RENTA18 record " + std::to_string(recno));
  return st;
}

}  // namespace

Status SaveInvoice(table::WorkAreas& areas, Invoice& inv) {
  areas.Select(store::kAreaRenta);
  Status st;
  Table* t = areas.Current();
  if (!t) return Status::NotFound("RENTA18");
  auto finish = [&](Status s) {
    Status u = t->Unlock();
    areas.Select(store::kAreaLista);
    return s.ok() ? u : s;
  };
  for (FeeLine& l : inv.lines) {
    if (l.recno == 0) {
      if (l.blank()) continue;
      if (st = table::ADDREC(areas); !st.ok())
        return finish(st.IsLocked() ? Status::Locked("RENTA18 append") : st);
      l.recno = t->RecNo();
      st = WriteLine(*t, inv, l);
    } else {
      st = LockExisting(areas, *t, l.recno);
      if (st.ok()) {
        if (l.blank()) {
          st = t->Delete();
          if (st.ok()) st = t->Commit();
          l.recno = 0;
          l = FeeLine();
        } else {
          st = WriteLine(*t, inv, l);
        }
      }
    }
    if (!st.ok()) return finish(st);
  }
  const bool pay_blank = inv.payment.find_first_not_of(' ') == std::string::npos;
  if (inv.pay_recno != 0) {
    st = LockExisting(areas, *t, inv.pay_recno);
    if (st.ok() && pay_blank) {
      st = t->Delete();
      if (st.ok()) st = t->Commit();
      inv.pay_recno = 0;
    } else if (st.ok()) {
      st = t->PutString("TEXTO", Pad(inv.payment, kPaymentWidth));
      if (st.ok()) st = t->Commit();
    }
  } else if (!pay_blank) {
    if (st = table::ADDREC(areas); !st.ok())
      return finish(st.IsLocked() ? Status::Locked("RENTA18 append") : st);
    inv.pay_recno = t->RecNo();
    st = t->PutNumber("RENTANUM", inv.family);
    if (st.ok()) st = t->PutNumber("DECLANUM", inv.decl);
    if (st.ok()) st = t->PutString("CLAVE", kClavePayment);
    if (st.ok()) st = t->PutString("TEXTO", Pad(inv.payment, kPaymentWidth));
    if (st.ok()) st = t->Commit();
  }
  inv.existing = inv.lines[0].recno != 0;
  return finish(st);
}

// ---- Concepts ------------------------------------------------------------------

Status ReadConcepts(table::WorkAreas& areas, std::array<Concept, 9>* out) {
  Table* t = areas.At(store::kAreaTexto);
  if (!t) return Status::NotFound("RENTEXTO");
  for (uint32_t n = 1; n <= 9; ++n) {
    Status st = t->GoTo(n);
    if (!st.ok()) return st;
    Concept c;
    if (!t->Eof()) {
      const std::string texto = Pad(store::FieldText(*t, "TEXTO"), 80);
      c.text = texto.substr(0, kConceptWidth);
      c.iva = texto.substr(30, 1);
      c.ret = texto.substr(31, 1);
      if (!Money::Parse(texto.substr(32, 10), &c.amount)) c.amount = Money();
    }
    (*out)[n - 1] = c;
  }
  return Status::OK();
}

Status WriteConcepts(table::WorkAreas& areas, const std::array<Concept, 9>& concepts) {
  areas.Select(store::kAreaTexto);
  Status st;
  Table* t = areas.Current();
  if (!t) return Status::NotFound("RENTEXTO");
  for (uint32_t n = 1; n <= 9 && st.ok(); ++n) {
    st = t->GoTo(n);
    if (!st.ok()) break;
    st = table::RECLOCK(areas);
    if (st.IsLocked()) st = Status::Locked("RENTEXTO record " + std::to_string(n));
    if (!st.ok()) break;
    const std::string old = Pad(store::FieldText(*t, "TEXTO"), 80);
    const Concept& c = concepts[n - 1];
    char amount[16];
    std::snprintf(amount, sizeof amount, "%10s", c.amount.ToString().c_str());
    std::string text = Pad(c.text, kConceptWidth) + Flag(c.iva) + Flag(c.ret) +
                       std::string(amount).substr(0, 10) + old.substr(42);
    st = t->PutString("TEXTO", text);
    if (st.ok()) st = t->Commit();
    Status u = t->Unlock();
    if (st.ok()) st = u;
  }
  areas.Select(store::kAreaLista);
  return st;
}

// ---- Counter ---------------------------------------------------------------------

namespace {

// The copy of the counter kept in record 14 of RENTEXTO: characters 61-64
// the last number, 65-72 its date (YYYYMMDD). The settings file may be
// written back by a workstation that read it before another one issued
// numbers; this copy is written only under the lock, so the counter never
// goes back.
constexpr size_t kCounterAt = 60;

void ParseCounter(const std::string& texto, int* number, Date* date) {
  *number = 0;
  *date = Date();
  if (texto.size() < kCounterAt + 12) return;
  const std::string n = texto.substr(kCounterAt, 4);
  for (char c : n) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') {
      *number = 0;
      return;
    }
    *number = *number * 10 + (c - '0');
  }
  Date::FromDbf(texto.substr(kCounterAt + 4, 8), date);
}

}  // namespace

CounterLock::CounterLock(Session& s) : s_(s) {
  if (!s.areas || !(table_ = s.areas->At(store::kAreaTexto))) {
    status_ = Status::NotFound("RENTEXTO");
    return;
  }
  was_ = table_->RecNo();
  // Waits for the other workstations (each holds it for one save or one
  // numbering run).
  for (int attempt = 0;; ++attempt) {
    status_ = table_->GoTo(kCounterLockRecord);
    if (status_.ok() && table_->Eof()) status_ = Status::NotFound("RENTEXTO record 14");
    if (status_.ok()) status_ = table_->LockRecord();
    if (status_.ok() || !status_.IsLocked() || attempt >= 600) break;
    table::SleepPause().Wait(50);
  }
  if (!status_.ok()) return;
  locked_ = true;
  Settings on_disk = s.mem;
  status_ = shell::LoadSettings(s.data_dir + "/" + shell::kSettingsFile, &on_disk);
  if (!status_.ok()) return;
  std::string texto;
  status_ = table_->GetString("TEXTO", &texto);
  if (!status_.ok()) return;
  int kept = 0;
  Date kept_date;
  ParseCounter(Pad(texto, 80), &kept, &kept_date);
  const int disk = static_cast<int>(on_disk.MMEMNUMERO.value_or(0));
  s.mem.MMEMNUMERO = std::max(kept, disk);
  Date last = on_disk.MMEMFECHA.value_or(Date());
  if (last.empty() || (!kept_date.empty() && last < kept_date)) last = kept_date;
  s.mem.MMEMFECHA = last;
}

CounterLock::~CounterLock() {
  if (!table_) return;
  if (locked_) IgnoreInCleanup(table_->Unlock());
  if (was_ > 0) IgnoreInCleanup(table_->GoTo(was_));
}

Status CounterLock::Save() {
  if (!locked_) return status_.ok() ? Status::Locked("invoice counter") : status_;
  std::string texto;
  Status st = table_->GetString("TEXTO", &texto);
  if (!st.ok()) return st;
  texto = Pad(texto, 80);
  char n[8];
  std::snprintf(n, sizeof n, "%4d", static_cast<int>(s_.mem.MMEMNUMERO.value_or(0)));
  const Date d = s_.mem.MMEMFECHA.value_or(Date());
  texto.replace(kCounterAt, 12, std::string(n) + d.ToDbf());
  st = table_->PutString("TEXTO", texto);
  if (st.ok()) st = table_->Commit();
  if (st.ok()) st = shell::SaveSettings(s_);
  return st;
}

Status IssueInvoiceNumber(Session& s, int typed, Date date, int* counter_now,
                          const std::function<Status()>& save) {
  CounterLock lock(s);
  if (!lock.status().ok()) return lock.status();
  const int counter = static_cast<int>(s.mem.MMEMNUMERO.value_or(0));
  *counter_now = counter;
  if (typed == 0) return save();
  if (typed <= counter) return Status::InvalidArgument("number already issued");
  const Date last = s.mem.MMEMFECHA.value_or(Date());
  if (!last.empty() && !date.empty() && date < last)
    return Status::InvalidArgument("date before the last invoice");
  Status st = save();
  if (!st.ok()) return st;
  s.mem.MMEMNUMERO = typed;
  s.mem.MMEMFECHA = date;
  *counter_now = typed;
  return lock.Save();
}

Status NumberInvoices(Session& s, int start, Date date, int lo, int hi,
                      std::vector<Numbered>* done) {
  CounterLock lock(s);
  if (!lock.status().ok()) return lock.status();
  const int counter = static_cast<int>(s.mem.MMEMNUMERO.value_or(0));
  if (start == 0) start = counter + 1;
  if (start <= counter) return Status::InvalidArgument("start number already issued");
  const Date last = s.mem.MMEMFECHA.value_or(Date());
  if (!last.empty() && date < last) return Status::InvalidArgument("date before the last invoice");
  table::WorkAreas& areas = *s.areas;
  areas.Select(store::kAreaRenta);
  Status st;
  Table* t = areas.Current();
  if (!t) return Status::NotFound("RENTA18");
  st = t->SetOrder(store::kOrderFamilyDeclClass);
  // The prepared invoices first (their records), then the numbering.
  std::vector<std::pair<Numbered, std::vector<uint32_t>>> found;
  if (st.ok()) st = t->Seek(store::FamilyKey(std::max(lo, 0)));
  while (st.ok() && !t->Eof()) {
    store::FieldReader f(*t);
    const int fam = static_cast<int>(f.Number("RENTANUM"));
    const int decl = static_cast<int>(f.Number("DECLANUM"));
    if (!(st = f.status()).ok()) break;
    if (fam > hi) break;
    if (f.Text("CLAVE") == kClaveFeeLine && fam >= lo) {
      std::vector<uint32_t> recs;
      const bool prepared = FeeLineNumber(f.Text("TEXTO")) == 0;
      for (;;) {
        store::FieldReader line(*t);
        if (t->Eof() || line.Number("RENTANUM") != fam || line.Number("DECLANUM") != decl ||
            line.Text("CLAVE") != kClaveFeeLine) {
          st = line.status();
          break;
        }
        recs.push_back(t->RecNo());
        st = t->Skip();
        if (!st.ok()) break;
      }
      if (prepared) found.push_back({{fam, decl, 0}, recs});
      continue;
    }
    st = t->Skip();
  }
  int number = start;
  for (auto& [inv, recs] : found) {
    if (!st.ok()) break;
    inv.number = number;
    for (uint32_t r : recs) {
      st = t->GoTo(r);
      if (!st.ok()) break;
      st = table::RECLOCK(areas);
      if (st.IsLocked()) st = Status::Locked("RENTA18 record " + std::to_string(r));
      if (!st.ok()) break;
      const std::string old = Pad(store::FieldText(*t, "TEXTO"), 70);
      char num[8];
      std::snprintf(num, sizeof num, "%4d", number);
      st = t->PutString("TEXTO", std::string(num) + date.ToDmy() + old.substr(12));
      if (st.ok()) st = t->Commit();
      if (!st.ok()) break;
    }
    if (!st.ok()) break;
    done->push_back(inv);
    ++number;
  }
  Status u = t->Unlock();
  if (st.ok()) st = u;
  IgnoreInCleanup(t->SetOrder(store::kOrderFamilyDeclSection));
  areas.Select(store::kAreaLista);
  // The invoices numbered so far count even after a failure: the counter
  // moves to the last number given, so none is given twice.
  if (!done->empty()) {
    s.mem.MMEMNUMERO = done->back().number;
    s.mem.MMEMFECHA = date;
    Status sv = lock.Save();
    if (st.ok()) st = sv;
  }
  return st;
}

Status FindInvoices(table::WorkAreas& areas, const InvoiceQuery& q, std::vector<Invoice>* out) {
  Table* t = areas.At(store::kAreaRenta);
  if (!t) return Status::NotFound("RENTA18");
  Status st = t->SetOrder(store::kOrderFamilyDeclClass);
  std::vector<std::pair<int, int>> who;
  if (st.ok()) st = t->Seek(store::FamilyKey(std::max(q.fam_lo, 0)));
  while (st.ok() && !t->Eof()) {
    store::FieldReader f(*t);
    const int fam = static_cast<int>(f.Number("RENTANUM"));
    const int decl = static_cast<int>(f.Number("DECLANUM"));
    if (!(st = f.status()).ok()) break;
    if (fam > q.fam_hi) break;
    if (fam >= q.fam_lo && f.Text("CLAVE") == kClaveFeeLine) {
      const std::string texto = f.Text("TEXTO");
      const int n = FeeLineNumber(texto);
      const Date d = FeeLineDate(texto);
      const bool in = n >= q.num_lo && n <= q.num_hi &&
                      (q.date_lo.empty() || (!d.empty() && !(d < q.date_lo))) &&
                      (q.date_hi.empty() || (!d.empty() && !(q.date_hi < d)));
      if (in && (who.empty() || who.back() != std::make_pair(fam, decl)))
        who.push_back({fam, decl});
    }
    st = t->Skip();
  }
  IgnoreInCleanup(t->SetOrder(store::kOrderFamilyDeclSection));
  if (!st.ok()) return st;
  for (const auto& [fam, decl] : who) {
    Invoice inv;
    st = LoadInvoice(areas, fam, decl, 0, Date(), &inv);
    if (!st.ok()) return st;
    out->push_back(inv);
  }
  return Status::OK();
}

}  // namespace declarix::office
