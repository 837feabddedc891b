/*
 * Turns the header bytes of a dBase III table into a Layout (field definitions, byte offsets,
 * lengths, header count) and back again, checking every field along the way. ParseHeader reads and
 * checks a header taken from a file. ValidateStructure checks a caller's structure before a table
 * is created. MakeLayout then works out the offsets and lengths, and BuildHeader writes the bytes
 * with a date and a record count. The decoding and encoding share the little-endian helpers and
 * the convention that a C field keeps the high byte of its width in the decimals byte.
 */
#include "platform/table/dbf_format.h"

#include "platform/os/clock.h"

#include <ctime>
#include <set>

namespace declarix::table::dbf {

namespace {

// Header integers are little-endian, low byte first; the callers must supply enough bytes at `p`.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Writes into a string that is already sized; the string is never grown, so `at + 1` must lie
// inside it.
void Put16(std::string* s, size_t at, uint32_t v) {
  (*s)[at] = static_cast<char>(v & 0xFF);
  (*s)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool NameCharOk(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Checks one field; `what` prefixes the message.
std::string FieldProblem(const FieldDef& f) {
  if (f.name.empty() || f.name.size() > kMaxNameLength) return "bad field name length";
  for (char c : f.name)
    if (!NameCharOk(c)) return "bad character in field name " + f.name;
  switch (f.type) {
    case 'C':
      if (f.width < 1 || f.width > 65535) return "bad width of C field " + f.name;
      break;
    case 'N':
      if (f.width < 1 || f.width > kMaxNumericWidth) return "bad width of N field " + f.name;
      // Decimals may reach width - 1 here. ValidateStructure adds a stricter check of its own, so
      // a file can parse with a structure that Create would refuse.
      if (f.decimals < 0 || f.decimals >= f.width) return "bad decimals of N field " + f.name;
      break;
    case 'D':
      if (f.width != kDateWidth) return "bad width of D field " + f.name;
      break;
    case 'L':
      if (f.width != 1) return "bad width of L field " + f.name;
      break;
    default:
      return std::string("bad type of field ") + f.name;
  }
  // For C fields this holds after ParseHeader has folded the decimals byte into the width and
  // reset it to 0.
  if (f.type != 'N' && f.decimals != 0) return "decimals on non-numeric field " + f.name;
  return "";
}

}  // namespace

uint32_t HeaderLengthOf(const uint8_t* first32) { return Get16(first32 + kOffHeaderLength); }

Status ParseHeader(const uint8_t* data, size_t size, Layout* out) {
  if (size < kHeaderSize) return Status::Corruption("truncated header");
  if (data[0] != kVersion && data[0] != kVersionWithMemo)
    return Status::Corruption("not a dBase III table (version byte)");
  Layout l;
  l.header_count = Get32(data + kOffCount);
  l.header_length = Get16(data + kOffHeaderLength);
  l.record_length = Get16(data + kOffRecordLength);
  // The header must hold at least one descriptor plus the terminator byte; anything shorter cannot
  // describe a field.
  if (l.header_length > size) return Status::Corruption("truncated header");
  if (l.header_length < kHeaderSize + kDescriptorSize + 1)
    return Status::Corruption("bad header length");
  size_t pos = kHeaderSize;
  bool terminated = false;
  while (pos < l.header_length) {
    if (data[pos] == kTerminator) {
      terminated = true;
      break;
    }
    if (pos + kDescriptorSize > l.header_length)
      return Status::Corruption("field descriptors run past the header length");
    const uint8_t* d = data + pos;
    FieldDef f;
    size_t n = 0;
    while (n < kNameBytes && d[n] != 0) ++n;
    if (n > kMaxNameLength) return Status::Corruption("field name not terminated");
    f.name = Upper(std::string(reinterpret_cast<const char*>(d), n));
    f.type = static_cast<char>(d[kDescOffType]);
    f.width = d[kDescOffWidth];
    f.decimals = d[kDescOffDecimals];
    // The width is the width byte plus 256 times the decimals byte. For example, width byte 44 and
    // decimals byte 1 give a width of 300.
    if (f.type == 'C') {  // Clipper-style long character field
      f.width += 256 * f.decimals;
      f.decimals = 0;
    }
    std::string problem = FieldProblem(f);
    if (!problem.empty()) return Status::Corruption(problem);
    l.fields.push_back(std::move(f));
    pos += kDescriptorSize;
  }
  if (!terminated) return Status::Corruption("field descriptors not terminated");
  if (l.fields.empty()) return Status::Corruption("table without fields");
  std::set<std::string> names;
  // Byte 0 of each record is the deletion flag, so the fields start at offset 1. For example,
  // widths 10 and 8 give offsets 1 and 11, and the record length must then be 19.
  uint32_t offset = 1;
  for (const FieldDef& f : l.fields) {
    if (!names.insert(f.name).second) return Status::Corruption("duplicate field " + f.name);
    l.offsets.push_back(offset);
    offset += static_cast<uint32_t>(f.width);
  }
  if (offset != l.record_length)
    return Status::Corruption("record length disagrees with the field widths");
  *out = std::move(l);
  return Status::OK();
}

Status ValidateStructure(const Structure& fields) {
  if (fields.empty()) return Status::InvalidArgument("table without fields");
  // The header length must stay within kMaxHeaderLength: the fixed header, one descriptor per
  // field, and the two bytes MakeLayout adds.
  if (fields.size() > (kMaxHeaderLength - kHeaderSize - 2) / kDescriptorSize)
    return Status::InvalidArgument("too many fields");
  std::set<std::string> names;
  uint64_t length = 1;
  for (const FieldDef& f : fields) {
    std::string problem = FieldProblem(f);
    if (!problem.empty()) return Status::InvalidArgument(problem);
    // A numeric field with decimals needs room for at least one digit before the point and for the
    // point itself. Width 5 with 3 decimals passes ("9.999"); width 5 with 4 decimals is refused.
    if (f.type == 'N' && f.decimals > 0 && f.decimals > f.width - 2)
      return Status::InvalidArgument("no room for the point in N field " + f.name);
    // Names are compared in upper case, so "Amt" and "AMT" count as the same field.
    if (!names.insert(Upper(f.name)).second)
      return Status::InvalidArgument("duplicate field " + f.name);
    length += static_cast<uint64_t>(f.width);
  }
  if (length > kMaxRecordLength) return Status::InvalidArgument("record too long");
  return Status::OK();
}

// Expects a structure that ValidateStructure has accepted; it does not check the fields itself.
// The header length covers the descriptors plus the terminator and one more byte, which
// BuildHeader leaves zero.
Layout MakeLayout(const Structure& fields) {
  Layout l;
  l.fields = fields;
  uint32_t offset = 1;
  for (FieldDef& f : l.fields) {
    f.name = Upper(f.name);
    l.offsets.push_back(offset);
    offset += static_cast<uint32_t>(f.width);
  }
  l.record_length = offset;
  l.header_length = static_cast<uint32_t>(kHeaderSize + kDescriptorSize * fields.size() + 2);
  return l;
}

// Produces seven bytes: year minus 1900, month, day, then the count as 32 bits, low byte first.
std::string DateAndCount(uint32_t count, int year, int month, int day) {
  std::string s(7, '\0');
  s[0] = static_cast<char>(year - 1900);
  s[1] = static_cast<char>(month);
  s[2] = static_cast<char>(day);
  Put32(&s, 3, count);
  return s;
}

std::string BuildHeader(const Layout& layout, uint32_t count, int year, int month, int day) {
  // The header starts zero-filled, so the name padding, the unused descriptor bytes and the byte
  // after the terminator all read as zero.
  std::string h(layout.header_length, '\0');
  h[0] = static_cast<char>(kVersion);
  h.replace(kOffYear, 7, DateAndCount(count, year, month, day));
  Put16(&h, kOffHeaderLength, layout.header_length);
  Put16(&h, kOffRecordLength, layout.record_length);
  size_t pos = kHeaderSize;
  for (const FieldDef& f : layout.fields) {
    h.replace(pos, f.name.size(), f.name);
    h[pos + kDescOffType] = f.type;
    // Mirrors ParseHeader: the low byte of the width goes in the width byte and the high byte in
    // the decimals byte. A width of 300 is written as 44 and 1.
    if (f.type == 'C') {
      h[pos + kDescOffWidth] = static_cast<char>(f.width & 0xFF);
      h[pos + kDescOffDecimals] = static_cast<char>((f.width >> 8) & 0xFF);
    } else {
      h[pos + kDescOffWidth] = static_cast<char>(f.width);
      h[pos + kDescOffDecimals] = static_cast<char>(f.decimals);
    }
    pos += kDescriptorSize;
  }
  h[pos] = static_cast<char>(kTerminator);
  return h;
}

void Today(int* year, int* month, int* day) {
  const os::LocalTime now = os::Now();
  *year = now.year;
  *month = now.month;
  *day = now.day;
}

}  // namespace declarix::table::dbf
