/*
 * Runs an input form over a Console: each Field binds one caller variable of a variant type, and
 * its Picture turns the value into a fixed-width text buffer and back. Read() walks the fields by
 * position and direction, calling EditField for each field whose `when` allows it. EditField owns
 * a Form::Edit buffer, applies keys to it, and sends bound keys to FormEnv::keys handlers. Leave()
 * parses the buffer back into the variable and runs `valid`. The flags reading_, ended_, updated_
 * and last_key_ are shared by these steps and by the callbacks, which reach them through End(),
 * key() and current(). Every Read() empties the field list before it returns.
 */
#include "platform/console/form.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/os/cp850.h"

namespace declarix::console {

// ---- Field ------------------------------------------------------------------

bool Field::numeric() const {
  // Only Money, int64_t and int bindings count as numbers; string and Date bindings do not.
  return std::holds_alternative<Money*>(var) || std::holds_alternative<int64_t*>(var) ||
         std::holds_alternative<int*>(var);
}

Money Field::number() const {
  // A null pointer reads as zero, and whole numbers become Money::Units of the same value.
  if (auto p = std::get_if<Money*>(&var)) return *p ? **p : Money();
  if (auto p = std::get_if<int64_t*>(&var)) return *p ? Money::Units(**p) : Money();
  if (auto p = std::get_if<int*>(&var)) return *p ? Money::Units(**p) : Money();
  return Money();
}

std::string Field::text() const {
  // A null string pointer reads as an empty string; numbers are rendered through the field's own
  // mask.
  if (auto p = std::get_if<std::string*>(&var)) return *p ? **p : std::string();
  if (is_date()) return date().ToDmy(false);
  if (numeric()) return MakePicture().Format(number());
  return std::string();
}

Date Field::date() const {
  if (auto p = std::get_if<Date*>(&var)) return *p ? **p : Date();
  return Date();
}

bool Field::empty() const {
  // A text that is empty or holds only blanks counts as empty.
  if (is_text()) return text().find_first_not_of(' ') == std::string::npos;
  if (is_date()) return date().empty();
  return number().is_zero();
}

void Field::SetNumber(Money v) {
  if (auto p = std::get_if<Money*>(&var)) {
    if (*p) **p = v;
  } else if (auto p = std::get_if<int64_t*>(&var)) {
    // Whole numbers take the cents rounded half away from zero: 12.50 is 1250 cents and gives 13,
    // and -12.50 gives -13.
    if (*p) **p = DivRoundHalfAway(v.cents(), 100);
  } else if (auto p = std::get_if<int*>(&var)) {
    if (*p) **p = static_cast<int>(DivRoundHalfAway(v.cents(), 100));
  }
}

void Field::SetText(std::string v) {
  if (auto p = std::get_if<std::string*>(&var))
    if (*p) **p = std::move(v);
}

void Field::SetDate(Date d) {
  if (auto p = std::get_if<Date*>(&var))
    if (*p) **p = d;
}

Picture Field::MakePicture() const {
  if (is_date()) return Picture::DateMask();
  if (numeric()) return Picture::Number(picture, std::holds_alternative<Money*>(var));
  int w = width;
  // A text field with no width and an empty value gets a zero-width picture, so nothing in it is
  // editable.
  if (w <= 0) w = static_cast<int>(text().size());
  return Picture::Text(picture, w);
}

// ---- KeyBindings ------------------------------------------------------------

void KeyBindings::Bind(Key k, KeyHandler h) {
  // Binding an empty handler removes the key, the same as Unbind.
  if (h) map_[k] = std::move(h);
  else map_.erase(k);
}

void KeyBindings::Unbind(Key k) { map_.erase(k); }

KeyHandler KeyBindings::Find(Key k) const {
  auto it = map_.find(k);
  // The handler is returned by value, so it outlives a later erase of its map entry.
  return it == map_.end() ? KeyHandler() : it->second;
}

// ---- The field being edited ------------------------------------------------

struct Form::Edit {
  Picture pic;
  std::string buf;
  int cur = 0;
  bool changed = false;
  // Set by Load for every number field, and for masks asking to clear on the first key.
  bool clear_pending = false;  // the first character typed clears the field
  bool typeout = false;        // typing went past the last position

