// The external program and the printer port against real programs, files
// and pipes in a temporary directory.
#include "platform/os/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/os/file.h"
#include "support/tempdir.h"

namespace declarix::os {
namespace {

using testing::TempDir;

// Writes an executable shell script (the test's own helper program; the
// program under test never goes through a shell).
std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.File(name);
  EXPECT_TRUE(WriteWholeFile(path, "#!/bin/sh\n" + body + "\n").ok());
  EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
  return path;
}

std::string Read(const std::string& path) {
  std::string s;
  EXPECT_TRUE(ReadWholeFile(path, &s).ok()) << path;
  return s;
}

TEST(ProgramName, OneWordTrimmed) {
  struct Case {
    const char* setting;
    bool ok;
    const char* program;
  } cases[] = {
      {"C:\\WINDOWS\\NOTEPAD                      ", true, "C:\\WINDOWS\\NOTEPAD"},
      {"  /usr/bin/less  ", true, "/usr/bin/less"},
      {"", false, ""},
      {"      ", false, ""},
      {"lp -d oficina", false, ""},       // a command line, not a program
      {"visor;rm -rf x", false, ""},      // likewise
      {"visor\tfichero", false, ""},      // control characters
  };
  for (const Case& c : cases) {
    std::string program;
    const Status st = CheckProgramName(c.setting, &program);
    EXPECT_EQ(st.ok(), c.ok) << c.setting;
    if (c.ok) {
      EXPECT_EQ(program, c.program);
    }
  }
}

// The program runs in the given directory with the file name as its one
// argument, and has ended when RunProgram returns.
TEST(RunProgram, RunsInTheDirectoryAndWaits) {
  TempDir dir;
  const std::string prog = Script(dir, "visor", "sleep 0.2; pwd > visto.txt; echo \"$#:$1\" >> visto.txt");
  ASSERT_TRUE(WriteWholeFile(dir.File("VISRENTA.TXT"), "x").ok());
  ASSERT_TRUE(RunProgram("  " + prog + "  ", "VISRENTA.TXT", dir.path()).ok());
  char real[4096];
  ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
  EXPECT_EQ(Read(dir.File("visto.txt")), std::string(real) + "\n1:VISRENTA.TXT\n");
}

// A program that cannot be started is a failure with its reason, at once;
// a program that reads its standard input finds it empty and ends.
TEST(RunProgram, FailuresAreValuesAndNothingWaitsForTheTerminal) {
  TempDir dir;
  const std::string not_exec = dir.File("texto");
  ASSERT_TRUE(WriteWholeFile(not_exec, "not a program").ok());
  const std::string reader = Script(dir, "lector", "read line; echo \"[$line]\" > leido.txt");

  EXPECT_TRUE(RunProgram("C:\\WINDOWS\\NOTEPAD", "VISRENTA.TXT", dir.path()).IsNotFound());
  EXPECT_TRUE(RunProgram(dir.File("no-existe"), "VISRENTA.TXT", dir.path()).IsNotFound());
  EXPECT_TRUE(RunProgram(not_exec, "VISRENTA.TXT", dir.path()).IsIOError());
  EXPECT_TRUE(RunProgram(reader, "VISRENTA.TXT", dir.File("no-such-dir")).IsIOError());
  EXPECT_TRUE(RunProgram(reader, "", dir.path()).IsInvalidArgument());
  EXPECT_TRUE(RunProgram(reader, "a\nb", dir.path()).IsInvalidArgument());

  ASSERT_TRUE(RunProgram(reader, "VISRENTA.TXT", dir.path()).ok());
  EXPECT_EQ(Read(dir.File("leido.txt")), "[]\n");
}

// A device is ready when it can be opened for writing at once: a missing
// device is not, nor a pipe nobody reads; bytes go in as they are.
TEST(PrinterPort, Device) {
  TempDir dir;
  const std::string missing = dir.File("lp9");
  const std::string fifo = dir.File("lp1");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string file = dir.File("lp0");
  ASSERT_TRUE(WriteWholeFile(file, "").ok());

  EXPECT_FALSE(PrinterPort(missing).Ready());
  EXPECT_TRUE(PrinterPort(missing).Send("x").IsIOError());
  EXPECT_FALSE(PrinterPort(fifo).is_command());
  EXPECT_FALSE(PrinterPort(fifo).Ready());

  const PrinterPort port(" " + file + " ");
  EXPECT_FALSE(port.is_command());
  EXPECT_TRUE(port.Ready());
  const std::string job = std::string("\x1B" "C") + static_cast<char>(66) + "LINEA\r\n\f";
  ASSERT_TRUE(port.Send(job).ok());
  ASSERT_TRUE(port.Send("2\f").ok());
  EXPECT_EQ(Read(file), job + "2\f");
}

// A print command gets the job on its standard input and must end well;
// one that is missing, fails, or stops reading is reported, never fatal.
TEST(PrinterPort, Command) {
  TempDir dir;
  const std::string spool = Script(dir, "spool", "cat > " + dir.File("job.prn"));
  const std::string failing = Script(dir, "failing", "cat > /dev/null; exit 3");
  const std::string deaf = Script(dir, "deaf", "exit 0");

  const PrinterPort port(spool);
  EXPECT_TRUE(port.is_command());
  EXPECT_TRUE(port.Ready());
  const std::string job = "CABECERA\r\n\f\x1B" "C" + std::string(1, '\0') + "FIN";
  ASSERT_TRUE(port.Send(job).ok());
  EXPECT_EQ(Read(dir.File("job.prn")), job);

  EXPECT_FALSE(PrinterPort("no-such-spooler-dx").Ready());
  EXPECT_TRUE(PrinterPort("no-such-spooler-dx").Send("x").IsNotFound());
  EXPECT_TRUE(PrinterPort(failing).Send("x").IsIOError());
  EXPECT_TRUE(PrinterPort(deaf).Send(std::string(1 << 20, 'x')).IsIOError());
  EXPECT_FALSE(PrinterPort("lp -d x").Ready());
}

}  // namespace
}  // namespace declarix::os
