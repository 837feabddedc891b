#include "store/family.h"

#include <string>

#include "platform/table/reclock.h"
#include "store/schema.h"

namespace declarix::store {

Status SetState(table::WorkAreas& areas, uint32_t record, std::string_view name,
                std::string_view value, char only_from) {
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
  st = table::RECLOCK(areas, 0);
  if (st.IsLocked()) return Status::Locked("LISTA18: registro " + std::to_string(record));
  if (!st.ok()) return st;
  st = t->PutString(field.c_str(), value);
  if (st.ok()) st = t->Commit();
  const Status released = t->Unlock();
  return st.ok() ? released : st;
}

}  // namespace declarix::store
