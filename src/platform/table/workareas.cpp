#include "platform/table/workareas.h"

#include <cctype>

namespace declarix::table {

namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string DefaultAlias(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return Upper(name);
}

}  // namespace

WorkAreas::~WorkAreas() { IgnoreInCleanup(CloseAll()); }

Status WorkAreas::Use(int area, const std::string& path, std::string alias, OpenMode mode) {
  if (area == 0) {
    for (int a = 1; a <= kMaxAreas && area == 0; ++a)
      if (!areas_[static_cast<size_t>(a)].table) area = a;
    if (area == 0) return Status::InvalidArgument("no free work area");
  }
  if (area < 1 || area > kMaxAreas)
    return Status::InvalidArgument("bad work area " + std::to_string(area));
  alias = Upper(alias.empty() ? DefaultAlias(path) : alias);
  int holder = AreaOf(alias);
  if (holder != 0 && holder != area)
    return Status::InvalidArgument("alias " + alias + " already in use");
  Status s = Close(area);
  current_ = area;
  if (!s.ok()) return s;
  std::unique_ptr<Table> t;
  s = Table::Open(path, mode, &t);
  if (!s.ok()) return s;
  t->SetDeletedVisible(deleted_visible_);
  Area& a = areas_[static_cast<size_t>(area)];
  a.table = std::move(t);
  a.alias = alias;
  return Status::OK();
}

void WorkAreas::Select(int area) { current_ = area < 1 || area > kMaxAreas ? 0 : area; }

Status WorkAreas::Select(std::string_view alias) {
  int area = AreaOf(alias);
  if (area == 0) return Status::InvalidArgument("unknown alias " + std::string(alias));
  current_ = area;
  return Status::OK();
}

Table* WorkAreas::At(int area) {
  if (area < 1 || area > kMaxAreas) return nullptr;
  return areas_[static_cast<size_t>(area)].table.get();
}

Table* WorkAreas::ByAlias(std::string_view alias) { return At(AreaOf(alias)); }

std::string WorkAreas::Alias(int area) const {
  if (area < 1 || area > kMaxAreas) return "";
  return areas_[static_cast<size_t>(area)].alias;
}

int WorkAreas::AreaOf(std::string_view alias) const {
  std::string u = Upper(alias);
  if (u.empty()) return 0;
  for (int a = 1; a <= kMaxAreas; ++a) {
    const Area& ar = areas_[static_cast<size_t>(a)];
    if (ar.table && ar.alias == u) return a;
  }
  return 0;
}

Status WorkAreas::Close(int area) {
  if (area < 1 || area > kMaxAreas)
    return Status::InvalidArgument("bad work area " + std::to_string(area));
  Area& a = areas_[static_cast<size_t>(area)];
  Status s;
  if (a.table) s = a.table->Close();
  a.table.reset();
  a.alias.clear();
  return s;
}

Status WorkAreas::CloseAll() {
  Status first;
  for (int a = 1; a <= kMaxAreas; ++a) {
    Status s = Close(a);
    if (first.ok() && !s.ok()) first = s;
  }
  current_ = 1;
  return first;
}

Status WorkAreas::UnlockAll() {
  Status first;
  for (int a = 1; a <= kMaxAreas; ++a) {
    Table* t = At(a);
    if (!t) continue;
    Status s = t->Unlock();
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

Status WorkAreas::FlushAll(bool sync) {
  Status first;
  for (int a = 1; a <= kMaxAreas; ++a) {
    Table* t = At(a);
    if (!t) continue;
    Status s = t->Flush(sync);
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

void WorkAreas::SetDeletedVisible(bool visible) {
  deleted_visible_ = visible;
  for (int a = 1; a <= kMaxAreas; ++a)
    if (Table* t = At(a)) t->SetDeletedVisible(visible);
}

}  // namespace declarix::table
