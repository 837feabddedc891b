// Code page 850: the character set of every text inside the program.
//
// One byte is one screen cell. Texts are kept, compared and stored as code
// page 850 bytes; they are converted to UTF-8 only where they meet the
// terminal (and in tests, which write their expectations as u8"..." strings).
//
//   0x00-0x7F  ASCII (0x00-0x1F and 0x7F are control codes; on the screen
//              they show the usual PC glyphs: 0x01 ☺ ... 0x1F ▼, 0x7F ⌂)
//   0x80-0xFF  accented letters (Ç ü é ... Á É Í Ó Ú Ñ á é í ó ú ñ ¿ ¡ º ª ·),
//              box drawing (░ ▒ ▓ │ ┤ ╣ ║ ╗ ╝ ┐ └ ┴ ┬ ├ ─ ┼ ╚ ╔ ╩ ╦ ╠ ═ ╬ ┘ ┌ █ ▄ ▀ ■)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace declarix::cp850 {

// How the control bytes 0x00-0x1F and 0x7F are turned into UTF-8.
enum class Controls {
  kKeep,    // as the same control code (text files, round trips)
  kGlyphs,  // as the PC screen glyphs (what a cell shows); 0x00 shows a blank
};

// The Unicode code point of one byte.
char32_t ToCodePoint(uint8_t byte, Controls controls = Controls::kKeep);
// The byte of a code point, or -1 when code page 850 has no such character.
// Control code points map to themselves; the screen glyphs of the control
// bytes are not mapped back (several of them are also real characters).
int FromCodePoint(char32_t cp);

// Whole strings.
std::string ToUtf8(std::string_view cp850, Controls controls = Controls::kKeep);
// Characters without a code page 850 byte become `replacement`; *lossless
// (when given) tells whether none was replaced. Malformed UTF-8 sequences
// count as replaced characters.
std::string FromUtf8(std::string_view utf8, char replacement = '?', bool* lossless = nullptr);

// Decodes one UTF-8 sequence at the start of `utf8`; returns its length in
// bytes (at least 1) and the code point in *cp (U+FFFD when malformed).
size_t DecodeUtf8(std::string_view utf8, char32_t* cp);
// Appends the UTF-8 form of a code point.
void AppendUtf8(char32_t cp, std::string* out);

// Case of the letters of code page 850 (ASCII and the accented letters that
// have both cases in the code page: ñ -> Ñ, á -> Á, ç -> Ç, ü -> Ü ...).
char ToUpper(char c);
std::string ToUpper(std::string_view text);
bool IsLetter(char c);
// The letter without its accent of an accented letter (Á -> A, à -> a,
// Ü -> U, Ñ -> N, Ç -> C); 0 for any other byte, ASCII letters included.
char PlainLetter(char c);
bool IsDigit(char c);

}  // namespace declarix::cp850

namespace declarix {

// Code page 850 text from a UTF-8 literal: Cp850(u8"¿ OPCION ?").
inline std::string Cp850(std::u8string_view utf8) {
  return cp850::FromUtf8(
      std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

namespace cp850_literals {
// u8"Borra Línea"_cp: the same, as a literal suffix.
inline std::string operator""_cp(const char8_t* s, size_t n) {
  return Cp850(std::u8string_view(s, n));
}
}  // namespace cp850_literals

}  // namespace declarix
