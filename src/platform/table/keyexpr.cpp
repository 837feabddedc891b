#include "platform/table/keyexpr.h"

#include <cctype>

#include "platform/ntx/ntx.h"
#include "platform/table/field_codec.h"

namespace declarix::table {

namespace {

constexpr int kMaxKeyLength = 250;

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}
  void SkipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool AtEnd() {
    SkipBlanks();
    return i_ >= s_.size();
  }
  bool Eat(char c) {
    SkipBlanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  std::string Name() {
    SkipBlanks();
    std::string n;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
      n += static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_++])));
    return n;
  }
  bool Number(int* v) {
    SkipBlanks();
    size_t start = i_;
    int n = 0;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) && i_ - start < 4)
      n = n * 10 + (s_[i_++] - '0');
    *v = n;
    return i_ > start;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

int FindField(const dbf::Layout& layout, const std::string& upper_name) {
  for (size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].name == upper_name) return static_cast<int>(i);
  return -1;
}

}  // namespace

namespace {

// The usual case of an integer field as we write it: blanks, an optional
// '-', then digits to the end. Its str() is the same text re-padded.
bool CanonicalInteger(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = i < t.size() && t[i] == '-';
  if (negative) ++i;
  if (i == t.size()) return false;
  if (t[i] == '0' && (i + 1 < t.size() || negative)) return false;  // 007, -0
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

}  // namespace

std::string StrOfFieldText(std::string_view field_text, int field_decimals, int w) {
  if (field_decimals == 0 && CanonicalInteger(field_text)) {
    size_t start = field_text.find_first_not_of(' ');
    std::string_view digits = field_text.substr(start);
    if (digits.size() > static_cast<size_t>(w)) return std::string(static_cast<size_t>(w), '*');
    return std::string(static_cast<size_t>(w) - digits.size(), ' ') + std::string(digits);
  }
  int64_t units = 0, whole = 0;
  std::string out;
  if (!ParseNumber(field_text, field_decimals, &units).ok() ||
      !Rescale(units, field_decimals, 0, &whole).ok()) {
    return std::string(static_cast<size_t>(w), '*');
  }
  std::string text = std::to_string(whole);
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<size_t>(w), '*');
  return std::string(static_cast<size_t>(w) - text.size(), ' ') + text;
}

Status KeyExpr::Parse(std::string_view text, const dbf::Layout& layout, KeyExpr* out) {
  KeyExpr k;
  k.text_ = std::string(text);
  Lexer lx(text);
  const std::string bad = "bad key expression \"" + std::string(text) + "\"";
  do {
    std::string name = lx.Name();
    if (name.empty()) return Status::InvalidArgument(bad);
    Term t;
    if (name == "STR" && lx.Eat('(')) {
      std::string field = lx.Name();
      int f = FindField(layout, field);
      if (f < 0) return Status::InvalidArgument(bad + ": unknown field " + field);
      const FieldDef& fd = layout.fields[static_cast<size_t>(f)];
      if (fd.type != 'N') return Status::InvalidArgument(bad + ": str() of non-numeric " + field);
      int w = 0;
      if (!lx.Eat(',') || !lx.Number(&w) || w < 1 || !lx.Eat(')'))
        return Status::InvalidArgument(bad);
      t.kind = Term::Kind::kStr;
      t.offset = layout.offsets[static_cast<size_t>(f)];
      t.field_width = fd.width;
      t.field_decimals = fd.decimals;
      t.out_width = w;
    } else {
      int f = FindField(layout, name);
      if (f < 0) return Status::InvalidArgument(bad + ": unknown field " + name);
      const FieldDef& fd = layout.fields[static_cast<size_t>(f)];
      t.offset = layout.offsets[static_cast<size_t>(f)];
      t.field_width = fd.width;
      t.field_decimals = fd.decimals;
      t.out_width = fd.width;
      if (fd.type == 'N') {
        t.kind = Term::Kind::kNumeric;
        k.numeric_ = true;
        k.decimals_ = fd.decimals;
      } else if (fd.type == 'C' || fd.type == 'D') {
        t.kind = Term::Kind::kRaw;
      } else {
        return Status::InvalidArgument(bad + ": field " + name + " cannot be a key");
      }
    }
    k.length_ += t.out_width;
    k.terms_.push_back(t);
  } while (lx.Eat('+'));
  if (!lx.AtEnd()) return Status::InvalidArgument(bad);
  if (k.numeric_ && k.terms_.size() != 1)
    return Status::InvalidArgument(bad + ": a number cannot be joined with '+'");
  if (k.length_ > kMaxKeyLength) return Status::InvalidArgument(bad + ": key too long");
  *out = std::move(k);
  return Status::OK();
}

std::string KeyExpr::Evaluate(const char* record) const {
  std::string key;
  key.reserve(static_cast<size_t>(length_));
  for (const Term& t : terms_) {
    std::string_view field(record + t.offset, static_cast<size_t>(t.field_width));
    switch (t.kind) {
      case Term::Kind::kRaw:
        key.append(field);
        break;
      case Term::Kind::kStr:
        key += StrOfFieldText(field, t.field_decimals, t.out_width);
        break;
      case Term::Kind::kNumeric:
        key += NtxNumericKey(field, t.field_width, t.field_decimals);
        break;
    }
  }
  return key;
}

std::string KeyExpr::SeekText(std::string_view number_text) const {
  if (!numeric_) return std::string(number_text);
  return NtxNumericKey(number_text, terms_[0].field_width, terms_[0].field_decimals);
}

}  // namespace declarix::table
