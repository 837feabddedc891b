// Lock bytes of a shared table file. Locks are open-file-description byte
// locks (os::File) on bytes far beyond the data, used as semaphores, so the
// data stay readable by everyone and other engines that follow the same
// byte convention exclude us and we them.
//
// | Level          | File  | Start byte          | Length        | Kind      | Excludes                      |
// |----------------|-------|---------------------|---------------|-----------|-------------------------------|
// | open shared    | table | 0x7FFFFFFF          | 1             | shared    | an exclusive open             |
// | open exclusive | table | 0x7FFFFFFF          | 1             | exclusive | any other open                |
// | header/append  | table | 1,000,000,000       | 1             | shared to | appenders (held during open   |
// |                |       |                     |               | read, excl| and one append)               |
// |                |       |                     |               | to append |                               |
// | record n       | table | 1,000,000,000 + n   | 1             | exclusive | lock of record n, table lock  |
// | whole table    | table | 1,000,000,001       | 1,000,000,000 | exclusive | every record lock, table lock |
// | index          | index | 1,000,000,000       | 1             | sh / excl | (NtxIndex, per operation)     |
// | mark n, slot k | table | 3,000,000,000+2n+k  | 1             | exclusive | held while the mark written   |
// |                |       |                     |               |           | in record n is live           |
// | family mark    | LISTA18 field CARACTER, persistent, set under the head record's lock,     |
// |                | live while its setter holds mark byte (head record, slot 0 for the first  |
// |                | character "R"/"I", slot 1 for the second "P")                             |
//
// A running workstation holds the open-mode byte shared on every table it
// has open, for as long as it runs; the operations that need everyone out
// turn theirs into the exclusive lock (Table::TryExclusiveUse).
//
// Record numbers stay below 1,000,000,000, so files stay under 1 GB and the
// lock bytes beyond the data.
#pragma once

#include <cstdint>

namespace declarix::table::locks {

constexpr uint64_t kHeaderByte = 1000000000ULL;
constexpr uint64_t kRecordBase = 1000000000ULL;  // record n locks kRecordBase + n
constexpr uint64_t kTableStart = 1000000001ULL;
constexpr uint64_t kTableLength = 1000000000ULL;
constexpr uint64_t kOpenModeByte = 0x7FFFFFFFULL;
constexpr uint64_t kMarkBase = 3000000000ULL;  // mark of record n, slot k: kMarkBase + 2n + k
constexpr uint32_t kMaxRecords = 999999999U;

}  // namespace declarix::table::locks
