#define NCURSES_WIDECHAR 1
#include "platform/console/ncurses_console.h"

#include <langinfo.h>
#include <ncursesw/curses.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/cp850.h"

namespace declarix::console {

namespace {

// The open console, for the exit and signal handlers.
NcursesConsole* g_open = nullptr;
bool g_screen_active = false;

void RestoreTerminal() {
  if (g_screen_active) {
    g_screen_active = false;
    curs_set(1);
    endwin();
  }
}

// Crashes: the terminal is restored and the program ends at once.
constexpr int kFatalSignals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
// Interrupt (Ctrl-C), termination and hang-up: the program ends as when
// input ends, through its own paths (the family given back, the tables
// closed, the terminal restored). A second one ends it at once.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t g_stop_signal = 0;

void OnFatalSignal(int sig) {
  RestoreTerminal();
  // The handler was installed with SA_RESETHAND: this ends the program with
  // the signal's default action.
  std::raise(sig);
}

void OnStopSignal(int sig) {
  if (g_stop_signal != 0) {
    RestoreTerminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_stop_signal = sig;
}

void InstallSignalHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnStopSignal;
  sa.sa_flags = 0;
  for (int sig : kStopSignals) sigaction(sig, &sa, nullptr);
}

void RemoveSignalHandlers() {
  for (int sig : kFatalSignals) std::signal(sig, SIG_DFL);
  for (int sig : kStopSignals) std::signal(sig, SIG_DFL);
}

}  // namespace

int StopSignal() { return g_stop_signal; }

namespace {

// The locale must speak UTF-8 for the box drawing and accented letters.
// Numbers are always written with the C conventions (decimal point).
void SetUtf8Locale() {
  std::setlocale(LC_ALL, "");
  const char* cs = nl_langinfo(CODESET);
  if (cs == nullptr || std::strcmp(cs, "UTF-8") != 0) {
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) std::setlocale(LC_ALL, "C.utf8");
  }
  std::setlocale(LC_NUMERIC, "C");
}

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// curses colour numbers.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

const char* TooSmallText() {
  static const std::string text = cp850::ToUtf8(Cp850(u8"Ventana demasiado pequeña: DECLARIX necesita 80 x 25"));
  return text.c_str();
}

}  // namespace

Key KeyFromCurses(bool function_key, uint32_t code) {
  if (function_key) {
    switch (code) {
      case KEY_ENTER: return key::kEnter;
      case KEY_BACKSPACE: return key::kBackspace;
      case KEY_BTAB: return key::kShiftTab;
      case KEY_IC: return key::kIns;
      case KEY_DC: return key::kDel;
      case KEY_HOME: case KEY_FIND: case KEY_A1: return key::kHome;
      case KEY_END: case KEY_SELECT: case KEY_C1: return key::kEnd;
      case KEY_PPAGE: case KEY_A3: return key::kPgUp;
      case KEY_NPAGE: case KEY_C3: return key::kPgDn;
      case KEY_UP: return key::kUp;
      case KEY_DOWN: return key::kDown;
      case KEY_LEFT: return key::kLeft;
      case KEY_RIGHT: return key::kRight;
      default: break;
    }
    if (code >= static_cast<uint32_t>(KEY_F(1)) && code <= static_cast<uint32_t>(KEY_F(10)))
      return FunctionKey(static_cast<int>(code - KEY_F(1)) + 1);
    return 0;
  }
  switch (code) {
    case '\r': case '\n': return key::kEnter;
    case 27: return key::kEscape;
    case 8: case 127: return key::kBackspace;
    case '\t': return key::kTab;
    case 23: return key::kCtrlW;
    case 25: return key::kCtrlY;
    case 20: return key::kCtrlT;
    case 2: return key::kCtrlB;
    default: break;
  }
  if (code < 0x20) return 0;
  int byte = cp850::FromCodePoint(code);
  if (byte < 0x20 || byte == 0x7F) return 0;
  return byte;
}

std::unique_ptr<NcursesConsole> NcursesConsole::Open(Status* status) {
  if (g_open != nullptr) {
    *status = Status::InvalidArgument("the terminal console is already open");
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *status = Status::IOError("standard input and output must be a terminal");
    return nullptr;
  }
  SetUtf8Locale();
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    *status = Status::IOError("the terminal type is unknown (TERM)");
    return nullptr;
  }
  std::unique_ptr<NcursesConsole> con(new NcursesConsole());
  g_open = con.get();
  g_screen_active = true;
  std::atexit(RestoreTerminal);
  InstallSignalHandlers();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  // Home and End as some terminals (and terminal multiplexers) send them,
  // whatever the terminal description says.
  define_key("\033[1~", KEY_HOME);
  define_key("\033[7~", KEY_HOME);
  define_key("\033[H", KEY_HOME);
  define_key("\033OH", KEY_HOME);
  define_key("\033[4~", KEY_END);
  define_key("\033[8~", KEY_END);
  define_key("\033[F", KEY_END);
  define_key("\033OF", KEY_END);
  scrollok(stdscr, FALSE);
  if (::has_colors()) {
    start_color();
    con->colors_ = true;
    con->max_colors_ = COLORS;
  }
  erase();
  *status = Status();  // (OK is a curses macro)
  return con;
}

NcursesConsole::~NcursesConsole() {
  RestoreTerminal();
  RemoveSignalHandlers();
  g_open = nullptr;
}

void NcursesConsole::SetMonochrome(bool mono) {
  Console::SetMonochrome(mono);
  full_redraw_ = true;
}

