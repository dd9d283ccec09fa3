// Runs the camera emulator as a child process for a test.
#ifndef ZELCAM_TESTS_EMULATOR_PROCESS_H
#define ZELCAM_TESTS_EMULATOR_PROCESS_H

#include <signal.h>
#include <sys/types.h>
#if !defined(SIGKILL)
#define SIGKILL 9  // the Windows build signals the Linux emulator through kill(1)
#endif

#include <string>
#include <vector>

namespace zelcam::testing {

class EmulatorProcess {
 public:
  EmulatorProcess() = default;
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  // Starts zelcam-sim with arguments and waits for its "ready" line; false
  // when it exits or says nothing within a few seconds.
  bool Start(const std::vector<std::string>& arguments);
  // Waits up to timeoutMs for text to appear in what it has printed
  // (standard output and standard error); true when it did.
  bool WaitForOutput(const std::string& text, int timeoutMs);
  pid_t pid() const { return pid_; }
  // Waits up to timeoutMs for it to end by itself; true when it did.
  bool WaitForExit(int timeoutMs);
  // Ends it with signal and waits for it.
  void Stop(int signal = SIGTERM);
  void Kill() { Stop(SIGKILL); }
  bool running() const { return pid_ > 0; }
  // What it printed so far (up to "ready", and what WaitForOutput read).
  const std::string& banner() const { return banner_; }

 private:
  bool ReadSome(int timeoutMs);
  pid_t pid_ = -1;
  int output_ = -1;         // the pipe from the child (POSIX)
  std::string logPath_;     // the file it writes to (Windows, under Wine)
  std::string banner_;
};

// A fresh empty folder under /tmp, removed with its files on destruction.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace zelcam::testing

#endif