  int width() const { return pic.width(); }
  int first() const {
    for (int i = 0; i < width(); ++i)
      if (pic.editable(i)) return i;
    // With no editable position this returns 0, which is why has_editable() checks that position
    // again.
    return 0;
  }
  int last() const {
    for (int i = width() - 1; i >= 0; --i)
      if (pic.editable(i)) return i;
    return 0;
  }
  int next(int p) const {
    for (int i = p + 1; i < width(); ++i)
      if (pic.editable(i)) return i;
    // -1 means p is the last editable position.
    return -1;
  }
  int prev(int p) const {
    for (int i = p - 1; i >= 0; --i)
      if (pic.editable(i)) return i;
    return -1;
  }
  bool has_editable() const { return width() > 0 && pic.editable(first()); }
  // Insertion and deletion shift characters only inside one section: the
  // whole field, or for numbers the integer part and the decimals apart.
  bool same_section(int a, int b) const {
    if (pic.kind() != Picture::Kind::kNumber || pic.point() < 0) return true;
    return (a < pic.point()) == (b < pic.point());
  }
  void Load(const Field& f) {
    pic = f.MakePicture();
    // Whole-number bindings are formatted from the rounded integer rather than from Money, so the
    // mask shows no decimals for them.
    if (f.is_date()) buf = pic.Format(f.date());
    else if (std::holds_alternative<Money*>(f.var)) buf = pic.Format(f.number());
    else if (f.numeric()) buf = pic.Format(DivRoundHalfAway(f.number().cents(), 100));
    else buf = pic.Format(f.text());
    cur = first();
    changed = false;
    clear_pending = pic.kind() == Picture::Kind::kNumber || pic.clear_on_first_key();
    typeout = false;
  }
  void Moved() {
    clear_pending = false;
    typeout = false;
  }
  void BlankAll() {
    for (int i = 0; i < width(); ++i)
      if (pic.editable(i)) buf[i] = ' ';
    FixSeparators();
  }
  // Number fields show a thousands separator only with a digit on its left.
  void FixSeparators() {
    if (pic.kind() != Picture::Kind::kNumber) return;
    bool digit_left = false;
    // Separators are only fixed left of the decimal point; for "1,234" the comma stays, but with
    // the digits "  12" it turns blank.
    int end = pic.point() >= 0 ? pic.point() : width();
    for (int i = 0; i < end; ++i) {
      if (pic.editable(i)) {
        if (cp850::IsDigit(buf[i])) digit_left = true;
      } else if (pic.slot(i) == ',') {
        buf[i] = digit_left ? ',' : ' ';
      }
    }
  }
  void InsertAt(int p, char c) {
    // Shift right the characters from p to the end of its section.
    int end = p;
    // The character in the last slot of the section is lost: inserting 'x' at 1 into "abc " gives
    // "axbc".
    for (int q = next(p); q >= 0 && same_section(p, q); q = next(q)) end = q;
    for (int q = end; q != p; q = prev(q)) buf[q] = buf[prev(q)];
    buf[p] = c;
  }
  void DeleteAt(int p) {
    int q = p;
    // Characters after p shift one slot left within the section, and the freed last slot becomes a
    // blank.
    for (int n = next(q); n >= 0 && same_section(p, n); n = next(n)) {
      buf[q] = buf[n];
      q = n;
    }
    buf[q] = ' ';
    FixSeparators();
  }
  // After a character was put at cur.
  void Advance() {
    changed = true;
    FixSeparators();
    int n = next(cur);
    // At the last editable position the cursor stays put and typeout marks that the field is full.
    if (n < 0) typeout = true;
    else cur = n;
  }
  void Put(char c, bool insert) {
    if (insert) InsertAt(cur, c);
    else buf[cur] = c;
    Advance();
  }
  // '.' in a number: the integer part typed so far goes to the right of the
  // point and the cursor to the first decimal.
  void ToDecimals() {
    if (clear_pending) BlankAll();
    clear_pending = false;
    typeout = false;
    std::string typed;
    std::vector<int> slots;
    for (int i = 0; i < pic.point(); ++i)
      if (pic.editable(i)) {
        slots.push_back(i);
        if (buf[i] != ' ') typed.push_back(buf[i]);
      }
    // Blanks typed between digits are dropped: with four integer slots, "12  " becomes "  12",
    // right-aligned before the point.
    size_t pad = slots.size() >= typed.size() ? slots.size() - typed.size() : 0;
    for (size_t k = 0; k < slots.size(); ++k)
      buf[slots[k]] = k < pad ? ' ' : typed[k - pad];
    changed = true;
    FixSeparators();
    int n = next(pic.point());
    if (n >= 0) cur = n;
  }
  // Number fields: '-' only in front of every digit, once.
  bool MinusAllowed() const {
    // Example: in "  5 " with the cursor after the 5, '-' is refused because a digit lies to its
    // left.
    if (buf.find('-') != std::string::npos) return false;
    for (int i = 0; i < cur; ++i)
      if (pic.editable(i) && buf[i] != ' ') return false;
    return pic.point() < 0 || cur < pic.point();
  }
};

// ---- Form -------------------------------------------------------------------

Field& Form::Add(Field f) {
  // fields_ is a deque, so push_back keeps earlier Field references valid.
  fields_.push_back(std::move(f));
  Show(fields_.size() - 1);
  return fields_.back();
}

void Form::Clear() {
  if (reading_) {  // the form ends and forgets its fields when the callback returns
    ended_ = true;
    return;
  }
  fields_.clear();
}

void Form::End(int code) {
  ended_ = true;
  end_code_ = code;
}

void Form::Show(size_t i) {
  // Shows the field through a throwaway Edit, so the unselected display matches the buffer editing
  // would start from.
  Edit e;
  e.Load(fields_.at(i));
  Display(fields_[i], e.buf, false);
}

void Form::Display(const Field& f, const std::string& shown, bool active) {
  con_.Say(f.row, f.col, shown, active ? con_.color().enhanced : con_.color().unselected);
}

ReadResult Form::Read() {
  ReadResult r;
  if (reading_) {  // a handler may not read the form that called it
    r.end = ReadEnd::kEnded;
    return r;
  }
  reading_ = true;
  ended_ = false;
  end_code_ = 0;
  updated_ = false;
  const int n = static_cast<int>(fields_.size());
  int pos = 0;
  int dir = +1;
  int left_pos = 0;     // the field last left
  bool bounce = false;  // Down past the last field: come back to it
  Exit how = Exit::kNext;
  while (true) {
    if (ended_) { how = Exit::kEnded; break; }
    // Going back past the first field lands on it and turns the direction forward again.
    if (pos < 0) { pos = 0; dir = +1; }
    if (pos >= n) {
      // With three fields, Down on field 2 gives pos 3; bounce sends it back to field 2 with dir
      // -1, so if that field's `when` now fails, the walk moves backward.
      if (bounce && n > 0) { pos = left_pos; dir = -1; bounce = false; continue; }
      how = Exit::kNext;
      break;
    }
    current_ = static_cast<size_t>(pos);
    Field& f = fields_[current_];
    if (f.when && !f.when(*this)) {
      // A pre-validation may call End(), so the end is checked before the field is skipped.
      if (ended_) { how = Exit::kEnded; break; }
      pos += dir;
      continue;
    }
    if (ended_) { how = Exit::kEnded; break; }
    Exit e = EditField(f);
    left_pos = pos;
    bounce = false;
    if (e == Exit::kEnded || e == Exit::kInputEnded || e == Exit::kWrite) { how = e; break; }
    if (e == Exit::kNext) { ++pos; dir = +1; }
    if (e == Exit::kDown) { ++pos; dir = +1; bounce = true; }
    if (e == Exit::kPrev) { --pos; dir = -1; }
  }
  r.end = how == Exit::kEnded ? ReadEnd::kEnded
        : how == Exit::kInputEnded ? ReadEnd::kInputEnded
        : ReadEnd::kCompleted;
  r.last_key = last_key_;
  r.code = end_code_;
  r.updated = updated_;
  // Whatever the outcome, the fields are forgotten and reading_ is reset, so the next Read()
  // starts fresh.
  reading_ = false;
  ended_ = false;
  fields_.clear();
  return r;
}

Form::Exit Form::EditField(Field& f) {
  Edit e;
  e.Load(f);
  Display(f, e.buf, true);
  while (true) {
    // With no editable position the cursor sits at the field's start.
    con_.SetCursor(f.row, f.col + (e.has_editable() ? e.cur : 0));
    con_.ShowCursor(true);
    Key k = con_.GetKey();
    last_key_ = k;
    if (k == key::kScriptEnd) {
      Display(f, e.buf, false);
      return Exit::kInputEnded;
    }
    // A bound key always takes the handler path, even keys such as Enter or character keys.
    if (KeyHandler h = env_.keys.Find(k)) {
      if (e.changed) {
        // What was typed reaches the variable before the handler looks at it.
        Money m;
        Date d;
        if (f.is_date()) {
          // A date or number that does not parse is not written; Load below then rebuilds the
          // buffer from the variable.
          if (Date::FromDmy(e.buf, &d)) { f.SetDate(d); updated_ = true; }
        } else if (f.numeric()) {
          if (e.pic.Parse(e.buf, &m)) { f.SetNumber(m); updated_ = true; }
        } else {
          f.SetText(e.buf);
          updated_ = true;
        }
      }
      h(*this);
      last_key_ = k;
      // Reloading makes the field show what the handler may have put into the variable.
      e.Load(f);
      if (ended_) {
        Display(f, e.buf, false);
        return Exit::kEnded;
      }
      Display(f, e.buf, true);
      continue;
    }
    const bool number = e.pic.kind() == Picture::Kind::kNumber;
    std::optional<Exit> exit;
    switch (k) {
      case key::kEnter: exit = Exit::kNext; break;
      case key::kDown: case key::kTab: exit = Exit::kDown; break;
      case key::kUp: case key::kShiftTab: exit = Exit::kPrev; break;
      case key::kPgDn: case key::kPgUp: case key::kCtrlW: exit = Exit::kWrite; break;
      // Escape does nothing here; a form leaves through it only when a handler is bound to it.
      case key::kEscape: break;  // leaves a form only through a handler
      case key::kIns: env_.insert = !env_.insert; break;
      case key::kLeft:
        if (int p = e.prev(e.cur); p >= 0) e.cur = p;
        e.Moved();
        break;
      case key::kRight:
        if (int p = e.next(e.cur); p >= 0) e.cur = p;
        e.Moved();
        break;
      case key::kHome:
        e.cur = e.first();
        e.Moved();
        break;
      case key::kEnd: {
        // After the last character; on a full field the cursor stays on the
        // last position as if typing had gone past it.
        int p = e.first();
        bool full = false;
        // With editable slots "ab  " the cursor goes to slot 2; with "abcd" it stays on slot 3 and
        // typeout is set.
        for (int i = e.first(); i >= 0; i = e.next(i)) {
          if (e.buf[i] == ' ') continue;
          int n = e.next(i);
          full = n < 0;
          p = full ? i : n;
        }
        e.cur = p;
        e.Moved();
        e.typeout = full;
        break;
      }
      case key::kDel:
        if (e.has_editable()) {
          e.DeleteAt(e.cur);
          e.changed = true;
        }
        e.Moved();
        break;
      case key::kBackspace:
        if (e.has_editable()) {
          // After typing has gone past the end, Backspace deletes the last character in place
          // instead of moving left first.
          if (e.typeout) {
            e.DeleteAt(e.cur);
            e.changed = true;
          } else if (int p = e.prev(e.cur); p >= 0) {
            e.cur = p;
            e.DeleteAt(e.cur);
            e.changed = true;
          }
        }
        e.Moved();
        break;
      default: {
        if (!IsCharKey(k) || !e.has_editable()) break;
        char c = static_cast<char>(k);
        if (number) {
          // '.' or ',' jump to the decimals only in masks that have decimals; otherwise they are
          // ignored as non-digits.
          if ((c == '.' || c == ',') && e.pic.decimals() > 0) {
            e.ToDecimals();
            break;
          }
          bool digit = cp850::IsDigit(c);
          if (!digit && !(c == '-' && f.allow_negative)) break;
          // The first digit or '-' replaces the whole value and starts it at the first position.
          if (e.clear_pending) {
            e.BlankAll();
            e.cur = e.first();
            e.clear_pending = false;
          }
          if (c == '-' && !e.MinusAllowed()) break;
          e.Put(c, env_.insert);
        } else {
          // Accept returns 0 when the mask refuses the character at that position, otherwise the
          // character to store.
          char out = e.pic.Accept(e.cur, c);
          if (out == 0) break;
          if (e.clear_pending) {
            e.BlankAll();
            e.cur = e.first();
            // Blanking moved the cursor to the first position, so the character is checked again
            // against that slot's rule.
            out = e.pic.Accept(e.cur, c);
            if (out == 0) break;
          }
          e.clear_pending = false;
          e.Put(out, env_.insert);
        }
        // In confirm mode a full field waits for a key that leaves it.
        if (e.typeout && !env_.confirm) exit = Exit::kNext;
        break;
      }
    }
    Display(f, e.buf, true);
    if (exit) {
      if (!Leave(f, e)) {
        // A validation that called End() still ends the form, even though it refused the field.
        if (ended_) return Exit::kEnded;
        Display(f, e.buf, true);
        continue;
      }
      Display(f, e.buf, false);
      return ended_ ? Exit::kEnded : *exit;
    }
  }
}

bool Form::Leave(Field& f, Edit& e) {
  if (e.changed) {
    if (f.is_date()) {
      Date d;
      if (!Date::FromDmy(e.buf, &d)) {
        if (env_.refuse) env_.refuse();
        return false;
      }
      f.SetDate(d);
    } else if (f.numeric()) {
      Money m;
      // A negative amount is refused for fields that do not allow '-', just as an unreadable one
      // is.
      if (!e.pic.Parse(e.buf, &m) || (m.cents() < 0 && !f.allow_negative)) {
        if (env_.refuse) env_.refuse();
        return false;
      }
      f.SetNumber(m);
    } else {
      f.SetText(e.buf);
    }
    updated_ = true;
    // Reloading re-formats the stored value, so the field shows it as the mask renders it.
    e.Load(f);
  }
  if (f.valid) {
    Display(f, e.buf, true);
    bool ok = f.valid(*this);
    // End() from the validation wins over its result: the field is left as accepted.
    if (ended_) {
      e.Load(f);
      Display(f, e.buf, false);
      return true;
    }
    if (!ok) {
      e.Load(f);
      return false;
    }
    e.Load(f);
  }
  return true;
}

}  // namespace declarix::console
