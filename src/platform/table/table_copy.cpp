// Bulk copies: append from another table or from fixed-width (SDF) text,
// copy to SDF text.
//
// Conversions of a value into a field of another type or shape:
//   C -> C  cut or blank-padded          N -> N  rescaled (half away from zero)
//   N -> C  the number left-aligned      C -> N  the text read as a number
//   D -> D, D -> C, C -> D (valid dates)  L -> L, C -> L (T/Y/F/N), L -> C
// A value that does not fit or does not convert leaves the field blank and
// is counted in AppendStats::blank_fields; '*' is never stored.
#include <string>

#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "platform/table/field_codec.h"

namespace declarix::table {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Field text for `to` from `text` held in a field shaped `from`. Returns
// false when the value cannot be stored (then *out is blank).
bool Convert(const FieldDef& from, std::string_view text, const FieldDef& to, std::string* out) {
  const size_t w = static_cast<size_t>(to.width);
  *out = std::string(w, ' ');
  std::string_view t = Trim(text);
  if (t.empty()) return true;
  switch (to.type) {
    case 'C': {
      std::string v = from.type == 'N' ? std::string(t) : std::string(text);
      if (from.type == 'C') {
        while (v.size() > w && v.back() == ' ') v.pop_back();
        if (v.size() > w) v.resize(w);  // character text is cut, as assigned
      }
      if (v.size() > w) return false;
      out->replace(0, v.size(), v);
      return true;
    }
    case 'N': {
      if (from.type != 'N' && from.type != 'C') return false;
      int64_t units = 0;
      if (!ParseNumber(t, to.decimals, &units).ok()) return false;
      std::string formatted;
      if (!FormatNumber(units, to.width, to.decimals, &formatted).ok()) return false;
      *out = formatted;
      return true;
    }
    case 'D':
      if ((from.type != 'D' && from.type != 'C') || !IsDateText(t)) return false;
      *out = std::string(t);
      return true;
    case 'L': {
      if (from.type != 'L' && from.type != 'C') return false;
      char c = t[0];
      if (c == 'T' || c == 't' || c == 'Y' || c == 'y') *out = "T";
      else if (c == 'F' || c == 'f' || c == 'N' || c == 'n') *out = "F";
      else return false;
      return true;
    }
  }
  return false;
}

}  // namespace

Status Table::AppendFrom(Table& src, AppendStats* stats, const Predicate& keep) {
  if (&src == this) return Status::InvalidArgument(path() + ": append from itself");
  Status s = Commit();
  if (!s.ok()) return s;
  s = src.Commit();
  if (!s.ok()) return s;
  // Target field i takes source field map[i] (-1: none).
  std::vector<int> map;
  for (const FieldDef& f : layout_.fields) map.push_back(src.FieldPos(f.name) - 1);
  AppendStats local;
  uint32_t n = src.RecCount();
  for (uint32_t r = 1; r <= n; ++r) {
    s = src.ReadRecord(r);
    if (!s.ok()) return s;
    if (src.Deleted()) continue;
    if (keep && !keep(src)) continue;
    s = Append();
    if (!s.ok()) return s;
    for (size_t i = 0; i < map.size(); ++i) {
      if (map[i] < 0) continue;
      const FieldDef& from = src.layout_.fields[static_cast<size_t>(map[i])];
      std::string text;
      if (!Convert(from, src.FieldText(map[i]), layout_.fields[i], &text)) ++local.blank_fields;
      SetFieldText(static_cast<int>(i), text);
    }
    s = Commit();
    if (!s.ok()) return s;
    ++local.records;
  }
  src.SetEof();
  if (stats) *stats = local;
  return Status::OK();
}

Status Table::AppendFromSdf(const std::string& text_path, AppendStats* stats) {
  std::string data;
  Status s = os::ReadWholeFile(text_path, &data);
  if (!s.ok()) return s;
  size_t eof = data.find(static_cast<char>(dbf::kEndOfFile));
  if (eof != std::string::npos) data.resize(eof);
  s = Commit();
  if (!s.ok()) return s;
  AppendStats local;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    size_t end = nl == std::string::npos ? data.size() : nl;
    std::string_view line(data.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = nl == std::string::npos ? data.size() : nl + 1;
    s = Append();
    if (!s.ok()) return s;
    size_t col = 0;
    for (size_t i = 0; i < layout_.fields.size(); ++i) {
      const FieldDef& to = layout_.fields[i];
      std::string piece(col < line.size() ? line.substr(col, static_cast<size_t>(to.width))
                                          : std::string_view());
      piece.resize(static_cast<size_t>(to.width), ' ');
      col += static_cast<size_t>(to.width);
      FieldDef from{to.name, to.type == 'N' ? 'C' : to.type, to.width, 0};
      std::string text;
      if (!Convert(from, piece, to, &text)) ++local.blank_fields;
      SetFieldText(static_cast<int>(i), text);
    }
    s = Commit();
    if (!s.ok()) return s;
    ++local.records;
  }
  if (stats) *stats = local;
  return Status::OK();
}

Status Table::CopyToSdf(const std::string& text_path, uint32_t* written) {
  std::string out;
  uint32_t n = 0;
  Status s = GoTop();
  while (s.ok() && !eof_) {
    for (size_t i = 0; i < layout_.fields.size(); ++i) out += FieldText(static_cast<int>(i));
    out += "\r\n";
    ++n;
    s = StepVisible(true);
  }
  if (!s.ok()) return s;
  s = os::WriteWholeFile(text_path, out);
  if (!s.ok()) return s;
  if (written) *written = n;
  return Status::OK();
}

}  // namespace declarix::table
