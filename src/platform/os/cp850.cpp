/*
 * Converts between code page 850 bytes and Unicode. A table gives the code point of each high
 * byte, and an optional glyph table gives the screen form of the control bytes. FromCodePoint
 * inverts the high table: a direct array, built on first use, serves code points below 0x100, and
 * a linear search serves the rest. UTF-8 encoding and decoding sit on top of these mappings for
 * whole strings, and unmappable or malformed input becomes a replacement byte. The upper-case and
 * letter tables are built once, on first use, from the same mappings.
 */
#include "platform/os/cp850.h"

#include <array>

namespace declarix::cp850 {

namespace {

// Code points of the bytes 0x80-0xFF.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Screen glyphs of the control bytes 0x00-0x1F (0x00 shows a blank).
constexpr char16_t kGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kGlyphDel = 0x2302;  // 0x7F

// Covers ASCII lowercase and the Latin-1 lowercase block from 0xE0 to 0xFE. The upper table relies
// on each of these sitting 0x20 above its capital.
bool IsLowerCodePoint(char32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7);
}

// Holds an upper-case byte and a letter flag for each byte. They are filled from ToCodePoint and
// FromCodePoint, so they agree with the conversion tables. A byte with no capital in code page 850
// maps to itself.
struct CaseTables {
  std::array<uint8_t, 256> upper{};
  std::array<bool, 256> letter{};
  CaseTables() {
    for (int b = 0; b < 256; ++b) {
      upper[b] = static_cast<uint8_t>(b);
      char32_t cp = ToCodePoint(static_cast<uint8_t>(b));
      bool is_upper_letter = (cp >= 'A' && cp <= 'Z') ||
                             (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7);
      letter[b] = is_upper_letter || IsLowerCodePoint(cp) || cp == 0xFF || cp == 0x0192 ||
                  cp == 0x0131;
      // The capital is the code point 0x20 below; for example, 'a' (0x61) gives 0x41.
      // FromCodePoint returns -1 when code page 850 lacks that capital, and the byte then stays as
      // it is.
      if (IsLowerCodePoint(cp) && cp != 0xDF) {
        int u = FromCodePoint(cp - 0x20);
        if (u >= 0) upper[b] = static_cast<uint8_t>(u);
      }
    }
  }
};

// A function-local static is initialised once, on the first call, even with concurrent callers.
const CaseTables& Cases() {
  static const CaseTables tables;
  return tables;
}

}  // namespace

char32_t ToCodePoint(uint8_t byte, Controls controls) {
  // High bytes always go through the table, whatever `controls` says; only 0x00-0x1F and 0x7F
  // change with the glyph mode.
  if (byte >= 0x80) return kHigh[byte - 0x80];
  if (controls == Controls::kGlyphs) {
    if (byte < 0x20) return kGlyphs[byte];
    if (byte == 0x7F) return kGlyphDel;
  }
  return byte;
}

int FromCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // Built on the first call with a code point of 0x80 or more.
  static const auto reverse = [] {
    // Direct table for the Latin-1 range; the few others are searched.
    std::array<int16_t, 256> latin1{};
    // -1 marks a code point below 0x100 that no byte maps to, so the direct lookup can also answer
    // "absent".
    latin1.fill(-1);
    for (int i = 0; i < 128; ++i)
      if (kHigh[i] < 0x100) latin1[kHigh[i]] = static_cast<int16_t>(0x80 + i);
    return latin1;
  }();
  if (cp < 0x100) return reverse[cp];
  // Code points at 0x100 or above are found by scanning all 128 entries.
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

size_t DecodeUtf8(std::string_view s, char32_t* cp) {
  auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  *cp = 0xFFFD;
  // An empty input returns 0, the only result below 1; *cp is already U+FFFD here, as it is for
  // every early return below.
  if (s.empty()) return 0;
  uint8_t c = b(0);
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  size_t len;
  char32_t v;
  char32_t min;
  // The high bits of the lead byte give the sequence length, and its low bits give the first value
  // bits. `min` is the smallest code point that needs this length.
  if ((c & 0xE0) == 0xC0) {
    len = 2; v = c & 0x1F; min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3; v = c & 0x0F; min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4; v = c & 0x07; min = 0x10000;
  } else {
    // A stray continuation byte or an invalid lead byte consumes one byte.
    return 1;
  }
  if (s.size() < len) return 1;
  for (size_t i = 1; i < len; ++i) {
    // Each following byte must be 10xxxxxx and adds six bits; for example, C3 A9 gives (0x03 << 6)
    // | 0x29 = 0xE9.
    if ((b(i) & 0xC0) != 0x80) return 1;
    v = (v << 6) | (b(i) & 0x3F);
  }
  // Overlong forms (below `min`), values past U+10FFFF and surrogates are rejected. Only one byte
  // is consumed, so decoding resumes at the next byte.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 1;
  *cp = v;
  return len;
}

// Emits the shortest form: 1, 2, 3 or 4 bytes for code points below 0x80, below 0x800, below
// 0x10000, and above that.
void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string ToUtf8(std::string_view text, Controls controls) {
  std::string out;
  // Every mapped code point is below U+10000, so each byte becomes one to three UTF-8 bytes; twice
  // the input size is only an initial reserve.
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(ToCodePoint(static_cast<uint8_t>(c), controls), &out);
  return out;
}

std::string FromUtf8(std::string_view utf8, char replacement, bool* lossless) {
  std::string out;
  out.reserve(utf8.size());
  bool ok = true;
  while (!utf8.empty()) {
    char32_t cp;
    size_t n = DecodeUtf8(utf8, &cp);
    utf8.remove_prefix(n);
    // A malformed sequence decodes to U+FFFD, which FromCodePoint finds in neither lookup, so it
    // also becomes `replacement`.
    int byte = FromCodePoint(cp);
    if (byte < 0) {
      ok = false;
      out.push_back(replacement);
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  if (lossless) *lossless = ok;
  return out;
}

// Indexes through the unsigned byte value, so bytes above 0x7F in a signed char still land in the
// right entry.
char ToUpper(char c) { return static_cast<char>(Cases().upper[static_cast<uint8_t>(c)]); }

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpper(c);
  return out;
}

bool IsLetter(char c) { return Cases().letter[static_cast<uint8_t>(c)]; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char PlainLetter(char c) {
  // Latin-1 letters U+00C0 to U+00FF without their marks ("." for the
  // letters that have no plain form: Æ Ð × Ø Þ ß æ ð ÷ ø þ).
  static constexpr char kPlain[] =
      "AAAAAA.CEEEEIIII.NOOOOO..UUUUY.."
      "aaaaaa.ceeeeiiii.nooooo..uuuuy.y";
  // Works through the code point, so only bytes whose Unicode form lies in U+00C0..U+00FF can have
  // a plain letter.
  const char32_t cp = ToCodePoint(static_cast<uint8_t>(c));
  if (cp < 0xC0 || cp > 0xFF) return 0;
  // kPlain holds 64 characters, one for each code point from 0xC0 to 0xFF, followed by the
  // terminating NUL.
  const char p = kPlain[cp - 0xC0];
  return p == '.' ? 0 : p;
}

}  // namespace declarix::cp850
