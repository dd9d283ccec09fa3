#include "support/emulator_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace zelcam::testing {

bool EmulatorProcess::Start(const std::vector<std::string>& arguments) {
  int out[2];
  if (pipe(out) != 0) return false;
  banner_.clear();
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZELCAM_SIM_EXECUTABLE));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(ZELCAM_SIM_EXECUTABLE, argv.data());
    _exit(127);
  }
  close(out[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool ready = false;
  char buffer[256];
  while (!ready && std::chrono::steady_clock::now() < deadline) {
    pollfd entry{out[0], POLLIN, 0};
    if (poll(&entry, 1, 100) <= 0) continue;
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    banner_.append(buffer, static_cast<std::size_t>(got));
    ready = banner_.find("ready\n") != std::string::npos;
  }
  close(out[0]);
  if (!ready) Kill();
  return ready;
}

void EmulatorProcess::Stop(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

TemporaryFolder::TemporaryFolder() {
  char pattern[] = "/tmp/zelcam-test-XXXXXX";
  if (mkdtemp(pattern) != nullptr) path_ = pattern;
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
