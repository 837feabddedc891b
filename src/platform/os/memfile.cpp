#include "platform/os/memfile.h"

#include <cmath>
#include <cstring>

#include "platform/os/file.h"

namespace declarix::os {

namespace {

// Last day a .MEM date may carry (31-12-9999).
constexpr double kMaxJulian = 5373484;

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '_';
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void PutDouble(double v, std::string* out) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

double GetDouble(const char* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(p[i]);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string Where(size_t offset) { return "entry at byte " + std::to_string(offset); }

}  // namespace

MemVar MemVar::Char(std::string name, std::string text) {
  MemVar v;
  v.name = std::move(name);
  v.type = Type::kChar;
  v.text = std::move(text);
  return v;
}

MemVar MemVar::Numeric(std::string name, double number, uint8_t decimals) {
  MemVar v;
  v.name = std::move(name);
  v.type = Type::kNumeric;
  v.number = number;
  v.decimals = decimals;
  return v;
}

MemVar MemVar::DateVar(std::string name, Date date) {
  MemVar v;
  v.name = std::move(name);
  v.type = Type::kDate;
  v.date = date;
  return v;
}

MemVar MemVar::Logical(std::string name, bool value) {
  MemVar v;
  v.name = std::move(name);
  v.type = Type::kLogical;
  v.logical = value;
  return v;
}

Status EncodeMem(const std::vector<MemVar>& vars, std::string* out) {
  std::string buf;
  for (const MemVar& v : vars) {
    if (v.name.empty() || v.name.size() > mem::kMaxNameLength)
      return Status::InvalidArgument("memory variable name \"" + v.name +
                                     "\" must have 1 to 10 characters");
    for (char c : v.name)
      if (!IsNameChar(c))
        return Status::InvalidArgument("memory variable name \"" + v.name +
                                       "\" has a character that is not a letter, digit or _");
    std::string header(mem::kHeaderSize, '\0');
    std::string name = UpperAscii(v.name);
    std::memcpy(header.data(), name.data(), name.size());
    header[mem::kTypeOffset] = static_cast<char>(static_cast<uint8_t>(v.type) | mem::kTypeHighBit);
    std::string value;
    switch (v.type) {
      case MemVar::Type::kChar: {
        if (v.text.size() > mem::kMaxTextLength)
          return Status::InvalidArgument(v.name + ": text longer than 65534 bytes");
        if (v.text.find('\0') != std::string::npos)
          return Status::InvalidArgument(v.name + ": text holds a NUL byte");
        size_t len = v.text.size() + 1;
        header[mem::kLengthOffset] = static_cast<char>(len & 0xFF);
        header[mem::kDecimalsOffset] = static_cast<char>(len >> 8);
        value = v.text;
        value.push_back('\0');
        break;
      }
      case MemVar::Type::kNumeric: {
        if (!std::isfinite(v.number))
          return Status::InvalidArgument(v.name + ": number is not finite");
        unsigned width = v.width;
        if (width == 0) width = v.decimals == 0 ? 10 : 11u + v.decimals;
        header[mem::kLengthOffset] = static_cast<char>(width > 255 ? 255 : width);
        header[mem::kDecimalsOffset] = static_cast<char>(v.decimals);
        PutDouble(v.number, &value);
        break;
      }
      case MemVar::Type::kDate:
        header[mem::kLengthOffset] = 1;
        PutDouble(static_cast<double>(v.date.julian()), &value);
        break;
      case MemVar::Type::kLogical:
        header[mem::kLengthOffset] = 1;
        value.push_back(v.logical ? 1 : 0);
        break;
      default:
        return Status::InvalidArgument(v.name + ": unknown variable type");
    }
    buf += header;
    buf += value;
  }
  buf.push_back(mem::kEndOfFile);
  *out = std::move(buf);
  return Status::OK();
}

Status DecodeMem(std::string_view bytes, std::vector<MemVar>* out) {
  out->clear();
  std::vector<MemVar> vars;
  size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] != mem::kEndOfFile) {
    if (bytes.size() - pos < mem::kHeaderSize)
      return Status::Corruption(Where(pos) + ": truncated header");
    const char* h = bytes.data() + pos;
    size_t name_len = 0;
    while (name_len < mem::kNameSize && h[name_len] != '\0') ++name_len;
    if (name_len == mem::kNameSize)
      return Status::Corruption(Where(pos) + ": name is not NUL-terminated");
    if (name_len == 0) return Status::Corruption(Where(pos) + ": empty name");
    for (size_t i = 0; i < name_len; ++i)
      if (!IsNameChar(h[i]))
        return Status::Corruption(Where(pos) + ": name has a byte that is not a letter, digit or _");
    MemVar v;
    v.name = UpperAscii(std::string(h, name_len));
    char type = static_cast<char>(static_cast<uint8_t>(h[mem::kTypeOffset]) & 0x7F);
    uint8_t len_lo = static_cast<uint8_t>(h[mem::kLengthOffset]);
    uint8_t len_hi = static_cast<uint8_t>(h[mem::kDecimalsOffset]);
    size_t value_len;
    switch (type) {
      case 'C': v.type = MemVar::Type::kChar; value_len = len_lo | (size_t{len_hi} << 8); break;
      case 'N': v.type = MemVar::Type::kNumeric; value_len = 8; break;
      case 'D': v.type = MemVar::Type::kDate; value_len = 8; break;
      case 'L': v.type = MemVar::Type::kLogical; value_len = 1; break;
      default:
        return Status::Corruption(Where(pos) + " (" + v.name + "): unknown type byte " +
                                  std::to_string(static_cast<uint8_t>(h[mem::kTypeOffset])));
    }
    pos += mem::kHeaderSize;
    if (bytes.size() - pos < value_len)
      return Status::Corruption(v.name + ": value runs past the end of the file");
    const char* p = bytes.data() + pos;
    switch (v.type) {
      case MemVar::Type::kChar:
        if (value_len == 0 || p[value_len - 1] != '\0')
          return Status::Corruption(v.name + ": text does not end with a NUL");
        if (std::memchr(p, '\0', value_len - 1) != nullptr)
          return Status::Corruption(v.name + ": text holds a NUL before its end");
        v.text.assign(p, value_len - 1);
        break;
      case MemVar::Type::kNumeric:
        v.number = GetDouble(p);
        if (!std::isfinite(v.number)) return Status::Corruption(v.name + ": number is not finite");
        v.width = len_lo;
        v.decimals = len_hi;
        break;
      case MemVar::Type::kDate: {
        double j = GetDouble(p);
        if (!std::isfinite(j) || j < 0 || j > kMaxJulian || j != std::floor(j))
          return Status::Corruption(v.name + ": date is not a day number");
        v.date = Date::FromJulian(static_cast<int32_t>(j));
        break;
      }
      case MemVar::Type::kLogical:
        v.logical = p[0] != 0;
        break;
    }
    pos += value_len;
    vars.push_back(std::move(v));
  }
  *out = std::move(vars);
  return Status::OK();
}

Status SaveMem(const std::string& path, const std::vector<MemVar>& vars) {
  std::string bytes;
  Status s = EncodeMem(vars, &bytes);
  if (!s.ok()) return s;
  return WriteWholeFile(path, bytes);
}

Status LoadMem(const std::string& path, std::vector<MemVar>* out) {
  out->clear();
  std::string bytes;
  Status s = ReadWholeFile(path, &bytes);
  if (!s.ok()) return s;
  s = DecodeMem(bytes, out);
  if (!s.ok()) return Status::Corruption(path + ": " + s.message());
  return s;
}

}  // namespace declarix::os
