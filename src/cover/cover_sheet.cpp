#include "cover/cover_sheet.h"

#include "store/family.h"
#include "store/schema.h"

namespace declarix::cover {

using table::FieldRef;
using table::Table;

namespace {

namespace lista = store::lista;

// Reads (through the store's reader) and writes the fields of the current
// record, keeping the first failure.
class Rec {
 public:
  explicit Rec(Table& t) : t_(t), read_(t) {}

  std::string S(FieldRef f) { return read_.Text(f); }
  Date D(FieldRef f) { return read_.DateOf(f); }
  int64_t N(FieldRef f) { return read_.Number(f); }
  void PutS(FieldRef f, std::string_view v) { Keep(t_.PutString(f, v)); }
  void PutD(FieldRef f, Date d) { Keep(t_.PutDate(f, d.empty() ? "" : d.ToDbf())); }
  void PutN(FieldRef f, int64_t v) { Keep(t_.PutNumber(f, v)); }

  Status status() const { return read_.ok() ? st_ : read_.status(); }

 private:
  void Keep(const Status& s) {
    if (st_.ok() && !s.ok()) st_ = s;
  }
  Table& t_;
  store::FieldReader read_;
  Status st_;
};

bool OneOf(const std::string& v, std::string_view allowed) {
  return v.size() == 1 && allowed.find(v[0]) != std::string_view::npos;
}
std::string Only(const std::string& v, std::string_view allowed) {
  return OneOf(v, allowed) ? v : " ";
}

// The person block of 8 fields whose first field is `at` (own, partner,
// or a child's first 8).
void ReadPersonBlock(Rec& r, int at, Person* p) {
  p->sex = r.S(at + lista::Person::kSex);
  p->birth = r.D(at + lista::Person::kNac);
  p->carried = r.S(at + lista::Person::kRes);
  p->moved = r.S(at + lista::Person::kCam);
  for (int i = 0; i < 3; ++i) p->flag[i] = r.S(at + lista::Person::kFl1 + i);
  std::string bor = r.S(at + lista::Person::kBor);
  p->bor = bor == "0" ? " " : bor == "1" ? "+" : bor;
}

void WritePersonBlock(Rec& r, int at, const Person& p) {
  r.PutS(at + lista::Person::kSex, p.sex);
  r.PutD(at + lista::Person::kNac, p.birth);
  r.PutS(at + lista::Person::kRes, p.carried);
  r.PutS(at + lista::Person::kCam, p.moved);
  for (int i = 0; i < 3; ++i) r.PutS(at + lista::Person::kFl1 + i, p.flag[i]);
  r.PutS(at + lista::Person::kBor, p.bor);
}

// The text fields of a child's and of a dependant's line on page 2, by
// their place in the line's block.
template <class Line>
struct LineText {
  int k;
  std::string Line::*member;
};
constexpr LineText<ChildLine> kChildLineTexts[] = {
    {lista::ChildLine::kCla, &ChildLine::cla},  {lista::ChildLine::kDni, &ChildLine::nif},
    {lista::ChildLine::kNom, &ChildLine::name}, {lista::ChildLine::kPar, &ChildLine::par},
    {lista::ChildLine::kRel, &ChildLine::rel},  {lista::ChildLine::kDis, &ChildLine::dis},
    {lista::ChildLine::kCon, &ChildLine::con},  {lista::ChildLine::kCeu, &ChildLine::ceu}};
constexpr LineText<DependantLine> kDependantLineTexts[] = {
    {lista::DependantLine::kDni, &DependantLine::nif},
    {lista::DependantLine::kNom, &DependantLine::name},
    {lista::DependantLine::kPar, &DependantLine::par},
    {lista::DependantLine::kRel, &DependantLine::rel},
    {lista::DependantLine::kDis, &DependantLine::dis},
    {lista::DependantLine::kCon, &DependantLine::con}};

constexpr int kOwn = lista::OwnPersonField(0);
constexpr int kPartner = lista::PartnerPersonField(0);
constexpr int ChildPersonAt(int n) { return lista::ChildPersonField(n, 0); }

}  // namespace

void NewCover(CoverSheet* cs, Date period_end) {
  *cs = CoverSheet();
  cs->new_family = true;
  cs->edit = true;
  cs->period_end = period_end;
  cs->declacla = "+";
  cs->ele_to_store = "0";
}

Status LoadPage1(Table& t, uint32_t head, int family, CoverSheet* cs) {
  Status s = t.GoTo(head);
  if (!s.ok()) return s;
  Rec r(t);
  cs->period_end = r.D("PERIODO");
  cs->deleg = r.S("DELEG");
  cs->admin = r.S("ADMIN");
  cs->codigadm = r.S("CODIGADM");
  cs->region = static_cast<int>(r.N("COMUNIDAD"));
  cs->regimmat = Only(r.S("REGIMMAT"), " GS34");
  const std::string via = r.S("NOMBRVIA");
  cs->street = via.substr(0, 29);
  cs->moved = via.size() >= 30 ? Only(via.substr(29, 1), " +") : " ";
  cs->codigvia = r.S("CODIGVIA");
  cs->numervia = r.S("NUMERVIA");
  cs->escalvia = r.S("ESCALVIA");
  cs->pisovia = r.S("PISOVIA");
  cs->puertvia = r.S("PUERTVIA");
  cs->telefono = r.S("TELEFONO");
  cs->codigpos = r.S("CODIGPOS");
  cs->munic = r.S("MUNIC");
  cs->provi = r.S("PROVI");
  cs->declacla = r.S("DECLACLA");
  cs->decladni = r.S("DECLADNI");
  cs->declanom = r.S("DECLANOM");
  cs->declaano = r.N("DECLAANO");
  cs->decladis = Only(r.S("DECLADIS"), " 1234");
  cs->declaceu = r.S("DECLACEU");
  cs->declaext = Only(r.S("DECLAEXT"), "+1-23");
  cs->declaasi = r.S("DECLAASI");
  if (cs->declaasi == "+") cs->declaasi = "1";
  cs->conyucla = r.S("CONYUCLA");
  cs->conyudni = r.S("CONYUDNI");
  cs->conyunom = r.S("CONYUNOM");
  cs->conyuano = r.N("CONYUANO");
  cs->conyudis = Only(r.S("CONYUDIS"), " 1234");
  cs->conyuceu = r.S("CONYUCEU");

  ReadPersonBlock(r, kOwn, &cs->person[1]);
  ReadPersonBlock(r, kPartner, &cs->person[2]);
  cs->person[1].country = r.S(lista::kOwnCountryAt);
  cs->person[2].country = r.S(lista::kPartnerCountryAt);
  for (int n = 1; n <= kChildren; ++n) {
    Person& p = cs->person[kFirstChild + n - 1];
    ReadPersonBlock(r, ChildPersonAt(n), &p);
    p.adopted = r.D(lista::ChildPersonField(n, lista::ChildPerson::kAdo));
    p.died = r.D(lista::ChildPersonField(n, lista::ChildPerson::kFal));
    p.country = r.S(lista::ChildCountryField(n));
  }
  for (int n = 1; n <= kDependants; ++n) {
    Person& p = cs->person[kFirstDependant + n - 1];
    p.birth = r.D(lista::DependantPersonField(n, lista::DependantPerson::kNac));
    p.adopted = r.D(lista::DependantPersonField(n, lista::DependantPerson::kAdo));
    p.died = r.D(lista::DependantPersonField(n, lista::DependantPerson::kFal));
    p.level = r.S(lista::DependantPersonField(n, lista::DependantPerson::kNiv));
  }
  const std::string ele = r.S(store::field::kEledeclar);
  const std::string pat = r.S(store::field::kPatimpres);
  if (!r.status().ok()) return r.status();
  cs->ele_to_store = ele.substr(0, 1);
  cs->pat_to_store = pat.substr(0, 1);

  cs->spouse_region = 0;
  if (cs->conyucla == "+") {
    cs->spouse_region = cs->region;
    if (uint32_t rec = FindDeclarant(t, head, family, 2)) {
      int64_t region = 0;
      if (t.GoTo(rec).ok() && t.GetNumber("COMUNIDAD", &region).ok() && region != 0)
        cs->spouse_region = static_cast<int>(region);
    }
  }
  return t.GoTo(head);
}

Status LoadPage2(Table& t, CoverSheet* cs) {
  Rec r(t);
  for (int n = 1; n <= kChildren; ++n) {
    ChildLine& c = cs->child[n - 1];
    for (const auto& [k, member] : kChildLineTexts) c.*member = r.S(lista::ChildLineField(n, k));
    c.dis = Only(c.dis, " 1234");
    c.ceu = Only(c.ceu, " 12");
  }
  for (int n = 1; n <= kDependants; ++n) {
    DependantLine& d = cs->dep[n - 1];
    for (const auto& [k, member] : kDependantLineTexts)
      d.*member = r.S(lista::DependantLineField(n, k));
    d.dis = Only(d.dis, " 1234");
    const int64_t others = r.N(lista::DependantLineField(n, lista::DependantLine::kNum));
    d.others = others >= 0 && others <= 9 ? static_cast<int>(others) : 0;
  }
  cs->represdni = r.S("REPRESDNI");
  cs->represnom = r.S("REPRESNOM");
  cs->custodnif = r.S("CUSTODNIF");
  cs->custodnom = r.S("CUSTODNOM");
  return r.status();
}

Status PutHeadPage1(Table& t, CoverSheet* cs) {
  if (cs->conyucla == " ") {
    cs->conyudni = std::string(10, ' ');
    cs->conyunom = std::string(35, ' ');
    cs->conyuano = 0;
    cs->conyudis = " ";
    cs->conyuceu = " ";
    cs->spouse_region = 0;
    cs->person[2] = Person();
  }
  Rec r(t);
  r.PutS("DELEG", cs->deleg);
  r.PutS("ADMIN", cs->admin);
  r.PutS("CODIGADM", cs->codigadm);
  r.PutN("COMUNIDAD", cs->region);
  r.PutN("DIAS", cs->period_end - Date::FromYmd(2018, 1, 1) + 1);
  r.PutD("PERIODO", cs->period_end);
  r.PutS("REGIMMAT", cs->regimmat);
  r.PutS("CODIGVIA", cs->codigvia);
  std::string via = cs->street;
  via.resize(29, ' ');
  r.PutS("NOMBRVIA", via + cs->moved);
  r.PutS("NUMERVIA", cs->numervia);
  r.PutS("ESCALVIA", cs->escalvia);
  r.PutS("PISOVIA", cs->pisovia);
  r.PutS("PUERTVIA", cs->puertvia);
  r.PutS("TELEFONO", cs->telefono);
  r.PutS("CODIGPOS", cs->codigpos);
  r.PutS("MUNIC", cs->munic);
  r.PutS("PROVI", cs->provi);
  r.PutS("DECLACLA", cs->declacla);
  r.PutS("DECLADNI", cs->decladni);
  r.PutS("DECLANOM", cs->declanom);
  r.PutN("DECLAANO", cs->declaano);
  r.PutS("DECLADIS", cs->decladis);
  r.PutS("DECLAEXT", cs->declaext);
  r.PutS("DECLAASI", cs->declaasi);
  r.PutS("DECLACEU", cs->declaceu);
  WritePersonBlock(r, kOwn, cs->person[1]);
  WritePersonBlock(r, kPartner, cs->person[2]);
  r.PutS(lista::kOwnCountryAt, cs->person[1].country);
  r.PutS(lista::kPartnerCountryAt, cs->person[2].country);
  r.PutS("CONYUCLA", cs->conyucla);
  r.PutS("CONYUDNI", cs->conyudni);
  r.PutS("CONYUNOM", cs->conyunom);
  r.PutN("CONYUANO", cs->conyuano);
  r.PutS("CONYUDIS", cs->conyudis);
  r.PutS("CONYUCEU", cs->conyuceu);
  return r.status();
}

Status PutHeadPage2(Table& t, const CoverSheet& cs) {
  Rec r(t);
  for (int n = 1; n <= kChildren; ++n) {
    const ChildLine& c = cs.child[n - 1];
    for (const auto& [k, member] : kChildLineTexts) r.PutS(lista::ChildLineField(n, k), c.*member);
    const Person& p = cs.person[kFirstChild + n - 1];
    WritePersonBlock(r, ChildPersonAt(n), p);
    r.PutD(lista::ChildPersonField(n, lista::ChildPerson::kAdo), p.adopted);
    r.PutD(lista::ChildPersonField(n, lista::ChildPerson::kFal), p.died);
    r.PutS(lista::ChildCountryField(n), p.country);
  }
  for (int n = 1; n <= kDependants; ++n) {
    const DependantLine& d = cs.dep[n - 1];
    for (const auto& [k, member] : kDependantLineTexts)
      r.PutS(lista::DependantLineField(n, k), d.*member);
    r.PutN(lista::DependantLineField(n, lista::DependantLine::kNum), d.others);
    const Person& p = cs.person[kFirstDependant + n - 1];
    auto person = [n](int k) { return lista::DependantPersonField(n, k); };
    r.PutD(person(lista::DependantPerson::kNac), p.birth);
    r.PutD(person(lista::DependantPerson::kAdo), p.adopted);
    r.PutD(person(lista::DependantPerson::kFal), p.died);
    r.PutS(person(lista::DependantPerson::kNiv), p.level);
  }
  r.PutS("REPRESDNI", cs.represdni);
  r.PutS("REPRESNOM", cs.represnom);
  r.PutS("CUSTODNIF", cs.custodnif);
  r.PutS("CUSTODNOM", cs.custodnom);
  return r.status();
}

Status PutDeclarant1(Table& t, const CoverSheet& cs) {
  Rec r(t);
  r.PutS("DECLADNI", cs.decladni);
  r.PutS("DECLANOM", cs.declanom);
  r.PutN("DECLAANO", cs.declaano);
  r.PutS("DECLADIS", cs.decladis);
  r.PutN("COMUNIDAD", cs.region);
  r.PutS("DECLACEU", cs.declaceu);
  r.PutS("CONYUCLA", cs.conyucla);
  r.PutS("CONYUDNI", cs.conyudni);
  r.PutS("CONYUNOM", cs.conyunom);
  r.PutN("CONYUANO", cs.conyuano);
  r.PutS("CONYUDIS", cs.conyudis);
  r.PutS("CONYUCEU", cs.conyuceu);
  WritePersonBlock(r, kOwn, cs.person[1]);
  WritePersonBlock(r, kPartner, cs.person[2]);
  r.PutS(lista::kOwnCountryAt, cs.person[1].country);
  r.PutS(lista::kPartnerCountryAt, cs.person[2].country);
  return r.status();
}

Status PutSpouse(Table& t, const CoverSheet& cs) {
  Rec r(t);
  r.PutS("DECLADNI", cs.conyudni);
  r.PutS("DECLANOM", cs.conyunom);
  r.PutN("DECLAANO", cs.conyuano);
  r.PutS("DECLADIS", cs.conyudis);
  r.PutS("DECLACEU", cs.conyuceu);
  r.PutS("CONYUCLA", cs.declacla);
  r.PutS("CONYUDNI", cs.decladni);
  r.PutS("CONYUNOM", cs.declanom);
  r.PutN("CONYUANO", cs.declaano);
  r.PutS("CONYUDIS", cs.decladis);
  r.PutS("CONYUCEU", cs.declaceu);
  r.PutN("COMUNIDAD", cs.spouse_region);
  WritePersonBlock(r, kOwn, cs.person[2]);
  WritePersonBlock(r, kPartner, cs.person[1]);
  r.PutS(lista::kOwnCountryAt, cs.person[2].country);
  r.PutS(lista::kPartnerCountryAt, cs.person[1].country);
  return r.status();
}

Status PutChild(Table& t, const CoverSheet& cs, int n) {
  const ChildLine& c = cs.child[n - 1];
  const Person& p = cs.person[kFirstChild + n - 1];
  Rec r(t);
  r.PutS("DECLADNI", c.nif);
  r.PutS("DECLANOM", c.name);
  r.PutS("DECLADIS", c.dis);
  r.PutS("DECLACEU", c.ceu);
  WritePersonBlock(r, kOwn, p);
  r.PutS(lista::kOwnCountryAt, p.country);
  return r.status();
}

void ClearChild(CoverSheet* cs, int n) {
  cs->child[n - 1] = ChildLine();
  cs->person[kFirstChild + n - 1] = Person();
}

void ClearDependant(CoverSheet* cs, int n) {
  cs->dep[n - 1] = DependantLine();
  cs->person[kFirstDependant + n - 1] = Person();
}

uint32_t FindDeclarant(Table& t, uint32_t head, int family, int decl) {
  if (!t.GoTo(head).ok() || t.Eof()) return 0;
  for (Status s = t.Skip(1); s.ok() && !t.Eof(); s = t.Skip(1)) {
    int64_t num = 0, d = 0;
    if (!t.GetNumber("RENTANUM", &num).ok() || num != family) return 0;
    if (t.GetNumber("DECLANUM", &d).ok() && d == decl) return t.RecNo();
  }
  return 0;
}

}  // namespace declarix::cover
