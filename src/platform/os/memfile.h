// Memory-variable files (.MEM): names, types and values of variables, as the
// settings file RENMEMOR.MEM keeps them.
//
// The file is a sequence of entries, each a 32-byte header followed by the
// value, and ends with one byte 0x1A (a reader also accepts a file without
// it). All integers are little-endian.
//
//   Header
//   OFFSET SIZE DESCRIPTION
//        0   11 Name, upper case, at most 10 characters, NUL-terminated and
//               NUL-padded (byte 10 is always NUL)
//       11    1 Type letter with the high bit set: 'C' 0xC3, 'D' 0xC4,
//               'L' 0xCC, 'N' 0xCE (read with & 0x7F: plain letters too)
//       12    4 Reserved: written 0, ignored
//       16    1 C: low byte of the value length (including the final NUL)
//               N: display width; D, L: 1
//       17    1 C: high byte of the value length; N: decimals; D, L: 0
//       18   14 Reserved: written 0, ignored
//
//   Value
//   TYPE SIZE  CONTENT
//      C n     the bytes (code page 850) and a final NUL; n = bytes 16-17
//      N 8     IEEE-754 double
//      D 8     IEEE-754 double holding the Julian Day Number; 0 = empty date
//      L 1     1 true, 0 false (any non-zero byte reads as true)
//
// Entry order carries no meaning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "platform/status.h"

namespace declarix::os {

namespace mem {
constexpr size_t kHeaderSize = 32;
constexpr size_t kNameSize = 11;    // 10 characters and a NUL
constexpr size_t kMaxNameLength = 10;
constexpr size_t kTypeOffset = 11;
constexpr size_t kLengthOffset = 16;
constexpr size_t kDecimalsOffset = 17;
constexpr uint8_t kTypeHighBit = 0x80;
constexpr char kEndOfFile = 0x1A;
constexpr size_t kMaxTextLength = 65534;  // 65535 with the final NUL
}  // namespace mem

// One variable of a .MEM file.
struct MemVar {
  enum class Type : char { kChar = 'C', kNumeric = 'N', kDate = 'D', kLogical = 'L' };

  std::string name;   // upper case, 1 to 10 characters
  Type type = Type::kChar;
  std::string text;   // kChar: code page 850 bytes, no NUL inside
  double number = 0;  // kNumeric
  Date date;          // kDate (empty date allowed)
  bool logical = false;
  uint8_t width = 0;     // kNumeric display width; 0 lets the writer choose
  uint8_t decimals = 0;  // kNumeric display decimals

  static MemVar Char(std::string name, std::string text);
  static MemVar Numeric(std::string name, double number, uint8_t decimals = 0);
  static MemVar DateVar(std::string name, Date date);
  static MemVar Logical(std::string name, bool value);
};

// The bytes of a .MEM file holding `vars` in their order, ending with 0x1A.
// InvalidArgument for a name that is empty, longer than 10 characters or not
// made of letters, digits and '_', for a text with a NUL or longer than
// 65534 bytes, and for a date or number that is not finite.
Status EncodeMem(const std::vector<MemVar>& vars, std::string* out);
// Parses the bytes of a .MEM file. Every entry is checked: a truncated header
// or value, an unknown type, a name without its NUL, a text without its
// final NUL, a date that is not a whole day number all give Corruption and
// leave *out empty. Names are returned upper case.
Status DecodeMem(std::string_view bytes, std::vector<MemVar>* out);

// Writes the file through a temporary name and a rename, so that a failure
// never leaves a half-written file in place.
Status SaveMem(const std::string& path, const std::vector<MemVar>& vars);
// Reads and checks the whole file (NotFound, IOError, Corruption); on failure
// *out is empty, so a caller never applies part of a damaged file.
Status LoadMem(const std::string& path, std::vector<MemVar>* out);

}  // namespace declarix::os
