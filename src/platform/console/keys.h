// Key codes of the console keyboard.
//
// A printable key is its code page 850 byte (0x20-0xFF, 'ñ' is 0xA4); the
// other keys have codes above 0xFF. Use CharKey('+') to turn a character of
// a text into its key.
#pragma once

#include <string>

namespace declarix::console {

using Key = int;

namespace key {
inline constexpr Key kEnter = 0x100;
inline constexpr Key kEscape = 0x101;
inline constexpr Key kBackspace = 0x102;
inline constexpr Key kTab = 0x103;
inline constexpr Key kShiftTab = 0x104;
inline constexpr Key kIns = 0x105;
inline constexpr Key kDel = 0x106;
inline constexpr Key kHome = 0x107;
inline constexpr Key kEnd = 0x108;
inline constexpr Key kPgUp = 0x109;
inline constexpr Key kPgDn = 0x10A;
inline constexpr Key kUp = 0x10B;
inline constexpr Key kDown = 0x10C;
inline constexpr Key kLeft = 0x10D;
inline constexpr Key kRight = 0x10E;
inline constexpr Key kCtrlW = 0x10F;  // ends an input form, as PgDn
inline constexpr Key kF1 = 0x110;     // kF1 + n - 1 is Fn, n = 1 .. 10
inline constexpr Key kF10 = kF1 + 9;
// Commands of the text editor.
inline constexpr Key kCtrlY = 0x120;  // delete the line
inline constexpr Key kCtrlT = 0x121;  // delete the word
inline constexpr Key kCtrlB = 0x122;  // reformat the paragraph
// No more input: the key script of a test ran out, or the terminal is gone.
// Every loop that waits for keys must end when it sees it.
inline constexpr Key kScriptEnd = 0x1FF;
}  // namespace key

inline constexpr Key CharKey(char c) { return static_cast<unsigned char>(c); }
// True for the keys that type a character (0x20-0xFF).
inline constexpr bool IsCharKey(Key k) { return k >= 0x20 && k <= 0xFF && k != 0x7F; }
inline constexpr Key FunctionKey(int n) { return key::kF1 + n - 1; }

// "Enter", "F3", "'+'": for test failures and diagnostics.
std::string KeyName(Key k);

}  // namespace declarix::console
