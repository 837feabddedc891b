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
// | family mark    | LISTA18 field CARACTER, persistent, set under the head record's lock     |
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
constexpr uint32_t kMaxRecords = 999999999U;

}  // namespace declarix::table::locks
