// A fixed set of families that covers every income section, written
// straight into LISTA18 and RENTA18 of a test's data directory: a couple
// filing jointly, the same couple filing separately (common items halved,
// codes and counts kept whole), and a single declarant with a child, each
// with enough items in a section to overflow its sheets. The values are a
// formula of the section, the item and the value number, so the set is the
// same on every run and every machine.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/money.h"

namespace declarix::testing::golden {

struct Person {
  int family, decl;
  std::vector<std::pair<const char*, std::string>> text;     // character and date fields
  std::vector<std::pair<const char*, int64_t>> numbers;      // numeric fields (units)
};

struct ItemRow {
  int family, decl;
  std::string apartado;
  std::vector<std::pair<int, Money>> values;
  std::string texto;
};

// The sections every family gets items of, with how many items its first
// declarant has (several overflow the sheets of the viewer and the forms).
struct SectionSpec {
  const char* apartado;
  int items;
};
inline constexpr SectionSpec kSections[] = {
    {"A ", 6}, {"B ", 7}, {"C1", 3}, {"C2", 2}, {"D1", 3}, {"D2", 2}, {"D4", 3}, {"D5", 3},
    {"D6", 3}, {"DA", 1}, {"DC", 3}, {"E2", 3}, {"E3", 2}, {"E4", 1}, {"E5", 2}, {"F1", 4},
    {"F2", 2}, {"F3", 9}, {"F4", 5}, {"F5", 2}, {"J1", 2}, {"J2", 1}, {"J3", 1}, {"J4", 7},
    {"M4", 1}, {"M5", 1}, {"OD", 7},
};

// Character 31 (and 32) of the text by section and item: the kinds the
// filters tell apart.
inline std::string Kinds(const std::string& ap, int i) {
  if (ap == "F3") return std::string(1, "0089D1203"[i % 9]) + " ";
  if (ap == "J4") return std::string(1, "4523745"[i % 7]) + " ";
  if (ap == "DC") return i % 3 == 0 ? "X " : i % 3 == 1 ? " Y" : "XY";
  return "  ";
}

// A value of item `i` of a section: amounts of a few hundred euros with
// cents; the values that are codes, counts or percentages get small whole
// numbers.
inline Money ValueOf(const std::string& ap, int decl, int i, int n) {
  const bool code = (ap == "B " && (n == 3 || n == 5 || n == 6 || n == 7 || n == 20 || n == 21)) ||
                    (ap == "D4" && (n == 8 || n == 9 || n == 10 || n == 18)) ||
                    (ap == "D6" && n == 1) || (ap == "E2" && n >= 10 && n <= 13) ||
                    (ap == "E3" && n == 10) || (ap == "F4" && n == 9) ||
                    (ap == "F3" && n >= 17 && n <= 20) || (ap == "J4" && n >= 5 && n <= 18) ||
                    (ap == "OD" && n == 24);
  if (ap == "B " && n == 5) return Money::Units((i % 7) + 1);  // use of the property, 1 to 7
  if (ap == "B " && n == 6) return Money::Units(i % 2);
  if (ap == "F3" && n == 19) return Money::Units(i % 3);
  if (code) return Money::Units((n + i + decl) % 5);
  // Some values left 0 so that the value filters take some items and not others.
  if ((n * 7 + i * 3 + decl) % 5 == 0) return Money();
  const int64_t cents = ((n * 131 + i * 57 + decl * 13) % 700 + 1) * 100 + (n * 7 + i) % 100;
  return Money::FromCents(cents);
}

inline std::string TextOf(const std::string& ap, int decl, int i) {
  char head[40];
  std::snprintf(head, sizeof head, "%s ELEMENTO %d DE %d", ap.c_str(), i + 1, decl);
  std::string t = head;
  if (ap == "B ") t = "P 1234567AB1234C000" + std::to_string(i) + "XYPISO " + std::to_string(i);
  t.resize(30, ' ');
  t += Kinds(ap, i);
  t += "TEXTO LIBRE " + std::to_string(i);
  t.resize(70, ' ');
  return t;
}

// The items of one declarant of a family.
inline void AddItems(int family, int decl, int per_section_shift, std::vector<ItemRow>* out) {
  for (const SectionSpec& sec : kSections) {
    const int count = decl == 1 ? sec.items : 1 + (sec.items + per_section_shift) % 2;
    for (int i = 0; i < count; ++i) {
      ItemRow r{family, decl, sec.apartado, {}, TextOf(sec.apartado, decl, i)};
      for (int n = 1; n <= 35; ++n) {
        const Money m = ValueOf(sec.apartado, decl, i, n);
        if (!m.is_zero()) r.values.push_back({n, m});
      }
      out->push_back(std::move(r));
    }
  }
}

// Families 31 (joint couple), 32 (the couple filing separately) and 33 (a
// single declarant with a child).
inline void Families(std::vector<Person>* people, std::vector<ItemRow>* items) {
  for (int family : {31, 32}) {
    const char* ele = family == 31 ? "C" : "S";
    people->push_back({family, 0,
                       {{"ELEDECLAR", ele}, {"TIPDECLAR", "O"}, {"CONYUCLA", "+"},
                        {"DECLANOM", "GARCIA LOPEZ JUAN"}, {"DECLADNI", " 12345678Z"},
                        {"CONYUNOM", "PEREZ RUIZ MARIA"}, {"CONYUDNI", " 50000000R"},
                        {"REGIMMAT", "G"}, {"PERIODO", "20181231"}, {"DECLANAC", "19700510"},
                        {"CONYUNAC", "19720301"}, {"HIJO1CLA", "-"},
                        {"HIJO1NOM", "GARCIA PEREZ ANA"}, {"HIJO1REL", "0"}, {"HIJO1CON", "0"},
                        {"HIJO1NAC", "20100601"}},
                       {{"COMUNIDAD", 1}, {"DIAS", 365}}});
    people->push_back({family, 1,
                       {{"DECLANOM", "GARCIA LOPEZ JUAN"}, {"DECLADNI", " 12345678Z"},
                        {"TIPDECLAR", "O"}, {"DECLANAC", "19700510"}, {"ELEDECLAR", ele}},
                       {{"COMUNIDAD", 1}}});
    people->push_back({family, 2,
                       {{"DECLANOM", "PEREZ RUIZ MARIA"}, {"DECLADNI", " 50000000R"},
                        {"TIPDECLAR", "O"}, {"DECLANAC", "19720301"}, {"ELEDECLAR", ele}},
                       {{"COMUNIDAD", 1}}});
    AddItems(family, 1, 0, items);
    AddItems(family, 2, 1, items);
    AddItems(family, 0, 0, items);
  }
  people->push_back({33, 0,
                     {{"ELEDECLAR", "I"}, {"TIPDECLAR", "O"}, {"DECLANOM", "MARTIN SANZ LUIS"},
                      {"DECLADNI", " 11111111H"}, {"PERIODO", "20181231"},
                      {"DECLANAC", "19600101"}, {"HIJO1CLA", "-"},
                      {"HIJO1NOM", "MARTIN GIL EVA"}, {"HIJO1REL", "0"}, {"HIJO1CON", "0"},
                      {"HIJO1NAC", "20050601"}},
                     {{"COMUNIDAD", 9}, {"DIAS", 365}}});
  people->push_back({33, 1,
                     {{"DECLANOM", "MARTIN SANZ LUIS"}, {"DECLADNI", " 11111111H"},
                      {"TIPDECLAR", "O"}, {"DECLANAC", "19600101"}, {"ELEDECLAR", "I"}},
                     {{"COMUNIDAD", 9}}});
  AddItems(33, 1, 0, items);
}

// The returns of the set: family and declarant (0 the joint return).
inline std::vector<std::pair<int, int>> Returns() { return {{31, 0}, {32, 1}, {32, 2}, {33, 1}}; }

}  // namespace declarix::testing::golden
