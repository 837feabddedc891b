// Shell: the screen state of one workstation, beside its Session.
//
// The Session holds the shared variables of the program; the Shell adds what
// only screens need: the console, the input-form state shared by all forms
// (confirm mode, insert mode, hot keys), the fields added by F_GET and not
// yet read, the window stack, the saved menu screen, the colour scheme and
// the variables of the screen kit. Every routine of the kit (kit.h) takes
// the Shell as its first argument.
//
// Settings file: every setting (a Settings member, name MMEM...) is saved to
// and loaded from RENMEMOR.MEM in the data directory through one table of
// names, types and members (context.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "platform/console/console.h"
#include "platform/console/form.h"
#include "platform/os/memfile.h"
#include "platform/status.h"
#include "store/session.h"

namespace declarix::shell {

// Where F_PANTA takes the screen templates from: the texts table RENTEXTO,
// keyed by a two-character code.
class TemplateSource {
 public:
  virtual ~TemplateSource() = default;
  // The template `code`: the text of its first record (the title) and of the
  // records that follow it (the lines; at most 17 are used), each as the
  // table holds it (fixed width, code page 850). False when the code is not
  // in the table. The source leaves the table's selection as it found it.
  virtual bool Template(std::string_view code, std::string* title,
                        std::vector<std::string>* lines) = 0;
};

// Colour sets of the screens (Console::SetColor).
struct ColorScheme {
  console::ColorSet normal;  // text; the edited field; other fields
  console::ColorSet window;  // frames and titles of windows
  console::ColorSet banner;  // the title banner
};

// Colour strings of the scheme used when MMEMCOLOR is "+".
inline constexpr char kNormalColors[] = "N/W,GR+/B+,,,W/B";
inline constexpr char kWindowColors[] = "B/W,GR+/B+,,,W/B";
inline constexpr char kBannerColors[] = "R/W,GR+/B+,,,W/R";
// The terminal's own colours, used throughout when MMEMCOLOR is "-".
inline constexpr char kMonoColors[] = "W/N,N/W,,,N/W";

struct Shell {
  Shell(Session& session, console::Console& console);
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  Session& s;
  console::Console& con;
  console::FormEnv env;  // confirm mode, insert mode, hot keys of every form
  console::Form gets;    // fields added by F_GET, read by ReadGets
  TemplateSource* templates = nullptr;  // F_PANTA's texts (RENTEXTO)
  ColorScheme colors;

  // Window stack: saved contents (A_VENTANA) and rectangle (A_MARCO) of each
  // open window, the last one on top. Both grow and shrink together.
  std::vector<console::Region> A_VENTANA;
  std::vector<console::Rect> A_MARCO;
  // The framed empty menu screen, restored before each menu is drawn.
  console::Region MPANTAMENU;
  // The caller's entry screen (rows 2-24), restored by the declarant prompt.
  console::Region MPANTAENTR;
  // Whether the search window of the family prompt is open (the prompt
  // closes it before it goes on).
  bool search_window_open = false;

  // Variables of the kit.
  std::string M_SALTO = " ";  // "+" once the skip key ended a form
  std::string MPASA = " ";    // "+" after the Escape handlers (element dialogue state)
  Money MOPERANDO;            // calculator: operand being typed
  std::string MOPERADOR = "+";  // calculator: pending operator
  Money MTOTAL_CAL;           // calculator: running total
  std::string MCAMPOGET;      // calculator: name of the field it was opened on
  console::Key calc_key = 0;  // the key that ended the calculator's operand
};

// Chooses the colour scheme from MMEMCOLOR ("+" colour, when the terminal has
// colours; anything else the monochrome set) and selects its normal colours.
void SelectColorScheme(Shell& sh);

// ---- Settings file ----------------------------------------------------------

inline constexpr char kSettingsFile[] = "RENMEMOR.MEM";

// Every setting that has a value, as memory variables (settings without a
// value, such as a missing MMEMCONFIR, are left out).
std::vector<os::MemVar> SettingsToMem(const Settings& settings);
// Applies the variables to *settings: each known name replaces its setting,
// unknown names are ignored. A known name with the wrong type, or a whole-
// number setting holding a fraction, gives Corruption and changes nothing.
Status SettingsFromMem(const std::vector<os::MemVar>& vars, Settings* settings);

// Saves all settings to `path` (temporary file and rename).
Status SaveSettings(const Settings& settings, const std::string& path);
// Loads `path` on top of *settings; on any failure *settings is unchanged.
Status LoadSettings(const std::string& path, Settings* settings);
// The same on the session's data directory (RENMEMOR.MEM).
Status SaveSettings(const Session& s);
Status LoadSettings(Session& s);

}  // namespace declarix::shell
