// TextEditor: the multi-line text editor of the console (circular letters).
//
// The text is edited inside a rectangle of the screen, one display line per
// row, wrapped at the rectangle's width: a line that grows past the width
// moves its last word to the next line, which is marked as its
// continuation (a soft break). Keys:
//   characters       insert (or overwrite, toggled by Ins) at the cursor
//   arrows, Home/End cursor; PgUp/PgDn a page of rows
//   Enter            splits the line (a hard break)
//   Backspace, Del   delete a character, joining lines at their ends
//   Ctrl-Y           deletes the line; Ctrl-T the word at the cursor
//   Ctrl-B           re-wraps the paragraph from the cursor's line
//   Ctrl-W           ends keeping the text; Escape ends abandoning it
// Text is code page 850; the soft breaks become hard ones in Lines().
#pragma once

#include <string>
#include <vector>

#include "platform/console/console.h"

namespace declarix::console {

class TextEditor {
 public:
  TextEditor(std::vector<std::string> lines, int width);

  // Edits inside `area` until Ctrl-W (true: the text is kept) or Escape or
  // the end of input (false: the text is as it was before the call).
  bool Edit(Console& con, const Rect& area, Attr attr);

  // One key; false when it ends the edit (*kept says how).
  bool Key(console::Key k, bool* kept);

  // The text, each display line a line (trailing blanks removed); trailing
  // empty lines dropped.
  std::vector<std::string> Lines() const;
  int row() const { return row_; }
  int col() const { return col_; }
  bool insert() const { return insert_; }

 private:
  struct Line {
    std::string text;
    bool soft = false;  // continues on the next line
  };
  void Wrap(size_t r);
  void JoinNext(size_t r);
  void Clamp();
  void Draw(Console& con, const Rect& area, Attr attr);

  std::vector<Line> lines_;
  int width_;
  int row_ = 0, col_ = 0;
  int top_ = 0;  // first line shown
  int page_ = 16;
  bool insert_ = true;
};

}  // namespace declarix::console
