// Lengths of the page records of the agency's record design for model 100,
// tax year 2018, by tag (01 to 35), tags and sheet box included.
#pragma once

#include <cstddef>

namespace declarix::forms::design {

inline constexpr int kRecordTotal[36] = {
    0,    2056, 2421, 641,  1136, 1427, 1103, 1155, 1310, 1198, 1234, 1208,
    1066, 995,  1105, 1138, 1279, 1175, 861,  857,  1051, 1170, 2769, 1924,
    1283, 1259, 1348, 1177, 1199, 1238, 951,  1006, 1329, 1740, 977,  820};

// The boxes of a record: without "<T100nn000>", the sheet box and the
// closing tag.
inline size_t Boxes(int tag) { return static_cast<size_t>(kRecordTotal[tag] - 24); }

}  // namespace declarix::forms::design
