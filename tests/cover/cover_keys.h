// Key scripts of the cover sheet, as an operator types them with confirm
// mode off (a full field is left by itself; a one-character field always
// is).
#pragma once

#include <string>

#include "platform/console/keys.h"
#include "shell/shell_fixture.h"

namespace declarix::testing {

class CoverKeys {
 public:
  explicit CoverKeys(Workstation& w) : w_(w) {}

  CoverKeys& T(const std::string& utf8) {
    w_.Type(utf8);
    return *this;
  }
  CoverKeys& E(int n = 1) {
    for (int i = 0; i < n; ++i) w_.con().Press(console::key::kEnter);
    return *this;
  }
  CoverKeys& K(console::Key k) {
    w_.con().Press(k);
    return *this;
  }
  // Types a text field's value: shorter than the field it needs Enter.
  CoverKeys& Text(const std::string& utf8, size_t width) {
    T(utf8);
    return utf8.size() < width ? E() : *this;
  }

  // ---- Page 1 ----
  // The period end "ddmmyy" fills the date field; none keeps it.
  CoverKeys& Period(const std::string& ddmmyy = "") { return ddmmyy.empty() ? E() : T(ddmmyy); }
  // The first declarant's line: files flag kept, NIF, name, no disability,
  // no Ceuta, region (two digits), regime.
  CoverKeys& Declarant(const std::string& nif, const std::string& name,
                       const std::string& region = "12", const std::string& regime = " ") {
    E();
    Text(nif, 10);
    Text(name, 35);
    E(2);
    Text(region, 2);
    return T(regime);
  }
  // The complementary data of the declarant or spouse: sex, birth
  // "ddmmyyyy", country, non-resident and change flags left blank.
  CoverKeys& Adult(const std::string& sex, const std::string& birth) {
    return T(sex).T(birth).E(3);
  }
  CoverKeys& SkipAddress() { return T("."); }
  CoverKeys& NoSpouse() { return E(); }
  // A spouse: flag "+", NIF, name, no disability, no Ceuta, the region
  // offered (the family's).
  CoverKeys& Spouse(const std::string& nif, const std::string& name) {
    T("+");
    Text(nif, 10);
    Text(name, 35);
    return E(3);
  }
  CoverKeys& Accept() { return E(); }
  CoverKeys& Revise() { return T("+"); }
  CoverKeys& Discard() { return T("-"); }

  // ---- Page 2 ----
  // A child line: flag, no NIF, name, relation, no disability,
  // cohabitation, no Ceuta.
  CoverKeys& Child(const std::string& flag, const std::string& name, const std::string& rel,
                   const std::string& cohab) {
    T(flag);
    E();
    Text(name, 35);
    T(rel);
    E();
    T(cohab);
    return E();
  }
  // A child's complementary data: sex, birth, no adoption, no death,
  // country and flags blank.
  CoverKeys& Minor(const std::string& sex, const std::string& birth) {
    return T(sex).T(birth).E(5);
  }
  CoverKeys& Skip() { return T("."); }

 private:
  Workstation& w_;
};

}  // namespace declarix::testing
