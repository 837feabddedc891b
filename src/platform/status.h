// Status: the result of an operation of the platform and store layers.
//
// A Status is either ok or carries a kind and a message for the operator or
// the log of a command. Screens turn a failed Status into their row-23
// message; nothing throws across layers. A Status cannot be dropped: the
// compiler refuses a call whose result is ignored (the build makes the
// warning an error). Where dropping it is right, IgnoreInCleanup says so.
#pragma once

#include <string>
#include <utility>

namespace declarix {

class [[nodiscard]] Status {
 public:
  enum class Kind {
    kOk = 0,
    kNotFound,         // a file, record or key that is not there
    kCorruption,       // a damaged table, index or settings file
    kIOError,          // the operating system refused a read or write
    kLocked,           // another workstation holds the lock
    kInvalidArgument,  // a bad call: unknown field, value too wide, bad name
  };

  Status() = default;
  static Status OK() { return Status(); }
  static Status NotFound(std::string msg) { return Status(Kind::kNotFound, std::move(msg)); }
  static Status Corruption(std::string msg) { return Status(Kind::kCorruption, std::move(msg)); }
  static Status IOError(std::string msg) { return Status(Kind::kIOError, std::move(msg)); }
  static Status Locked(std::string msg) { return Status(Kind::kLocked, std::move(msg)); }
  static Status InvalidArgument(std::string msg) {
    return Status(Kind::kInvalidArgument, std::move(msg));
  }

  bool ok() const { return kind_ == Kind::kOk; }
  bool IsNotFound() const { return kind_ == Kind::kNotFound; }
  bool IsCorruption() const { return kind_ == Kind::kCorruption; }
  bool IsIOError() const { return kind_ == Kind::kIOError; }
  bool IsLocked() const { return kind_ == Kind::kLocked; }
  bool IsInvalidArgument() const { return kind_ == Kind::kInvalidArgument; }
  Kind kind() const { return kind_; }
  const std::string& message() const { return msg_; }

  // "Corruption: LISTA18.DBF: record count disagrees with file size"
  std::string ToString() const;

 private:
  Status(Kind k, std::string m) : kind_(k), msg_(std::move(m)) {}
  Kind kind_ = Kind::kOk;
  std::string msg_;
};

inline std::string Status::ToString() const {
  switch (kind_) {
    case Kind::kOk: return "OK";
    case Kind::kNotFound: return "NotFound: " + msg_;
    case Kind::kCorruption: return "Corruption: " + msg_;
    case Kind::kIOError: return "IOError: " + msg_;
    case Kind::kLocked: return "Locked: " + msg_;
    case Kind::kInvalidArgument: return "InvalidArgument: " + msg_;
  }
  return msg_;
}

// The result of a clean-up step that cannot change what the caller reports:
// releasing locks or closing files after an earlier failure was already
// reported or after the work was written, putting a work area back on the
// record it was on, or a destructor that has nowhere to say it. Every such
// drop goes through here, so that it is visible at the call site and can be
// found.
inline void IgnoreInCleanup(const Status& /*ignored*/) {}

}  // namespace declarix
