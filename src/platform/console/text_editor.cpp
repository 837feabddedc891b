#include "platform/console/text_editor.h"

#include <algorithm>

namespace declarix::console {

TextEditor::TextEditor(std::vector<std::string> lines, int width) : width_(std::max(width, 2)) {
  for (auto& l : lines) {
    // Long lines of the file are wrapped as the editor would.
    lines_.push_back({std::move(l), false});
    Wrap(lines_.size() - 1);
  }
  if (lines_.empty()) lines_.push_back({});
}

void TextEditor::Wrap(size_t r) {
  while (r < lines_.size() && static_cast<int>(lines_[r].text.size()) > width_) {
    std::string& t = lines_[r].text;
    size_t cut = t.rfind(' ', static_cast<size_t>(width_));
    std::string tail;
    if (cut != std::string::npos && cut > 0) {
      tail = t.substr(cut + 1);
      t.resize(cut + 1);
    } else {
      tail = t.substr(static_cast<size_t>(width_));
      t.resize(static_cast<size_t>(width_));
    }
    if (lines_[r].soft && r + 1 < lines_.size()) {
      lines_[r + 1].text.insert(0, tail);
    } else {
      lines_.insert(lines_.begin() + static_cast<long>(r) + 1, Line{tail, lines_[r].soft});
      lines_[r].soft = true;
    }
    // The cursor follows the characters that moved.
    if (row_ == static_cast<int>(r) && col_ > static_cast<int>(lines_[r].text.size())) {
      col_ -= static_cast<int>(lines_[r].text.size());
      ++row_;
    }
    ++r;
  }
}

void TextEditor::JoinNext(size_t r) {
  if (r + 1 >= lines_.size()) return;
  lines_[r].text += lines_[r + 1].text;
  lines_[r].soft = lines_[r + 1].soft;
  lines_.erase(lines_.begin() + static_cast<long>(r) + 1);
  Wrap(r);
}

void TextEditor::Clamp() {
  row_ = std::clamp(row_, 0, static_cast<int>(lines_.size()) - 1);
  col_ = std::clamp(col_, 0, static_cast<int>(lines_[row_].text.size()));
}

bool TextEditor::Key(console::Key k, bool* kept) {
  Line* l = &lines_[row_];
  switch (k) {
    case key::kCtrlW: *kept = true; return false;
    case key::kEscape:
    case key::kScriptEnd: *kept = false; return false;
    case key::kIns: insert_ = !insert_; break;
    case key::kLeft:
      if (col_ > 0) --col_;
      else if (row_ > 0) col_ = static_cast<int>(lines_[--row_].text.size());
      break;
    case key::kRight:
      if (col_ < static_cast<int>(l->text.size())) ++col_;
      else if (row_ + 1 < static_cast<int>(lines_.size())) { ++row_; col_ = 0; }
      break;
    case key::kUp: if (row_ > 0) --row_; break;
    case key::kDown: if (row_ + 1 < static_cast<int>(lines_.size())) ++row_; break;
    case key::kHome: col_ = 0; break;
    case key::kEnd: col_ = static_cast<int>(l->text.size()); break;
    case key::kPgUp: row_ -= page_; break;
    case key::kPgDn: row_ += page_; break;
    case key::kEnter: {
      Line rest{l->text.substr(static_cast<size_t>(col_)), l->soft};
      l->text.resize(static_cast<size_t>(col_));
      l->soft = false;
      lines_.insert(lines_.begin() + row_ + 1, rest);
      ++row_;
      col_ = 0;
      break;
    }
    case key::kBackspace:
      if (col_ > 0) {
        l->text.erase(static_cast<size_t>(--col_), 1);
      } else if (row_ > 0) {
        --row_;
        col_ = static_cast<int>(lines_[row_].text.size());
        JoinNext(static_cast<size_t>(row_));
      }
      break;
    case key::kDel:
      if (col_ < static_cast<int>(l->text.size())) l->text.erase(static_cast<size_t>(col_), 1);
      else JoinNext(static_cast<size_t>(row_));
      break;
    case key::kCtrlY:
      if (lines_.size() > 1) lines_.erase(lines_.begin() + row_);
      else lines_[0] = Line{};
      col_ = 0;
      break;
    case key::kCtrlT: {
      std::string& t = l->text;
      size_t end = static_cast<size_t>(col_);
      while (end < t.size() && t[end] != ' ') ++end;
      while (end < t.size() && t[end] == ' ') ++end;
      t.erase(static_cast<size_t>(col_), end - static_cast<size_t>(col_));
      break;
    }
    case key::kCtrlB: {
      // The paragraph from this line: its soft lines joined and wrapped again.
      size_t r = static_cast<size_t>(row_);
      while (lines_[r].soft && r + 1 < lines_.size()) {
        std::string& t = lines_[r].text;
        if (!t.empty() && t.back() != ' ' && !lines_[r + 1].text.empty()) t += ' ';
        lines_[r].text += lines_[r + 1].text;
        lines_[r].soft = lines_[r + 1].soft;
        lines_.erase(lines_.begin() + static_cast<long>(r) + 1);
      }
      Wrap(static_cast<size_t>(row_));
      col_ = 0;
      break;
    }
    default:
      if (IsCharKey(k)) {
        const char c = static_cast<char>(k);
        if (insert_ || col_ >= static_cast<int>(l->text.size())) {
          l->text.insert(static_cast<size_t>(col_), 1, c);
        } else {
          l->text[static_cast<size_t>(col_)] = c;
        }
        ++col_;
        Wrap(static_cast<size_t>(row_));
      }
      break;
  }
  Clamp();
  return true;
}

std::vector<std::string> TextEditor::Lines() const {
  std::vector<std::string> out;
  for (const auto& l : lines_) {
    std::string t = l.text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out.push_back(t);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

void TextEditor::Draw(Console& con, const Rect& area, Attr attr) {
  const int rows = area.bottom - area.top + 1;
  if (row_ < top_) top_ = row_;
  if (row_ >= top_ + rows) top_ = row_ - rows + 1;
  for (int i = 0; i < rows; ++i) {
    std::string text;
    const size_t r = static_cast<size_t>(top_ + i);
    if (r < lines_.size()) text = lines_[r].text;
    text.resize(static_cast<size_t>(area.right - area.left + 1), ' ');
    con.Say(area.top + i, area.left, text, attr);
  }
  con.SetCursor(area.top + row_ - top_, area.left + std::min(col_, area.right - area.left));
}

bool TextEditor::Edit(Console& con, const Rect& area, Attr attr) {
  const std::vector<Line> before = lines_;
  page_ = std::max(1, area.bottom - area.top + 1);
  for (;;) {
    Draw(con, area, attr);
    bool kept = false;
    if (!Key(con.GetKey(), &kept)) {
      if (!kept) lines_ = before;
      return kept;
    }
  }
}

}  // namespace declarix::console
