#include "forms/submission_format.h"

#include <cstdio>

namespace declarix::forms {

std::string SubmissionFileName(int family, int declarant) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "100%03d_%d.REN", family % 1000, declarant % 10);
  return buf;
}

std::string RegisterText(int family, int declarant) {
  return kRegisterPrefix + SubmissionFileName(family, declarant);
}

bool RegisterFileName(std::string_view texto, std::string* bare) {
  constexpr size_t kPrefix = sizeof kRegisterPrefix - 1;
  constexpr size_t kName = 12;
  if (texto.size() < kPrefix + kName) return false;
  std::string_view name = texto.substr(kPrefix, kName);
  // Pattern 100ddd_d.REN.
  const char* pattern = "100###_#.REN";
  for (size_t i = 0; i < kName; ++i) {
    const char p = pattern[i], c = name[i];
    if (p == '#' ? (c < '0' || c > '9') : c != p) return false;
  }
  bare->assign(name);
  return true;
}

std::string SubmissionDir(const std::string& root_dir) {
  std::string d = root_dir;
  if (d.empty()) d = ".";
  if (d.back() != '/') d += '/';
  return d + kSubmissionFolder;
}

int PageTag(int page, int region) {
  if (page == 1) return 1;
  if (page == 2) return 4;
  if (page >= 3 && page <= 19) return page + 2;
  if (page == 20) return 22;
  if (page == 21) {
    if (region > 16) return 29;
    if (region >= 12) return 28;
    if (region >= 9) return 27;
    if (region >= 6) return 26;
    if (region >= 4) return 25;
    return 24;
  }
  if (page >= 22 && page <= 24) return page + 10;
  return 35;  // page D
}

std::string OpenTag(int tag) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "<T100%02d000>", tag);
  return buf;
}

std::string CloseTag(int tag) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "</T100%02d000>", tag);
  return buf;
}

std::string EnvelopeStart() { return EnvelopeStart(kOpening, ""); }

std::string EnvelopeStart(std::string_view opening, std::string_view head) {
  std::string s(opening);
  s += kAuxStart;
  std::string reserved(head.substr(0, kAuxReservedBefore));
  reserved.resize(kAuxReservedBefore, ' ');
  s += reserved;
  s += kProgramVersion;
  s.append(kAuxReservedMiddle, ' ');
  s += kDeveloperNif;
  s.append(kAuxReservedAfter, ' ');
  s += kAuxEnd;
  return s;
}

}  // namespace declarix::forms
