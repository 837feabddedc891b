// The dBase III table file (DBF, no memo): the one place that knows its bytes.
//
// File = header, field descriptors, terminator, records, end-of-file byte.
// All integers little-endian, offsets from 0.
//
//   Header (32 bytes)
//   | Offset | Size | Content                                                  |
//   |--------|------|----------------------------------------------------------|
//   | 0      | 1    | version: 0x03 (dBase III, no memo)                       |
//   | 1      | 1    | year of last update - 1900 (2018 -> 118)                 |
//   | 2      | 1    | month of last update                                     |
//   | 3      | 1    | day of last update                                       |
//   | 4      | 4    | record count                                             |
//   | 8      | 2    | header length = offset of record 1                       |
//   | 10     | 2    | record length, deletion flag included                    |
//   | 12     | 20   | reserved, 0 (byte 29, language driver, stays 0)          |
//
//   Field descriptor (32 bytes each, from offset 32)
//   | Offset | Size | Content                                                  |
//   |--------|------|----------------------------------------------------------|
//   | 0      | 11   | name, upper case, NUL-padded, byte 10 always NUL         |
//   | 11     | 1    | type: 'C' 'N' 'D' 'L'                                    |
//   | 12     | 4    | field address in memory: 0, ignored on read              |
//   | 16     | 1    | width (low byte for C)                                   |
//   | 17     | 1    | decimals for N; high byte of the width for C             |
//   | 18     | 14   | reserved, 0                                              |
//
//   Terminator: 0x0D at a 32-byte boundary after the last descriptor, then
//   0x00 (we write both; plain dBase writes 0x0D alone). The data start is
//   always taken from the header-length word, never computed.
//   Record n (1-based) at header_length + (n - 1) * record_length: one flag
//   byte (0x20 live, 0x2A deleted) then the fields packed in order.
//   One 0x1A after the last record (some writers omit it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/table/field.h"

namespace declarix::table::dbf {

constexpr uint8_t kVersion = 0x03;
constexpr uint8_t kVersionWithMemo = 0x83;  // accepted on read when no memo field exists
constexpr size_t kHeaderSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr size_t kOffYear = 1;
constexpr size_t kOffCount = 4;
constexpr size_t kOffHeaderLength = 8;
constexpr size_t kOffRecordLength = 10;
constexpr size_t kDescOffType = 11;
constexpr size_t kDescOffWidth = 16;
constexpr size_t kDescOffDecimals = 17;
constexpr size_t kNameBytes = 11;
constexpr size_t kMaxNameLength = 10;
constexpr uint8_t kTerminator = 0x0D;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr char kLiveFlag = ' ';
constexpr char kDeletedFlag = '*';
constexpr uint32_t kMaxHeaderLength = 65535;
constexpr uint32_t kMaxRecordLength = 65535;
constexpr int kMaxNumericWidth = 20;
constexpr int kDateWidth = 8;

// Fields with their byte offsets inside a record (offset 0 is the flag).
struct Layout {
  Structure fields;
  std::vector<uint32_t> offsets;  // one per field
  uint32_t header_length = 0;
  uint32_t record_length = 0;
  uint32_t header_count = 0;  // record count as stored in the header
};

// Reads the header-length word of the first 32 bytes (which must be there).
uint32_t HeaderLengthOf(const uint8_t* first32);

// Parses a complete header (`size` bytes, at least the header-length word's
// worth). Validates version, descriptors up to the 0x0D terminator, names
// (non-empty, letters/digits/underscore, no duplicates), types C/N/D/L and
// their widths, record length = 1 + sum of widths. Corruption otherwise.
Status ParseHeader(const uint8_t* data, size_t size, Layout* out);

// Checks a structure for Create: 1..2046 fields, names as above (compared
// upper case), C 1..65535, N width 1..20 with decimals 0 or <= width - 2,
// D 8, L 1, record length <= 65535. InvalidArgument otherwise.
Status ValidateStructure(const Structure& fields);

// Computes offsets and lengths of a valid structure (names upper-cased).
Layout MakeLayout(const Structure& fields);

// Header bytes (descriptors and 0x0D 0x00 included) for `layout` holding
// `count` records, dated year/month/day.
std::string BuildHeader(const Layout& layout, uint32_t count, int year, int month, int day);

// The 7 bytes at offset 1: date of last update and record count.
std::string DateAndCount(uint32_t count, int year, int month, int day);

// Today's local date.
void Today(int* year, int* month, int* day);

}  // namespace declarix::table::dbf
