// The multi-line text editor: typing with wrap at the width, insert and
// overwrite, cursor keys, joining and splitting lines, the line and word
// commands, keeping with Ctrl-W and abandoning with Escape.

#include "platform/console/text_editor.h"

#include <gtest/gtest.h>

namespace declarix::console {
namespace {

using Lines = std::vector<std::string>;

void Type(TextEditor& ed, std::string_view text) {
  bool kept = false;
  for (char c : text) ASSERT_TRUE(ed.Key(CharKey(c), &kept));
}

void Press(TextEditor& ed, std::initializer_list<Key> keys) {
  bool kept = false;
  for (Key k : keys) ASSERT_TRUE(ed.Key(k, &kept));
}

TEST(TextEditor, TypingWrapsAtTheWidthByWords) {
  TextEditor ed({}, 10);
  Type(ed, "uno dos tres cuatro");
  // "uno dos " holds 8; "tres" would pass 10.
  EXPECT_EQ(ed.Lines(), (Lines{"uno dos", "tres", "cuatro"}));
  EXPECT_EQ(ed.row(), 2);
  EXPECT_EQ(ed.col(), 6);
  // A word longer than the width is cut.
  TextEditor long_word({}, 4);
  Type(long_word, "abcdefghij");
  EXPECT_EQ(long_word.Lines(), (Lines{"abcd", "efgh", "ij"}));
}

TEST(TextEditor, InsertingInAWrappedParagraphPushesWordsOn) {
  TextEditor ed({}, 10);
  Type(ed, "aaa bbb ccc ddd");
  ASSERT_EQ(ed.Lines(), (Lines{"aaa bbb", "ccc ddd"}));
  Press(ed, {key::kUp, key::kHome});
  Type(ed, "xx ");
  EXPECT_EQ(ed.Lines(), (Lines{"xx aaa bbb", "ccc ddd"}));
  Type(ed, "y ");
  EXPECT_EQ(ed.Lines(), (Lines{"xx y aaa", "bbb ccc", "ddd"}));
}

TEST(TextEditor, InsertAndOverwrite) {
  TextEditor ed({"abcdef"}, 20);
  Press(ed, {key::kRight, key::kRight});
  Type(ed, "X");
  EXPECT_EQ(ed.Lines(), (Lines{"abXcdef"}));
  Press(ed, {key::kIns});
  EXPECT_FALSE(ed.insert());
  Type(ed, "YZ");
  EXPECT_EQ(ed.Lines(), (Lines{"abXYZef"}));
  Press(ed, {key::kEnd});
  Type(ed, "!");  // past the end overwrite appends
  EXPECT_EQ(ed.Lines(), (Lines{"abXYZef!"}));
}

TEST(TextEditor, EnterBackspaceAndDeleteSplitAndJoinLines) {
  TextEditor ed({"hola mundo"}, 20);
  Press(ed, {key::kRight, key::kRight, key::kRight, key::kRight, key::kEnter});
  EXPECT_EQ(ed.Lines(), (Lines{"hola", " mundo"}));
  EXPECT_EQ(ed.row(), 1);
  EXPECT_EQ(ed.col(), 0);
  Press(ed, {key::kBackspace});
  EXPECT_EQ(ed.Lines(), (Lines{"hola mundo"}));
  EXPECT_EQ(ed.col(), 4);
  Press(ed, {key::kDel});
  EXPECT_EQ(ed.Lines(), (Lines{"holamundo"}));
  Press(ed, {key::kEnd, key::kDel});  // nothing after the last line
  EXPECT_EQ(ed.Lines(), (Lines{"holamundo"}));
}

TEST(TextEditor, CursorKeysStayInsideTheText) {
  TextEditor ed({"ab", "cdef", ""}, 20);
  Press(ed, {key::kUp, key::kLeft});
  EXPECT_EQ(ed.row(), 0);
  EXPECT_EQ(ed.col(), 0);
  Press(ed, {key::kDown, key::kEnd});
  EXPECT_EQ(ed.col(), 4);
  Press(ed, {key::kUp});  // a shorter line: the cursor comes to its end
  EXPECT_EQ(ed.col(), 2);
  Press(ed, {key::kRight});  // past the end: the next line
  EXPECT_EQ(ed.row(), 1);
  EXPECT_EQ(ed.col(), 0);
  Press(ed, {key::kPgDn});
  EXPECT_EQ(ed.row(), 2);
  Press(ed, {key::kPgUp});
  EXPECT_EQ(ed.row(), 0);
}

TEST(TextEditor, LineAndWordCommandsAndReformat) {
  TextEditor ed({"primera", "segunda linea", "tercera"}, 20);
  Press(ed, {key::kDown, key::kCtrlY});
  EXPECT_EQ(ed.Lines(), (Lines{"primera", "tercera"}));
  TextEditor words({"borra esta palabra"}, 30);
  Press(words, {key::kRight, key::kRight, key::kRight, key::kRight, key::kRight, key::kRight,
                key::kCtrlT});
  EXPECT_EQ(words.Lines(), (Lines{"borra palabra"}));
  // A paragraph cut short by deleting is wrapped again by Ctrl-B.
  TextEditor para({}, 10);
  Type(para, "aaa bbb ccc ddd");
  Press(para, {key::kUp, key::kHome, key::kDel, key::kDel, key::kDel, key::kDel});
  ASSERT_EQ(para.Lines(), (Lines{"bbb", "ccc ddd"}));
  Press(para, {key::kCtrlB});
  EXPECT_EQ(para.Lines(), (Lines{"bbb ccc", "ddd"}));
}

TEST(TextEditor, CtrlWKeepsAndEscapeAbandons) {
  for (Key end : {key::kCtrlW, key::kEscape}) {
    MemoryConsole con;
    TextEditor ed({"texto"}, 20);
    con.Type("nuevo ");
    con.Press(end);
    const bool kept = ed.Edit(con, Rect{7, 16, 22, 35}, Attr());
    EXPECT_EQ(kept, end == key::kCtrlW);
    EXPECT_EQ(ed.Lines(), end == key::kCtrlW ? Lines{"nuevo texto"} : Lines{"texto"});
    if (kept) {
      EXPECT_EQ(con.Text(7, 16, 11), "nuevo texto");
    }
  }
  // The end of input abandons too.
  MemoryConsole con;
  TextEditor ed({"texto"}, 20);
  con.Type("x");
  EXPECT_FALSE(ed.Edit(con, Rect{7, 16, 22, 35}, Attr()));
  EXPECT_EQ(ed.Lines(), Lines{"texto"});
}

}  // namespace
}  // namespace declarix::console
