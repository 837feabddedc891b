#include "store/family.h"

#include <string>

#include "platform/table/reclock.h"
#include "store/schema.h"

namespace declarix::store {

namespace lista {

Status CheckLayout(const table::Table& t) {
  if (t.FieldCount() < kListaCurrentFieldCount ||
      t.FieldPos("HIJO1CLA") != ChildLineField(1, ChildLine::kCla) ||
      t.FieldPos("ASCE1DNI") != DependantLineField(1, DependantLine::kDni) ||
      t.FieldPos("DECLANAC") != OwnPersonField(Person::kNac) ||
      t.FieldPos("HIJO1SEX") != ChildPersonField(1, Person::kSex) ||
      t.FieldPos("ASCE1NAC") != DependantPersonField(1, DependantPerson::kNac) ||
      t.FieldPos("DECLAPAIC") != kOwnCountryAt) {
    return Status::Corruption(t.path() + ": not of the structure of this year");
  }
  return Status::OK();
}

}  // namespace lista

// ---- FieldReader ---------------------------------------------------------------------

namespace {

Status NoTable() { return Status::InvalidArgument("table not open"); }

}  // namespace

std::string FieldReader::Text(table::FieldRef f) {
  std::string v;
  Keep(t_ ? t_->GetString(f, &v) : NoTable());
  return v;
}

char FieldReader::First(table::FieldRef f) { return StateCode(Text(f)); }

int64_t FieldReader::Number(table::FieldRef f) {
  int64_t v = 0;
  const Status s = t_ ? t_->GetNumber(f, &v) : NoTable();
  Keep(s);
  return s.ok() ? v : 0;
}

int64_t FieldReader::Whole(table::FieldRef f) {
  int64_t v = 0;
  const Status s = t_ ? t_->GetNumberScaled(f, 0, &v) : NoTable();
  Keep(s);
  return s.ok() ? v : 0;
}

Money FieldReader::Amount(table::FieldRef f) {
  int64_t v = 0;
  const Status s = t_ ? t_->GetNumberScaled(f, 2, &v) : NoTable();
  Keep(s);
  return s.ok() ? Money::FromCents(v) : Money();
}

Date FieldReader::DateOf(table::FieldRef f) {
  std::string v;
  const Status s = t_ ? t_->GetDate(f, &v) : NoTable();
  Keep(s);
  Date d;
  if (!s.ok() || v.empty()) return Date();
  if (!Date::FromDbf(v, &d)) {
    Keep(Status::Corruption(t_->path() + ": record " + std::to_string(t_->RecNo()) +
                            ": bad date \"" + v + "\""));
    return Date();
  }
  return d;
}

std::string FieldText(const table::Table* t, table::FieldRef f) {
  FieldReader r(t);
  std::string v = r.Text(f);
  return r.ok() ? v : std::string();
}

// ---- States --------------------------------------------------------------------------

Status SetState(table::WorkAreas& areas, uint32_t record, std::string_view name,
                std::string_view value, char only_from) {
  return SetState(
      areas, record, name, value, [&areas] { return table::RECLOCK(areas, 0); }, only_from);
}

Status SetState(table::WorkAreas& areas, uint32_t record, std::string_view name,
                std::string_view value, const RecordLock& lock, char only_from) {
  areas.Select(kAreaLista);
  table::Table* t = areas.Current();
  Status st;
  if (!t) return Status::NotFound("LISTA18 no esta abierto");
  if (!(st = t->GoTo(record)).ok()) return st;
  if (t->Eof()) return Status::NotFound("LISTA18: registro " + std::to_string(record));
  const std::string field(name);
  if (only_from != 0) {
    std::string now;
    if (!(st = t->GetString(field.c_str(), &now)).ok()) return st;
    if (now.empty() || now[0] != only_from) return Status::OK();
  }
  st = lock();
  if (st.IsLocked()) return Status::Locked("LISTA18: registro " + std::to_string(record));
  if (!st.ok()) return st;
  st = t->PutString(field.c_str(), value);
  if (st.ok()) st = t->Commit();
  // A failed write is taken back before the unlock (which writes what is
  // pending): the record stays as stored, as the failure says.
  if (!st.ok()) t->Revert();
  const Status released = t->Unlock();
  return st.ok() ? released : st;
}

Status MarkPrinted(table::WorkAreas& areas, std::string_view name,
                   const std::vector<PrintedMark>& marks, const RecordLock& lock) {
  Status result;
  for (const PrintedMark& m : marks) {
    const Status st = SetState(areas, m.record, name, m.mark, lock);
    if (result.ok() && !st.ok()) result = st;
  }
  areas.Select(kAreaLista);
  return result;
}

// ---- Reservations ---------------------------------------------------------------------

Status ClearStaleMark(table::Table& t, bool* cleared) {
  *cleared = false;
  const uint32_t head = t.RecNo();
  std::string c;
  Status st = t.GetString(store::field::kCaracter, &c);
  if (!st.ok()) return st;
  c.resize(2, ' ');
  for (int slot = 0; slot < 2; ++slot) {
    if (c[static_cast<size_t>(slot)] == ' ' || t.HoldsMark(head, slot)) continue;
    bool live = false;
    st = t.MarkHeldElsewhere(head, slot, &live);
    if (!st.ok()) return st;
    if (live) continue;
    c[static_cast<size_t>(slot)] = ' ';
    *cleared = true;
  }
  if (!*cleared) return Status::OK();
  st = t.PutString(store::field::kCaracter, c);
  if (st.ok()) st = t.Commit();
  return st;
}

Status TakeFamily(table::Table& t, bool* cleared) {
  *cleared = false;
  const uint32_t head = t.RecNo();
  Status st = t.LockRecord();
  if (!st.ok()) {
    IgnoreInCleanup(t.Unlock());
    return st;
  }
  std::string c;
  st = ClearStaleMark(t, cleared);
  if (st.ok()) st = t.GetString(store::field::kCaracter, &c);
  if (st.ok() && c != store::kFree) st = Status::Locked(t.path() + ": family reserved");
  if (st.ok()) st = t.PutString(store::field::kCaracter, store::kReservedMark);
  if (st.ok()) st = t.Commit();
  if (st.ok()) st = t.HoldMark(head, 0);
  if (!st.ok()) IgnoreInCleanup(t.Unlock());
  return st;
}

Status GiveBackFamily(table::WorkAreas& areas, uint32_t head, table::Pause& pause, int seconds) {
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  Status st;
  if (!t) return Status::InvalidArgument("LISTA18 is not open");
  st = t->GoTo(head);
  if (st.ok() && t->Eof()) st = Status::NotFound("LISTA18: the family's head record");
  if (st.ok()) st = table::RECLOCK(areas, pause, seconds);
  if (st.IsLocked()) st = Status::Locked("LISTA18: the family's head record");
  if (st.ok()) st = t->PutString(store::field::kCaracter, store::kFree);
  if (st.ok()) st = t->Commit();
  Status d = t->DropMark(head, 0);
  if (st.ok()) st = d;
  Status u = areas.UnlockAll();
  if (st.ok()) st = u;
  return st;
}

// ---- Printed marks -------------------------------------------------------------------

std::string IncomePrintedMark(char answer, std::string_view mmemhaci, char clase,
                              std::string_view not_printed) {
  if (answer != kPrinted) return std::string(not_printed);
  return std::string(1, kPrinted) + (mmemhaci == "+" ? clase : ' ');
}

}  // namespace declarix::store