void NcursesConsole::Bell() { beep(); }

bool NcursesConsole::TooSmall() const { return LINES < kRows || COLS < kCols; }

void NcursesConsole::ShowTooSmall() {
  erase();
  attrset(A_NORMAL);
  mvaddstr(0, 0, TooSmallText());
  curs_set(0);
  refresh();
  too_small_shown_ = true;
}

uint64_t NcursesConsole::CursesAttr(const Attr& a) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (a.blink) attrs |= A_BLINK;
  if (monochrome() || !colors_) {
    if ((a.bg & 7) != kBlack) attrs |= A_REVERSE;
    if (a.fg & kBright) attrs |= A_BOLD;
  } else {
    bool sixteen = max_colors_ >= 16;
    short fg = kCursesColor[a.fg & 7];
    short bg = kCursesColor[a.bg & 7];
    if (a.fg & kBright) {
      if (sixteen) fg = static_cast<short>(fg + 8);
      else attrs |= A_BOLD;
    }
    if ((a.bg & kBright) && sixteen) bg = static_cast<short>(bg + 8);
    int id = fg * 16 + bg;
    auto it = pairs_.find(id);
    if (it != pairs_.end()) {
      pair = it->second;
    } else if (next_pair_ < COLOR_PAIRS) {
      pair = next_pair_++;
      init_pair(pair, fg, bg);
      pairs_[id] = pair;
    }
  }
  return (static_cast<uint64_t>(pair) << 32) | attrs;
}

void NcursesConsole::Draw() {
  if (too_small_shown_) {
    too_small_shown_ = false;
    full_redraw_ = true;
    erase();
  }
  if (full_redraw_) {
    MarkAllDirty();
    clearok(stdscr, TRUE);
    full_redraw_ = false;
  }
  for (int r = 0; r < kRows; ++r) {
    if (!dirty(r)) continue;
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = this->cell(r, c);
      wchar_t wc[2] = {
          static_cast<wchar_t>(cp850::ToCodePoint(static_cast<uint8_t>(cell.ch),
                                                  cp850::Controls::kGlyphs)),
          L'\0'};
      uint64_t packed = CursesAttr(cell.attr);
      cchar_t cc;
      setcchar(&cc, wc, static_cast<attr_t>(packed & 0xFFFFFFFFu),
               static_cast<short>(packed >> 32), nullptr);
      mvadd_wch(r, c, &cc);  // the bottom-right cell reports ERR but is drawn
    }
  }
  ClearDirty();
}

void NcursesConsole::Refresh() {
  if (TooSmall()) {
    ShowTooSmall();
    return;
  }
  Draw();
  int row = cursor_row(), col = cursor_col();
  bool on_screen = row >= 0 && row < kRows && col >= 0 && col < kCols;
  int vis = 0;
  if (cursor_visible() && on_screen) {
    switch (cursor_shape()) {
      case CursorShape::kNone: vis = 0; break;
      case CursorShape::kUnderline: case CursorShape::kLowerHalf: vis = 1; break;
      case CursorShape::kFull: case CursorShape::kUpperHalf: vis = 2; break;
    }
  }
  if (on_screen) move(row, col);
  if (curs_set(vis) == ERR && vis == 2) curs_set(1);
  refresh();
}

Key NcursesConsole::Read(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  // Waits are cut in slices so that a stop signal is seen soon.
  constexpr int kSliceMs = 200;
  while (true) {
    if (g_stop_signal != 0) {
      set_input_ended();
      return key::kScriptEnd;
    }
    Refresh();
    int wait = kSliceMs;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      if (wait > kSliceMs) wait = kSliceMs;
    }
    timeout(wait);
    wint_t ch = 0;
    errno = 0;
    const auto asked = Clock::now();
    int rc = get_wch(&ch);
    timeout(-1);
    if (rc == ERR) {
      if (errno == EINTR || g_stop_signal != 0) continue;
      if (timeout_ms >= 0) return 0;  // the time ran out
      // A slice that passed without a key, or (answered at once) the end
      // of input: the terminal is gone.
      if (Clock::now() - asked >= std::chrono::milliseconds(wait / 2)) continue;
      set_input_ended();
      return key::kScriptEnd;
    }
    if (rc == KEY_CODE_YES && ch == KEY_RESIZE) {
      full_redraw_ = true;
      continue;  // redrawn (or the message shown) at the top of the loop
    }
    if (TooSmall()) continue;  // keys typed over the message are dropped
    Key k = KeyFromCurses(rc == KEY_CODE_YES, static_cast<uint32_t>(ch));
    if (k != 0) return k;
    if (timeout_ms >= 0 && Clock::now() >= deadline) return 0;
  }
}

Key NcursesConsole::GetKey() {
  if (input_ended()) return key::kScriptEnd;
  if (!pending_.empty()) {
    Key k = pending_.front();
    pending_.pop_front();
    return k;
  }
  return Read(-1);
}

bool NcursesConsole::WaitKey(int ms, Key* k) {
  Key got = 0;
  if (!pending_.empty()) {
    got = pending_.front();
    pending_.pop_front();
  } else if (!input_ended()) {
    got = Read(ms < 0 ? 0 : ms);
  }
  if (got == 0 || got == key::kScriptEnd) return false;
  if (k) *k = got;
  return true;
}

bool NcursesConsole::KeyReady() {
  if (!pending_.empty()) return true;
  if (input_ended()) return false;
  Key k = Read(0);
  if (k == 0) return false;
  pending_.push_back(k);
  return true;
}

}  // namespace declarix::console
