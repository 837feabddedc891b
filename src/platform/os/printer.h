// The printer and the external program: the two ways printed output leaves
// the workstation.
//
// Printer port. The office names its printer in one setting, either
//   - a device or file path ("/dev/usb/lp0", "/dev/lp0"): the bytes are
//     written to it as they are, or
//   - a print command, one word naming the program ("lp", "/usr/bin/lp"):
//     it is started without a shell and without arguments (the spooler's
//     default printer) and receives the bytes on its standard input.
// A path that names an executable regular file is a command; any other path
// is a device. A word without "/" is a command looked up on PATH.
//
// External program. A text file is shown or printed by a program of the
// office's choice (the setting MMEMDIRWIN), started without a shell with
// the file name as its only argument, in the data directory, and waited
// for. Its standard input and output are /dev/null: the program's screen is
// not the workstation's console, so a program that would read the terminal
// ends at once instead of fighting the screen for the keyboard.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace declarix::os {

// A program name or path as the settings give it: blanks trimmed at both
// ends. InvalidArgument when empty or when it holds a control character or
// a blank inside (one word only: never a command line).
Status CheckProgramName(std::string_view setting, std::string* program);

// Starts `program` (looked up on PATH when it has no "/") with `argument` as
// its only argument, in directory `dir`, and waits for it to end.
// OK once it has run and ended, whatever its exit status. NotFound when
// the program does not exist, IOError when it cannot be started for another
// reason (permission, not an executable, no such directory), each with the
// system's reason; InvalidArgument for a bad program name or an argument
// that is empty or holds a control character.
Status RunProgram(std::string_view program, const std::string& argument, const std::string& dir);

class PrinterPort {
 public:
  // `setting`: the port setting as stored (trimmed here).
  explicit PrinterPort(std::string_view setting);

  // The readiness test: a device can be opened for writing right now
  // (without waiting); a command exists and may be run.
  bool Ready() const;
  // Sends one whole job. A device gets the bytes written in full; a command
  // is started, fed the bytes on its standard input and waited for, and
  // must end with status 0. IOError (with the reason) otherwise; NotFound
  // when a command does not exist.
  Status Send(std::string_view bytes) const;

  const std::string& name() const { return name_; }
  bool is_command() const;

 private:
  std::string name_;
};

}  // namespace declarix::os
