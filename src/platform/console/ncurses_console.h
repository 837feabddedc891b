// The console on a terminal, through ncursesw.
//
// The 80 x 25 screen is drawn at the top-left corner of the terminal; a
// larger terminal shows it unchanged. A terminal smaller than 80 x 25 shows
// "Ventana demasiado pequeña: DECLARIX necesita 80 x 25" instead, and the
// program waits until the window is made large enough.
//
// Characters are shown through the UTF-8 locale (code page 850 bytes are
// converted cell by cell). Colours use colour pairs when the terminal has
// colours; in monochrome, or on a terminal without colours, a colour shows
// as normal, reverse (light background) or bold (bright foreground) text.
// The terminal is restored when the console is destroyed, at exit and on
// crashes. Interrupt (Ctrl-C), termination and hang-up end the input (the
// next key read answers key::kScriptEnd, so the program leaves through its
// own paths and gives back what it holds); StopSignal() then tells which
// signal it was. A second such signal ends the program at once.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "platform/console/console.h"
#include "platform/status.h"

namespace declarix::console {

// The stop signal received (SIGINT, SIGTERM, SIGHUP), 0 when none.
int StopSignal();

class NcursesConsole : public Console {
 public:
  // Takes over the terminal. Returns null (and an IOError in *status) when
  // standard input or output is not a terminal ncurses can use. Only one
  // may be open at a time.
  static std::unique_ptr<NcursesConsole> Open(Status* status);
  ~NcursesConsole() override;

  bool has_colors() const override { return colors_; }
  void SetMonochrome(bool mono) override;
  void Bell() override;
  Key GetKey() override;
  bool WaitKey(int ms, Key* k = nullptr) override;
  bool KeyReady() override;
  void Refresh() override;

 private:
  NcursesConsole() = default;
  // One key from the terminal, waiting at most timeout_ms (-1: for ever).
  // Returns 0 when the time ran out.
  Key Read(int timeout_ms);
  bool TooSmall() const;
  void ShowTooSmall();
  // Draws the cells that changed (all after a resize).
  void Draw();
  uint64_t CursesAttr(const Attr& a);  // attr_t and colour pair, packed

  bool colors_ = false;
  int max_colors_ = 8;
  bool too_small_shown_ = false;
  bool full_redraw_ = true;
  std::deque<Key> pending_;
  std::map<int, short> pairs_;
  short next_pair_ = 1;
};

// The key for one result of get_wch: `function_key` when it returned
// KEY_CODE_YES, `code` the character or KEY_ code. 0 for keys the program
// does not use.
Key KeyFromCurses(bool function_key, uint32_t code);

}  // namespace declarix::console
