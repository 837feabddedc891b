// Returns for the form-page tests: built in memory (a vector, records and
// items set by hand), or finished families written straight into the tables
// of a data directory as finishing leaves them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/money.h"
#include "calc/family_fixture.h"
#include "forms/family_records.h"
#include "forms/ficheren.h"
#include "forms/pages.h"
#include "platform/table/field_codec.h"

namespace declarix::forms::fixture {

// A return kept in memory: the session's vector, the family's items and
// records, and the FormReturn that reads them.
struct MemoryReturn {
  Session s;
  calc::FamilyData family;
  FamilyRecords records;

  MemoryReturn() {
    records.family = family.family = 7;
    records.head.Set("RENTANUM", "  7");
  }
  ListaRecord& Record(int decl) {
    if (decl == 0) return records.head;
    if (!records.declarants[static_cast<size_t>(decl)]) {
      records.declarants[static_cast<size_t>(decl)] = ListaRecord();
      records.declarants[static_cast<size_t>(decl)]->Set("DECLANUM", std::to_string(decl));
    }
    return *records.declarants[static_cast<size_t>(decl)];
  }
  static std::string Amount(Money m) {
    std::string out;
    EXPECT_TRUE(table::FormatNumber(m.cents(), 14, 2, &out).ok());
    return out;
  }
  void Item(int decl, const char* apartado, std::vector<std::pair<int, Money>> values,
            std::string texto = "", const char* clave = "  ") {
    calc::Item it;
    it.declarant = decl;
    it.apartado = apartado;
    it.clave = clave;
    texto.resize(70, ' ');
    it.texto = texto;
    for (auto [n, m] : values) it.v[static_cast<size_t>(n - 1)] = m;
    family.items.push_back(it);
  }
  FormReturn Return(int decl) {
    FormReturn r{s, family, records};
    r.declarant = decl;
    r.menudecla = records.declarants[2] ? "012" : "1";
    r.menuvis = decl == 0 ? r.menudecla : std::string(1, static_cast<char>('0' + decl));
    r.suspende = (decl == 1 || decl == 2) && records.head.C("SUSPENDE") == '+';
    return r;
  }
  std::string Page(PageRoutine routine, int decl, int sheet = 1, int* sheets = nullptr) {
    SubmissionLine line;
    PageState p{line};
    p.MPAGACTU = sheet;
    FormReturn r = Return(decl);
    routine(r, p);
    if (sheets) *sheets = p.MPAGCOMP;
    return line.text();
  }
};

// The page catalogue with an empty record standing in for every page whose
// routine is not built yet: runs around the file writer (batch, direct
// preparation, register) are tested on computed returns, which always flag
// such pages. Use it with ScopedPageCatalogue.
inline void EmptyPage(const FormReturn&, PageState&) {}
inline PageRoutine WithStandIns(int page) {
  PageRoutine r = PageRoutineOf(page);
  return r ? r : EmptyPage;
}

}  // namespace declarix::forms::fixture
