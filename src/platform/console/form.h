// Form: input fields read in one go.
//
// A form is a list of fields, each at a row and column, editing one variable
// of the caller through a picture mask (picture.h), with an optional
// pre-validation (`when`: false skips the field) and validation (`valid`:
// false keeps the cursor in the field). Read() runs the fields in order:
//
//   Enter, Tab, Down   next field (Enter on the last field ends the form;
//                      Down on the last field stays in it)
//   Up, Shift-Tab      previous field (stays on the first)
//   PgDn, PgUp, Ctrl-W end the form (after the validation of the field)
//   Left, Right, Home, End, Backspace, Del   edit inside the field
//   Ins                insert / overwrite (the mode stays for later fields)
//   Escape             nothing, unless a handler is bound to it
// With confirm mode off a field is also left as soon as it is full.
//
// Key handlers (FormEnv::keys) are looked up before any of this, for every
// key: a handler is run instead of the key's own action. It gets the running
// form, may change the field's variable (the field shows the new value when
// the handler returns) and may end the form with End(). Handlers stay bound
// across forms until someone unbinds them, as the program's hot keys do.
//
// The field's variable is written when the field is left (and before a
// handler runs), so validations and handlers always see what was typed.
// A date that is not a real day (31-02-18) or a number the mask cannot read
// keeps the cursor in the field, as a refused validation does.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "base/date.h"
#include "base/money.h"
#include "platform/console/console.h"
#include "platform/console/picture.h"

namespace declarix::console {

class Form;

// A pre-validation or validation.
using Check = std::function<bool(Form&)>;
// A key handler.
using KeyHandler = std::function<void(Form&)>;

// The variable a field edits. Numbers may be Money (amounts, with the
// decimals of the mask) or whole numbers.
using Binding = std::variant<std::string*, Money*, int64_t*, int*, Date*>;

struct Field {
  int row = 0;
  int col = 0;
  Binding var = static_cast<std::string*>(nullptr);
  std::string picture;  // mask; see picture.h. Dates need none.
  std::string name;     // the variable's name as the program writes it ("A_ELEMENTO[5]")
  Check when;           // pre-validation; none: always editable
  Check valid;          // validation; none: always accepted
  bool allow_negative = false;  // numbers: '-' may be typed
  int width = 0;        // text without a template: width (0: the value's length)

  bool numeric() const;
  bool is_date() const { return std::holds_alternative<Date*>(var); }
  bool is_text() const { return std::holds_alternative<std::string*>(var); }
  // The variable's value. number() of a text is 0; text() of a number is its
  // display with the mask.
  Money number() const;
  std::string text() const;
  Date date() const;
  // Blank text, zero number or empty date.
  bool empty() const;
  // Write the variable (whole-number variables take the amount rounded half
  // away from zero). A setter of another kind does nothing.
  void SetNumber(Money v);
  void SetText(std::string v);
  void SetDate(Date d);

  Picture MakePicture() const;
};

// Keys bound to handlers while forms run.
class KeyBindings {
 public:
  void Bind(Key k, KeyHandler h);
  void Unbind(Key k);
  bool bound(Key k) const { return map_.count(k) != 0; }
  // A copy of the handler (empty when unbound), so that a handler may unbind
  // itself while it runs.
  KeyHandler Find(Key k) const;
  void Clear() { map_.clear(); }

 private:
  std::map<Key, KeyHandler> map_;
};

// The state every form of the workstation shares.
struct FormEnv {
  bool confirm = false;  // confirm mode: a full field waits for Enter
  bool insert = false;   // insert mode, toggled by Ins
  KeyBindings keys;
  // Called when the form refuses to leave a field because the date or the
  // number typed is not valid (the shell beeps there).
  std::function<void()> refuse;
};

enum class ReadEnd {
  kCompleted,   // passed the last field, or PgDn / PgUp / Ctrl-W
  kEnded,       // a handler or a (pre-)validation called End()
  kInputEnded,  // no more keys will come (test script over, terminal gone)
};

struct ReadResult {
  ReadEnd end = ReadEnd::kCompleted;
  Key last_key = 0;   // the key that ended the form (or the handler's key)
  int code = 0;       // the code given to End()
  bool updated = false;  // some variable was changed by typing
};

class Form {
 public:
  Form(Console& con, FormEnv& env) : con_(con), env_(env) {}
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Adds a field and shows its value at once in the unselected colour.
  // The reference stays valid until the fields are cleared.
  Field& Add(Field f);
  size_t size() const { return fields_.size(); }
  Field& field(size_t i) { return fields_.at(i); }
  // Forgets the fields (they stay on the screen). Called during a read, it
  // ends the form.
  void Clear();

  // Reads the fields; the form is empty afterwards, ready for the next group.
  // With no field the form ends at once (kCompleted).
  ReadResult Read();

  // ---- For pre-validations, validations and handlers --------------------
  bool reading() const { return reading_; }
  Field& current() { return fields_.at(current_); }
  size_t current_index() const { return current_; }
  // The key being handled, or the last key read.
  Key key() const { return last_key_; }
  // Ends the form once the running callback returns.
  void End(int code = 0);
  bool ended() const { return ended_; }
  // Shows field i again from its variable.
  void Show(size_t i);
  Console& console() { return con_; }
  FormEnv& env() { return env_; }

 private:
  enum class Exit { kNext, kPrev, kDown, kWrite, kEnded, kInputEnded };
  struct Edit;  // the field being edited (form.cpp)

  Exit EditField(Field& f);
  // Leaves the field: checks and writes the variable, runs the validation.
  // False keeps the cursor in the field.
  bool Leave(Field& f, Edit& e);
  void Display(const Field& f, const std::string& shown, bool active);

  Console& con_;
  FormEnv& env_;
  std::deque<Field> fields_;
  size_t current_ = 0;
  bool reading_ = false;
  bool ended_ = false;
  int end_code_ = 0;
  bool updated_ = false;
  Key last_key_ = 0;
};

}  // namespace declarix::console
