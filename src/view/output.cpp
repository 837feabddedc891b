#include "view/output.h"

#include "platform/os/cp850.h"
#include "shell/kit.h"
#include "store/schema.h"

namespace declarix::view {

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr int kTemplateWidth = 80;

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

}  // namespace

// ---- PrintDevice --------------------------------------------------------------

void PrintDevice::EndLine() {
  out_ += TrimRight(current_);
  out_ += kCrLf;
  current_.clear();
  open_ = false;
  ++pos_;
}

void PrintDevice::MoveTo(int line) {
  const int target = origin_ + line;
  if (open_ && target > pos_) EndLine();
  while (pos_ < target) {
    out_ += kCrLf;
    ++pos_;
  }
}

void PrintDevice::Put(int line, int col, std::string_view text) {
  const int target = origin_ + line;
  // Going back up gives a new line below: nothing written is lost.
  if (open_ && target != pos_) EndLine();
  MoveTo(line);
  open_ = true;
  if (col < 0) col = 0;
  const size_t c = static_cast<size_t>(col);
  if (current_.size() < c + text.size()) current_.resize(c + text.size(), ' ');
  current_.replace(c, text.size(), text);
}

void PrintDevice::FormFeed() {
  if (open_) {
    out_ += TrimRight(current_);
    current_.clear();
    open_ = false;
  }
  out_ += '\f';
  pos_ = 0;
  origin_ = 0;
}

void PrintDevice::Raw(std::string_view bytes) {
  if (open_) EndLine();
  out_ += bytes;
}

std::string PrintDevice::Take() {
  if (open_) EndLine();
  std::string all;
  all.swap(out_);
  return all;
}

// ---- Output -----------------------------------------------------------------------

bool Output::screen() const { return sh.s.MOPCION == "2"; }
bool Output::printed() const { return sh.s.MOPCION == "3"; }
bool Output::text_file() const { return printed() && sh.s.mem.MMEMIMPWIN == "+"; }
bool Output::port() const { return printed() && sh.s.mem.MMEMIMPWIN != "+"; }
bool Output::pdf() const { return printed() && sh.s.mem.MMEMIMPWIN == "P"; }

std::string Output::TemplateLine() const {
  if (tpl_pos < 0 || tpl_pos >= static_cast<int>(tpl.size())) {
    return std::string(kTemplateWidth, ' ');
  }
  return tpl[static_cast<size_t>(tpl_pos)];
}

void PositionTemplate(Output& o, table::WorkAreas& areas, std::string_view code) {
  o.tpl.clear();
  o.tpl_pos = -1;
  table::Table* t = areas.At(store::kAreaTexto);
  if (!t) return;
  std::string key(code);
  key.resize(2, ' ');
  if (!t->Seek(key).ok() || !t->Found()) return;
  while (!t->Eof()) {
    std::string clave, text;
    if (!t->GetString("CLAVE", &clave).ok() || clave != key) break;
    if (!t->GetString("TEXTO", &text).ok()) break;
    o.tpl.push_back(text);
    if (!t->Skip(1).ok()) break;
  }
}

// ---- Line writers -------------------------------------------------------------------

bool F_VISU(Output& o, int skip, int advance, int column, const Value& value, int from,
            int length) {
  o.MLIN += advance;
  const bool slice = from > 0 && length > 0;
  if (skip > 0) {
    o.tpl_pos += skip;
    if (o.screen()) {
      // Columns 1 to 78: the frame of the screen stays.
      shell::Say(o.sh, o.MLIN, 1, o.TemplateLine().substr(0, 78));
    } else if (o.port()) {
      o.dev.Put(o.MLIN, 1, TrimRight(o.TemplateLine()));
    }
  }
  if (o.text_file() && (skip > 0 || slice)) {
    const std::string line = o.TemplateLine();
    if (slice) {
      const size_t start = static_cast<size_t>(from) - 1;
      const std::string piece = start < line.size() ? line.substr(start, length) : "";
      o.dev.Put(o.MLIN, from, F_ALFAMIN(piece));
    } else {
      o.dev.Put(o.MLIN, 1, F_ALFAMIN(line));
    }
  }
  std::string shown;
  if (value.kind == Value::Kind::kAmount) {
    if (!value.amount.is_zero()) shown = FormatAmount(value.amount);
  } else if (value.kind == Value::Kind::kText) {
    shown = value.text;
  }
  if (shown.empty()) return true;
  if (o.screen()) {
    shell::Say(o.sh, o.MLIN, column, shown);
  } else if (o.text_file()) {
    // A value may end in blanks that keep the template's characters
    // covered; only the recoding of letters applies.
    std::string coded = F_ALFAMIN(shown);
    coded.resize(shown.size(), ' ');
    o.dev.Put(o.MLIN, column, coded);
  } else if (o.port()) {
    o.dev.Put(o.MLIN, column, shown);
  }
  return true;
}

