#include "platform/console/console.h"

#include <algorithm>
#include <cstdio>

#include "platform/os/cp850.h"

namespace declarix::console {

std::string KeyName(Key k) {
  switch (k) {
    case key::kEnter: return "Enter";
    case key::kEscape: return "Escape";
    case key::kBackspace: return "Backspace";
    case key::kTab: return "Tab";
    case key::kShiftTab: return "Shift-Tab";
    case key::kIns: return "Ins";
    case key::kDel: return "Del";
    case key::kHome: return "Home";
    case key::kEnd: return "End";
    case key::kPgUp: return "PgUp";
    case key::kPgDn: return "PgDn";
    case key::kUp: return "Up";
    case key::kDown: return "Down";
    case key::kLeft: return "Left";
    case key::kRight: return "Right";
    case key::kCtrlW: return "Ctrl-W";
    case key::kScriptEnd: return "ScriptEnd";
    default: break;
  }
  if (k >= key::kF1 && k <= key::kF10) return "F" + std::to_string(k - key::kF1 + 1);
  if (IsCharKey(k)) return "'" + cp850::ToUtf8(std::string(1, static_cast<char>(k))) + "'";
  return "key " + std::to_string(k);
}

Console::Console() : cells_(kRows * kCols), dirty_(kRows, true) {}

Console::~Console() = default;

void Console::Put(int row, int col, char ch, Attr attr) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  Cell& c = cells_[row * kCols + col];
  if (c.ch != ch || !(c.attr == attr)) {
    c.ch = ch;
    c.attr = attr;
    dirty_[row] = true;
  }
}

void Console::Say(int row, int col, std::string_view text) { Say(row, col, text, color_.standard); }

void Console::Say(int row, int col, std::string_view text, Attr attr) {
  for (size_t i = 0; i < text.size(); ++i) Put(row, col + static_cast<int>(i), text[i], attr);
  SetCursor(row, col + static_cast<int>(text.size()));
}

void Console::Fill(const Rect& r, char ch, Attr attr) {
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) Put(row, col, ch, attr);
}

void Console::Clear() {
  Fill(kWholeScreen, ' ', color_.standard);
  SetCursor(0, 0);
}

void Console::Box(const Rect& r, std::string_view frame, Attr attr) {
  if (r.bottom < r.top || r.right < r.left) return;
  auto f = [&](size_t i) { return i < frame.size() ? frame[i] : ' '; };
  if (frame.size() > 8)
    Fill(Rect{r.top + 1, r.left + 1, r.bottom - 1, r.right - 1}, frame[8], attr);
  for (int col = r.left + 1; col < r.right; ++col) Put(r.top, col, f(1), attr);
  Put(r.top, r.left, f(0), attr);
  Put(r.top, r.right, f(2), attr);
  for (int row = r.top + 1; row < r.bottom; ++row) {
    Put(row, r.right, f(3), attr);
    Put(row, r.left, f(7), attr);
  }
  for (int col = r.left + 1; col < r.right; ++col) Put(r.bottom, col, f(5), attr);
  Put(r.bottom, r.left, f(6), attr);
  Put(r.bottom, r.right, f(4), attr);
}

Cell Console::At(int row, int col) const {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return Cell{};
  return cells_[row * kCols + col];
}

std::string Console::Text(int row, int col, int len) const {
  std::string s;
  for (int i = 0; i < len; ++i) s.push_back(At(row, col + i).ch);
  return s;
}

std::string Console::TextUtf8(int row, int col, int len) const {
  return cp850::ToUtf8(Text(row, col, len));
}

std::string Console::Row(int row) const { return Text(row, 0, kCols); }

std::string Console::RowUtf8(int row) const { return cp850::ToUtf8(Row(row)); }

std::string Console::Dump() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    std::string line = Row(r);
    line.erase(line.find_last_not_of(' ') + 1);
    char num[8];
    std::snprintf(num, sizeof num, "%2d|", r);
    out += num;
    out += cp850::ToUtf8(line, cp850::Controls::kGlyphs);
    out += '\n';
  }
  return out;
}

Region Console::Save(const Rect& r) const {
  Region region;
  region.rect = Rect{std::max(r.top, 0), std::max(r.left, 0), std::min(r.bottom, kRows - 1),
                     std::min(r.right, kCols - 1)};
  for (int row = region.rect.top; row <= region.rect.bottom; ++row)
    for (int col = region.rect.left; col <= region.rect.right; ++col)
      region.cells.push_back(cells_[row * kCols + col]);
  return region;
}

void Console::Restore(const Region& region) {
  const Rect& r = region.rect;
  size_t i = 0;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) {
      if (i >= region.cells.size()) return;
      const Cell& c = region.cells[i++];
      Put(row, col, c.ch, c.attr);
    }
}

void Console::SetCursor(int row, int col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

void Console::Beep(std::string_view aviso) {
  if (aviso.find('\a') != std::string_view::npos) Bell();
}

void Console::ClearDirty() { std::fill(dirty_.begin(), dirty_.end(), false); }

void Console::MarkAllDirty() { std::fill(dirty_.begin(), dirty_.end(), true); }

void MemoryConsole::Press(std::initializer_list<Key> keys) {
  for (Key k : keys) script_.push_back(k);
}

void MemoryConsole::Type(std::string_view cp850) {
  for (char c : cp850) script_.push_back(CharKey(c));
}

Key MemoryConsole::GetKey() {
  if (next_ < script_.size()) return script_[next_++];
  set_input_ended();
  return key::kScriptEnd;
}

bool MemoryConsole::WaitKey(int ms, Key* k) {
  if (next_ < script_.size()) {
    Key got = script_[next_++];
    if (k) *k = got;
    return true;
  }
  waited_ms_ += ms;
  return false;
}

}  // namespace declarix::console
