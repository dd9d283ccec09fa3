// The emulator as a child process for the Windows build's tests, run under
// Wine on the Linux machine that builds them: Wine starts a Unix program
// given by its Unix path, so the Linux emulator serves the pseudo-terminals
// that Wine's COM ports are mapped to. The program's own output goes to a
// file, its process id to another, and signals go through kill(1).
#include <direct.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/emulator_process.h"

namespace zelcam::testing {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a Unix command line; Wine does not wait for it or report its end.
bool RunUnix(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  // A Unix program gets no Windows process, and Wine leaves stale values
  // in what it hands back: closing them closed handles of this process's
  // own (its standard output among them, so that what the tests printed
  // next was lost). Only handles that are what they say are closed.
  if (process.hThread && process.dwThreadId != 0 && GetThreadId(process.hThread) == process.dwThreadId)
    CloseHandle(process.hThread);
  if (process.hProcess && process.dwProcessId != 0 &&
      GetProcessId(process.hProcess) == process.dwProcessId)
    CloseHandle(process.hProcess);
  return true;
}

// Whether the Unix process is still running (a zombie is not).
bool Alive(pid_t pid) {
  const std::string status = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
  if (status.empty()) return false;
  const auto close = status.rfind(')');
  return close != std::string::npos && close + 2 < status.size() && status[close + 2] != 'Z';
}

std::string WorkFolder() {
  const char* folder = std::getenv("ZELCAM_WINE_WORK_DIR");
  return folder != nullptr ? folder : "/tmp";
}

int counter = 0;

}  // namespace

EmulatorProcess::~EmulatorProcess() { Kill(); }

bool EmulatorProcess::Start(const std::vector<std::string>& arguments) {
  Kill();
  const char* executable = std::getenv("ZELCAM_SIM_UNIX_EXECUTABLE");
  if (executable == nullptr) {
    banner_ = "ZELCAM_SIM_UNIX_EXECUTABLE names no emulator";
    return false;
  }
  const std::string base = WorkFolder() + "/emulator-" + std::to_string(GetCurrentProcessId()) +
                           "-" + std::to_string(++counter);
  logPath_ = base + ".log";
  const std::string pidPath = base + ".pid";
  // Windows process ids come back from run to run, and with them these
  // names: an earlier run's "ready" and process id must not be taken for
  // this one's.
  for (const std::string& path : {logPath_, pidPath}) {
    if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
      banner_ = path + ": an earlier run's file that cannot be removed";
      return false;
    }
  }
  banner_.clear();
  // It ends with this process (whose Unix process id Wine shows as /proc's
  // "self"), should nothing stop it before.
  const std::string self = ReadWhole("/proc/self/stat");
  const std::string unixPid = self.substr(0, self.find(' '));
  std::string command = "exec '" + std::string(executable) + "' --stop-with-pid " + unixPid;
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  if (!RunUnix("/bin/sh -c \"echo $$ > '" + pidPath + "'; " + command + " > '" + logPath_ +
               "' 2>&1\""))
    return false;
  const bool ready = WaitForOutput("ready\n", 10000);
  pid_ = std::atoi(ReadWhole(pidPath).c_str());
  if (!ready) Kill();
  return ready;
}

bool EmulatorProcess::ReadSome(int timeoutMs) {
  const std::string now = ReadWhole(logPath_);
  if (now.size() > banner_.size()) {
    banner_ = now;
    return true;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  return false;
}

bool EmulatorProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (banner_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ReadSome(20);
  }
  return true;
}

bool EmulatorProcess::WaitForExit(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pid_ > 0 && Alive(pid_)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  return true;
}

void EmulatorProcess::Stop(int signal) {
  if (pid_ <= 0) return;
  RunUnix("/bin/kill -" + std::to_string(signal) + " " + std::to_string(pid_));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Alive(pid_) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  pid_ = -1;
}

TemporaryFolder::TemporaryFolder() {
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::string candidate = WorkFolder() + "/folder-" + std::to_string(GetCurrentProcessId()) +
                                  "-" + std::to_string(++counter);
    if (_mkdir(candidate.c_str()) == 0) path_ = candidate;
  }
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((path_ + "/*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string entryPath = path_ + "/" + name;
      if (!DeleteFileA(entryPath.c_str())) RemoveDirectoryA(entryPath.c_str());
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryA(path_.c_str());
}

}  // namespace zelcam::testing
