// Fuzz target for the .MEM reader: any bytes either decode or give
// Corruption, never crash; what decodes encodes again to the same variables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/os/memfile.h"

using declarix::os::DecodeMem;
using declarix::os::EncodeMem;
using declarix::os::MemVar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<MemVar> vars;
  declarix::Status s = DecodeMem(bytes, &vars);
  if (!s.ok()) {
    if (!s.IsCorruption() || !vars.empty()) std::abort();
    return 0;
  }
  std::string again;
  if (!EncodeMem(vars, &again).ok()) std::abort();
  std::vector<MemVar> back;
  if (!DecodeMem(again, &back).ok() || back.size() != vars.size()) std::abort();
  for (size_t i = 0; i < vars.size(); ++i) {
    const MemVar& a = vars[i];
    const MemVar& b = back[i];
    if (a.name != b.name || a.type != b.type || a.text != b.text || a.number != b.number ||
        a.date != b.date || a.logical != b.logical)
      std::abort();
  }
  return 0;
}
