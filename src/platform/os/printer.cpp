#include "platform/os/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/text.h"

namespace declarix::os {

namespace {

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The file a command word names: itself when it has a "/", otherwise the
// first executable of that name on PATH. Empty when there is none.
std::string FindCommand(const std::string& word) {
  if (word.find('/') != std::string::npos) return IsExecutableFile(word) ? word : "";
  const char* env = std::getenv("PATH");
  const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t colon = path.find(':', start);
    std::string dir = path.substr(start, colon == std::string::npos ? colon : colon - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + word;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}

// What the child reports through the close-on-exec pipe when it cannot get
// as far as the new program: the step that failed and errno.
struct ChildFailure {
  char step = 0;  // 'd' chdir, 'i' standard streams, 'x' exec
  int err = 0;
};

void ReportAndExit(int fd, char step) {
  ChildFailure f{step, errno};
  ssize_t ignored = ::write(fd, &f, sizeof f);
  (void)ignored;
  ::_exit(127);
}

Status FailureStatus(const ChildFailure& f, std::string_view program, const std::string& dir) {
  const std::string why = std::strerror(f.err);
  switch (f.step) {
    case 'd':
      return Status::IOError("no se puede entrar en " + dir + ": " + why);
    case 'x':
      if (f.err == ENOENT || f.err == ENOTDIR) {
        return Status::NotFound(std::string(program) + ": " + why);
      }
      return Status::IOError(std::string(program) + ": " + why);
    default:
      return Status::IOError(std::string(program) + ": " + why);
  }
}

int WaitChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Reads the child's failure report; true when there was one (the exec did
// not happen). The pipe's write end must be closed in this process.
bool ReadFailure(int fd, ChildFailure* f) {
  char* p = reinterpret_cast<char*>(f);
  size_t got = 0;
  while (got < sizeof *f) {
    const ssize_t n = ::read(fd, p + got, sizeof *f - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got == sizeof *f;
}

// Starts `program` with `args` (argv[0] included) in `dir` (empty: stay),
// standard input from `in_fd` (-1: /dev/null), output to /dev/null. On
// success *pid is the child. The exec failure, if any, is known before
// this returns.
Status Spawn(std::string_view program, const std::vector<std::string>& args,
             const std::string& dir, int in_fd, pid_t* pid) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string prog(program);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    return Status::IOError(std::string("pipe: ") + std::strerror(errno));
  }
  const pid_t child = ::fork();
  if (child < 0) {
    const int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return Status::IOError(std::string("fork: ") + std::strerror(err));
  }
  if (child == 0) {
    ::close(report[0]);
    ::signal(SIGPIPE, SIG_DFL);
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) ReportAndExit(report[1], 'i');
    if (::dup2(in_fd >= 0 ? in_fd : null_fd, 0) < 0 || ::dup2(null_fd, 1) < 0 ||
        ::dup2(null_fd, 2) < 0) {
      ReportAndExit(report[1], 'i');
    }
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ReportAndExit(report[1], 'd');
    ::execvp(prog.c_str(), argv.data());
    ReportAndExit(report[1], 'x');
  }
  ::close(report[1]);
  ChildFailure f;
  const bool failed = ReadFailure(report[0], &f);
  ::close(report[0]);
  if (failed) {
    WaitChild(child);
    return FailureStatus(f, program, dir);
  }
  *pid = child;
  return Status::OK();
}

}  // namespace

Status CheckProgramName(std::string_view setting, std::string* program) {
  std::string p = Trim(setting);
  if (p.empty()) return Status::InvalidArgument("no hay programa");
  for (char c : p) {
    if (IsControl(c) || c == ' ') {
      return Status::InvalidArgument("nombre de programa no valido: " + p);
    }
  }
  *program = std::move(p);
  return Status::OK();
}

Status RunProgram(std::string_view program_setting, const std::string& argument,
                  const std::string& dir) {
  std::string program;
  Status st = CheckProgramName(program_setting, &program);
  if (!st.ok()) return st;
  if (argument.empty()) return Status::InvalidArgument("falta el fichero");
  for (char c : argument) {
    if (IsControl(c)) return Status::InvalidArgument("nombre de fichero no valido");
  }
  pid_t pid = 0;
  st = Spawn(program, {program, argument}, dir, -1, &pid);
  if (!st.ok()) return st;
  WaitChild(pid);
  return Status::OK();
}

PrinterPort::PrinterPort(std::string_view setting) : name_(Trim(setting)) {}

bool PrinterPort::is_command() const {
  if (name_.find('/') == std::string::npos) return true;
  return IsExecutableFile(name_);
}

bool PrinterPort::Ready() const {
  std::string program;
  if (!CheckProgramName(name_, &program).ok()) return false;
  if (is_command()) return !FindCommand(program).empty();
  const int fd = ::open(name_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

Status PrinterPort::Send(std::string_view bytes) const {
  std::string program;
  Status st = CheckProgramName(name_, &program);
  if (!st.ok()) return st;
  if (!is_command()) {
    const int fd = ::open(name_.c_str(), O_WRONLY | O_NOCTTY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return Status::IOError(name_ + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int err = errno;
        ::close(fd);
        return Status::IOError(name_ + ": " + std::strerror(err));
      }
      done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return Status::IOError(name_ + ": " + std::strerror(errno));
    return Status::OK();
  }

  int feed[2];
  if (::pipe2(feed, O_CLOEXEC) != 0) {
    return Status::IOError(std::string("pipe: ") + std::strerror(errno));
  }
  pid_t pid = 0;
  st = Spawn(program, {program}, "", feed[0], &pid);
  ::close(feed[0]);
  if (!st.ok()) {
    ::close(feed[1]);
    return st;
  }
  // A command that stops reading must not end this program: no SIGPIPE
  // while feeding it.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  size_t done = 0;
  int write_err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(feed[1], bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      write_err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::close(feed[1]);
  ::sigaction(SIGPIPE, &old, nullptr);
  const int status = WaitChild(pid);
  if (write_err != 0) return Status::IOError(program + ": " + std::strerror(write_err));
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Status::IOError(program + ": termino con error");
  }
  return Status::OK();
}

}  // namespace declarix::os
