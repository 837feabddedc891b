// Console: the 80 x 25 character screen and the keyboard.
//
// The screen is a grid of cells, rows 0-24 and columns 0-79, each holding one
// code page 850 byte and a colour. All drawing goes into this grid; a
// backend shows it (on a terminal, or nowhere for tests) and supplies keys.
// Reading back cells, saving and restoring rectangles therefore behave the
// same on every backend.
//
// Output follows the program's conventions:
//   - Say() writes in the standard colour of the selected colour set and
//     leaves the cursor after the text (the row of the last output is what
//     the screen listings use to know where they are);
//   - text past column 79 is cut; positions outside the screen are ignored;
//   - Box() draws a frame of 8 characters (top-left, top, top-right, right,
//     bottom-right, bottom, bottom-left, left) and fills the inside when a
//     ninth character is given: nine blanks erase a rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/color.h"
#include "platform/console/keys.h"

namespace declarix::console {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

struct Cell {
  char ch = ' ';  // code page 850
  Attr attr;
  bool operator==(const Cell&) const = default;
};

// A rectangle of cells, corners included.
struct Rect {
  int top = 0, left = 0, bottom = kRows - 1, right = kCols - 1;
  bool operator==(const Rect&) const = default;
};
inline constexpr Rect kWholeScreen{0, 0, kRows - 1, kCols - 1};

// The saved contents of a rectangle (or of the whole screen).
struct Region {
  Rect rect;
  std::vector<Cell> cells;  // row by row
  bool empty() const { return cells.empty(); }
};

// Cursor shapes, numbered as the setting MMEMCURSOR numbers them.
enum class CursorShape { kNone = 0, kUnderline = 1, kLowerHalf = 2, kFull = 3, kUpperHalf = 4 };

class Console {
 public:
  Console();
  virtual ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // ---- Output -------------------------------------------------------------
  void Say(int row, int col, std::string_view text);
  void Say(int row, int col, std::string_view text, Attr attr);
  // Fills the rectangle with one character.
  void Fill(const Rect& r, char ch, Attr attr);
  // Blanks the whole screen in the standard colour; cursor to 0, 0.
  void Clear();
  void Box(const Rect& r, std::string_view frame, Attr attr);

  // ---- Read back ----------------------------------------------------------
  Cell At(int row, int col) const;  // a blank cell outside the screen
  std::string Row(int row) const;   // the 80 bytes of a row
  std::string RowUtf8(int row) const;
  std::string Text(int row, int col, int len) const;  // code page 850
  std::string TextUtf8(int row, int col, int len) const;
  // The 25 rows as UTF-8, one line each: a readable dump for test failures.
  std::string Dump() const;

  // ---- Save and restore ---------------------------------------------------
  Region Save(const Rect& r) const;
  Region SaveScreen() const { return Save(kWholeScreen); }
  // Puts the saved cells back where they came from.
  void Restore(const Region& region);

  // ---- Colours ------------------------------------------------------------
  void SetColor(const ColorSet& set) { color_ = set; }
  const ColorSet& color() const { return color_; }
  // Whether the terminal shows colours (the shell turns the colour setting
  // off when it does not).
  virtual bool has_colors() const = 0;
  // Monochrome display: colours are shown as normal, reverse and bright
  // text in the terminal's own colours.
  virtual void SetMonochrome(bool mono) { mono_ = mono; }
  bool monochrome() const { return mono_; }

  // ---- Cursor -------------------------------------------------------------
  void SetCursor(int row, int col);
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  void SetCursorShape(CursorShape shape) { shape_ = shape; }
  CursorShape cursor_shape() const { return shape_; }
  void ShowCursor(bool visible) { cursor_visible_ = visible; }
  bool cursor_visible() const { return cursor_visible_; }

  // ---- Bell ---------------------------------------------------------------
  // The program beeps by "printing" its bell setting: the bell rings when
  // `aviso` contains the character 7, and not when it is empty.
  void Beep(std::string_view aviso);
  virtual void Bell() = 0;

  // ---- Keyboard -----------------------------------------------------------
  // Shows the screen and waits for a key. Returns key::kScriptEnd when no
  // more input can come.
  virtual Key GetKey() = 0;
  // Shows the screen and waits at most `ms` milliseconds. True when a key
  // came (it is consumed and stored in *k when k is given).
  virtual bool WaitKey(int ms, Key* k = nullptr) = 0;
  // True when a key is waiting; the key stays in the queue.
  virtual bool KeyReady() = 0;
  // True once kScriptEnd has been returned: no more input will come.
  bool input_ended() const { return input_ended_; }

  // Shows the current screen (a backend without a terminal does nothing).
  virtual void Refresh() {}

 protected:
  // Backends read the grid and know which cells changed since they last
  // showed it.
  const Cell& cell(int row, int col) const { return cells_[row * kCols + col]; }
  bool dirty(int row) const { return dirty_[row]; }
  void ClearDirty();
  void MarkAllDirty();
  void set_input_ended() { input_ended_ = true; }

 private:
  void Put(int row, int col, char ch, Attr attr);

  std::vector<Cell> cells_;
  std::vector<bool> dirty_;  // per row
  ColorSet color_;
  bool mono_ = false;
  int cursor_row_ = 0, cursor_col_ = 0;
  CursorShape shape_ = CursorShape::kUnderline;
  bool cursor_visible_ = true;
  bool input_ended_ = false;
};

// A console without a terminal, for tests: keys come from a script.
class MemoryConsole : public Console {
 public:
  MemoryConsole() = default;

  // Appends keys to the script.
  void Press(Key k) { script_.push_back(k); }
  void Press(std::initializer_list<Key> keys);
  // Appends one key per byte of code page 850 text: Type("12") presses '1', '2'.
  void Type(std::string_view cp850);
  size_t pending_keys() const { return script_.size() - next_; }
  // True when something asked for a key after the script ran out.
  bool script_ended() const { return input_ended(); }

  bool has_colors() const override { return colors_; }
  void set_has_colors(bool c) { colors_ = c; }
  void Bell() override { ++bells_; }
  int bells() const { return bells_; }
  // Total time spent in WaitKey without a key (no real time passes).
  long waited_ms() const { return waited_ms_; }

  Key GetKey() override;
  bool WaitKey(int ms, Key* k = nullptr) override;
  bool KeyReady() override { return next_ < script_.size(); }

 private:
  std::vector<Key> script_;
  size_t next_ = 0;
  bool colors_ = true;
  int bells_ = 0;
  long waited_ms_ = 0;
};

}  // namespace declarix::console
