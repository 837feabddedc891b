#include "office/routines.h"

#include "cover/cover.h"
#include "forms/batch.h"
#include "forms/entimppa.h"
#include "income/entraren.h"
#include "office/direct.h"
#include "office/finish.h"
#include "office/lists.h"
#include "office/maintenance.h"
#include "office/reddespa.h"
#include "office/stats.h"
#include "shell/select.h"
#include "wealth/entrapat.h"
#include "view/entravis.h"
#include "view/vispa.h"

namespace declarix::office {

shell::EntryRoutines Routines() {
  shell::EntryRoutines r;
  r.F_RENTA = shell::F_RENTA;
  r.ENTRACAR = cover::ENTRACAR;
  r.ENTRAREN = income::ENTRAREN;
  r.ENTRAPAT = wealth::ENTRAPAT;
  r.ENTRAACA = ENTRAACA;
  r.ENTRAMAN = ENTRAMAN;
  r.ENTRAIMP = forms::ENTRAIMP;
  r.IMPRDIRE = IMPRDIRE;
  r.ENTESTAD = ENTESTAD;
  r.ENTRADES = ENTRADES;
  r.ENTRAVIS = view::ENTRAVIS;
  r.ENTRALIS = ENTRALIS;
  r.ENTVISPA = view::ENTVISPA;
  r.ENTIMPPA = forms::ENTIMPPA;
  return r;
}

}  // namespace declarix::office