bool F_SALTAPAN(Output& o, int n) {
  o.tpl_pos += n;
  if (o.port()) {
    o.MLIN += n;
    o.dev.MoveTo(o.MLIN);
  }
  return true;
}

std::string F_CORTAR(Output& o) {
  o.MCORTAR = shell::F_CORTAR(o.sh, &o.MLIN);
  return o.MCORTAR;
}

// ---- Formatting -----------------------------------------------------------------------

std::string FormatAmount(Money m) {
  const int64_t c = m.cents();
  const bool neg = c < 0;
  const uint64_t a = neg ? static_cast<uint64_t>(-(c + 1)) + 1 : static_cast<uint64_t>(c);
  const std::string ints = std::to_string(a / 100);
  std::string dec = std::to_string(a % 100);
  if (dec.size() < 2) dec.insert(0, 1, '0');
  const std::string sign = neg ? "-" : "";
  // "9999,999.99": one comma before the last three integer digits; when
  // that does not fit, "99999999.99"; when nothing fits, the overflow fill.
  std::string body = ints.size() > 3
                         ? ints.substr(0, ints.size() - 3) + "," + ints.substr(ints.size() - 3)
                         : ints;
  body = sign + body + "." + dec;
  if (body.size() > 11) body = sign + ints + "." + dec;
  if (body.size() > 11) return std::string(11, '*');
  return std::string(11 - body.size(), ' ') + body;
}

std::string FormatRate(Money percent, int width) {
  if (percent.is_zero()) return "";
  const int64_t c = percent.cents();
  const bool neg = c < 0;
  const int64_t a = neg ? -c : c;
  std::string dec = std::to_string(a % 100);
  if (dec.size() < 2) dec.insert(0, 1, '0');
  std::string body = (neg ? "-" : "") + std::to_string(a / 100) + "." + dec;
  if (static_cast<int>(body.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - body.size(), ' ') + body;
}

std::string F_ALFAMIN(std::string_view text) {
  std::string out = TrimRight(text);
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c <= 93) continue;  // blank to "]"
    if (c == 95 || (c >= 97 && c <= 122)) continue;
    switch (c) {
      case 164: ch = static_cast<char>(241); break;  // ñ
      case 165: ch = static_cast<char>(209); break;  // Ñ
      case 128: ch = static_cast<char>(199); break;  // Ç
      case 135: ch = static_cast<char>(231); break;  // ç
      case 160: ch = static_cast<char>(225); break;  // á
      case 130: ch = static_cast<char>(233); break;  // é
      case 161: ch = static_cast<char>(237); break;  // í
      case 162: ch = static_cast<char>(243); break;  // ó
      case 163: ch = static_cast<char>(250); break;  // ú
      default: {
        // Other accented letters (capitals included) as their plain
        // letter: Á -> A, Ü -> U.
        const char plain = cp850::PlainLetter(ch);
        ch = plain != 0 ? plain : ' ';
        break;
      }
    }
  }
  return out;
}

Money F_BAS_DE(Money base, Money amount, Rate rate) {
  if (ApplyRate(base, rate) == amount) return base;
  return Money::FromCents(
      DivRoundHalfAway(static_cast<__int128>(amount.cents()) * rate.den, rate.num));
}

}  // namespace declarix::view
