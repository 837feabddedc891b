// The terminal backend: key mapping, and a real terminal driven through tmux.
//
// The terminal run starts this same test program inside a tmux window with
// DX_NCURSES_DEMO=1, which makes NcursesDemo.Run draw a screen and echo the
// keys it gets; the test types into the window and reads it back.
#define NCURSES_WIDECHAR 1
#include "platform/console/ncurses_console.h"

#include <gtest/gtest.h>
#include <ncursesw/curses.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/os/cp850.h"

namespace declarix::console {
namespace {

TEST(NcursesKeys, TerminalKeysMapToProgramKeys) {
  struct Case {
    bool fkey;
    uint32_t code;
    Key want;
  } cases[] = {
      {false, '\r', key::kEnter},      {false, '\n', key::kEnter},
      {true, KEY_ENTER, key::kEnter},  {false, 27, key::kEscape},
      {false, 127, key::kBackspace},   {true, KEY_BACKSPACE, key::kBackspace},
      {false, '\t', key::kTab},        {true, KEY_BTAB, key::kShiftTab},
      {true, KEY_IC, key::kIns},       {true, KEY_DC, key::kDel},
      {true, KEY_HOME, key::kHome},    {true, KEY_END, key::kEnd},
      {true, KEY_PPAGE, key::kPgUp},   {true, KEY_NPAGE, key::kPgDn},
      {true, KEY_UP, key::kUp},        {true, KEY_LEFT, key::kLeft},
      {true, KEY_F(1), key::kF1},      {true, KEY_F(10), key::kF10},
      {false, 23, key::kCtrlW},        {false, '+', '+'},
      {false, U'ñ', 0xA4},             {false, U'¿', 0xA8},
      {false, U'€', 0},                {false, 1, 0},
      {true, KEY_F(11), 0},            {true, KEY_MOUSE, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyFromCurses(c.fkey, c.code), c.want) << c.code;
}

TEST(NcursesConsoleOpen, RefusesWithoutATerminal) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) GTEST_SKIP() << "running on a terminal";
  Status s;
  EXPECT_EQ(NcursesConsole::Open(&s), nullptr);
  EXPECT_TRUE(s.IsIOError()) << s.ToString();
}

// The program run inside tmux (only with DX_NCURSES_DEMO=1).
TEST(NcursesDemo, Run) {
  if (std::getenv("DX_NCURSES_DEMO") == nullptr) GTEST_SKIP() << "run by NcursesTmux only";
  Status s;
  auto con = NcursesConsole::Open(&s);
  ASSERT_NE(con, nullptr) << s.ToString();
  ColorSet set;
  ASSERT_TRUE(ParseColorSet("N/W,GR+/B+,,,W/B", &set));
  con->SetColor(set);
  con->Clear();
  con->Box(Rect{2, 0, 4, 79}, Cp850(u8"╔═╗║╝═╚║░"), Attr{kBlue, kLightGrey});
  con->Box(Rect{2, 0, 24, 79}, Cp850(u8"╔═╗║╝═╚║"), Attr{kBlue, kLightGrey});
  con->Say(3, 30, Cp850(u8" DEMO ÁÉÍÓÚÑ ¿? "), Attr{kRed, kLightGrey});
  con->Say(24, 70, "ESQUINA", Attr{kBlue, kLightGrey});
  con->Say(10, 4, "TECLA: ");
  while (true) {
    Key k = con->GetKey();
    if (k == 'q' || k == key::kScriptEnd) break;
    std::string shown = KeyName(k);
    shown.resize(20, ' ');
    con->Say(10, 4, "TECLA: " + shown);
  }
  // Ctrl-C ended the input; the program leaves through its own path, the
  // terminal restored, with the status of the signal.
  const int sig = StopSignal();
  con.reset();
  if (sig != 0) std::_Exit(128 + sig);
}

std::string SelfPath() {
  std::array<char, 4096> buf{};
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

class NcursesTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    socket_ = "dx_console_" + std::to_string(::getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server");
  }
  int Tmux(const std::string& args) {
    return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  std::string Capture() {
    std::string cmd = "tmux -L " + socket_ + " capture-pane -p -t dx 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      std::array<char, 4096> buf;
      size_t n;
      while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
      pclose(p);
    }
    return out;
  }
  // Polls the window until it shows `text` (at most about 10 seconds).
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Start(int cols, int rows) {
    // The shell outlives the break key (a trap, not an ignored signal, so
    // that the program still gets it) and tells how the program ended.
    std::string cmd = "trap true INT; env DX_NCURSES_DEMO=1 LANG=C.UTF-8 '" + SelfPath() +
                      "' --gtest_filter=NcursesDemo.Run; echo DEMO-EXIT \\$?; sleep 60";
    ASSERT_EQ(Tmux("-f /dev/null new-session -d -s dx -x " + std::to_string(cols) + " -y " +
                   std::to_string(rows) + " \"" + cmd + "\""),
              0);
  }
  std::string socket_;
};

TEST_F(NcursesTmux, DrawsTheScreenTakesKeysAndRestoresTheTerminal) {
  Start(100, 30);
  ASSERT_TRUE(WaitFor("DEMO ÁÉÍÓÚÑ ¿?")) << Capture();
  std::string screen = Capture();
  // The 80 x 25 screen sits at the top-left corner, frame and all.
  EXPECT_NE(screen.find("╔═══"), std::string::npos) << screen;
  EXPECT_NE(screen.find("░░░"), std::string::npos) << screen;
  EXPECT_NE(screen.find("ESQUINA══╝"), std::string::npos) << screen;

  Tmux("send-keys -t dx a");
  EXPECT_TRUE(WaitFor("TECLA: 'a'")) << Capture();
  Tmux("send-keys -t dx F3");
  EXPECT_TRUE(WaitFor("TECLA: F3")) << Capture();
  Tmux("send-keys -t dx PPage");
  EXPECT_TRUE(WaitFor("TECLA: PgUp")) << Capture();
  Tmux("send-keys -t dx Escape");
  EXPECT_TRUE(WaitFor("TECLA: Escape")) << Capture();

  // Too small: a message instead of a broken screen; large again: redrawn.
  Tmux("resize-window -t dx -x 60 -y 20");
  EXPECT_TRUE(WaitFor("Ventana demasiado pequeña")) << Capture();
  Tmux("resize-window -t dx -x 90 -y 26");
  EXPECT_TRUE(WaitFor("DEMO ÁÉÍÓÚÑ")) << Capture();

  Tmux("send-keys -t dx q");
  EXPECT_TRUE(WaitFor("DEMO-EXIT 0")) << Capture();
  EXPECT_EQ(Capture().find("ESQUINA"), std::string::npos) << "screen not restored";
}

TEST_F(NcursesTmux, TheBreakKeyRestoresTheTerminal) {
  Start(80, 25);
  ASSERT_TRUE(WaitFor("DEMO ÁÉÍÓÚÑ")) << Capture();
  Tmux("send-keys -t dx C-c");
  EXPECT_TRUE(WaitFor("DEMO-EXIT 130")) << Capture();
  EXPECT_EQ(Capture().find("ESQUINA"), std::string::npos) << "screen not restored";
}

}  // namespace
}  // namespace declarix::console
