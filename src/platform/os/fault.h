// The fault seam of the file layer: a test arms "the Nth write (or sync,
// lock, rename) from now fails with errno E", and the file layer asks the
// seam before each such system call. Disarmed (always, outside tests) the
// check is one relaxed atomic load.
#pragma once

namespace declarix::os::fault {

enum class Op { kWrite, kSync, kLock, kRename, kCount };

// The `nth` call (from 1) of `op` from now fails with `err`; once. Arming an
// operation again replaces its earlier arming.
void Arm(Op op, int nth, int err);
// Clears every arming.
void Disarm();

// The file layer's question before an operation: the errno to fail it with,
// or 0 to go ahead.
int Check(Op op);

// Arms for the lifetime of a test scope.
class Armed {
 public:
  Armed(Op op, int nth, int err) { Arm(op, nth, err); }
  ~Armed() { Disarm(); }
  Armed(const Armed&) = delete;
  Armed& operator=(const Armed&) = delete;
};

}  // namespace declarix::os::fault
