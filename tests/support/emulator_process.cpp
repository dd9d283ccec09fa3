#include "support/emulator_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "support/build_tree.h"

namespace zelcam::testing {

EmulatorProcess::~EmulatorProcess() {
  Kill();
  if (output_ >= 0) close(output_);
}

bool EmulatorProcess::Start(const std::vector<std::string>& arguments) {
  Kill();
  if (output_ >= 0) close(output_);
  output_ = -1;
  int out[2];
  if (pipe(out) != 0) return false;
  banner_.clear();
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(build_tree::kSimExecutable));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(build_tree::kSimExecutable, argv.data());
    _exit(127);
  }
  close(out[1]);
  output_ = out[0];
  const bool ready = WaitForOutput("ready\n", 10000);
  if (!ready) {
    Kill();
    ReadSome(0);  // whatever it said on its way out
  }
  return ready;
}

bool EmulatorProcess::ReadSome(int timeoutMs) {
  if (output_ < 0) return false;
  pollfd entry{output_, POLLIN, 0};
  if (poll(&entry, 1, timeoutMs) <= 0) return false;
  char buffer[256];
  const ssize_t got = read(output_, buffer, sizeof buffer);
  if (got <= 0) {
    close(output_);
    output_ = -1;
    return false;
  }
  banner_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool EmulatorProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (banner_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || output_ < 0) return false;
    ReadSome(static_cast<int>(std::min<long long>(left, 100)));
  }
  return true;
}

bool EmulatorProcess::WaitForExit(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pid_ > 0) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ReadSome(20);  // what it says on its way out, and a pause
    if (output_ < 0) usleep(20 * 1000);
  }
  return true;
}

void EmulatorProcess::Stop(int signal) {
  if (pid_ > 0) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

TemporaryFolder::TemporaryFolder() {
  // In memory where the machine has it: the emulator's store syncs its
  // file and folder to disk, and a disk that other programs keep writing
  // to (a build beside the tests) has held that for half a second, past
  // the driver's reply deadline. The tests that time a store give the
  // emulator a write time of its own.
  const char* base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/zelcam-test-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  if (DIR* folder = opendir(path_.c_str())) {
    while (dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      const std::string entryPath = path_ + "/" + name;
      if (name != "." && name != ".." && unlink(entryPath.c_str()) != 0) rmdir(entryPath.c_str());
    }
    closedir(folder);
  }
  rmdir(path_.c_str());
}

}  // namespace zelcam::testing
