/*
 * Runs a program to its end for a test and returns its exit code and what it wrote. Input and
 * output pass through files in the launch's folder: the input is written first, the program runs
 * with its standard streams on those files, and they are read back only after it has ended. With
 * files in place of pipes, nobody has to read while the program writes. The Windows and POSIX
 * versions follow the same rules: an empty environment value removes the variable, and with
 * outputTo set, standard output goes there and is not read back.
 */
#include "ctl/program_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zelcam::testing {

std::string ReadWholeFile(const std::string& path) {
  // Binary mode keeps line ends as the program wrote them. A file that cannot be opened reads as
  // empty text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // program opens it.
  std::ofstream(path, std::ios::binary) << text;
}

#if defined(_WIN32)
namespace {

// The quoting the C runtime's argument parser undoes.
std::string Quoted(const std::string& argument) {
  // Backslashes count as escapes only in front of a quote, so they are held back until the next
  // character is known. One backslash and a quote become three backslashes and a quote; the one in
  // C:\x stays single.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so backslashes at the end are doubled or they would escape it.
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

HANDLE Inheritable(const std::string& path, bool write) {
  // TRUE marks the handle as inheritable; without it the child could not use it as a standard
  // stream.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramRun RunProgram(const ProgramLaunch& launch) {
  const std::string in = launch.folder + "/in", err = launch.folder + "/err";
  const std::string out = launch.outputTo.empty() ? launch.folder + "/out" : launch.outputTo;
  WriteWholeFile(in, launch.input);
  // The child inherits this process's environment: change it for the run.
  std::vector<std::pair<std::string, std::string>> saved;
  for (const auto& [name, value] : launch.environment) {
    char old[32768];
    // Returns 0 for a variable that is not set; it is saved as empty, which makes the loop after
    // the run remove it again.
    const DWORD length = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
    saved.emplace_back(name, length > 0 && length < sizeof old ? std::string(old, length) : std::string());
    SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
  }
  std::string line = Quoted(launch.executable);
  for (const std::string& argument : launch.arguments) line += " " + Quoted(argument);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(in, false);
  startup.hStdOutput = Inheritable(out, true);
  startup.hStdError = Inheritable(err, true);
  PROCESS_INFORMATION process{};
  ProgramRun run;
  // With no application name given, the program is taken from the first quoted part of the line.
  // The TRUE passes on the inheritable handles.
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) CloseHandle(handle);
  for (const auto& [name, value] : saved)
    SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
  if (launch.outputTo.empty()) run.out = ReadWholeFile(out);
  run.err = ReadWholeFile(err);
  return run;
}
#else
ProgramRun RunProgram(const ProgramLaunch& launch) {
  const std::string in = launch.folder + "/in", err = launch.folder + "/err";
  const std::string out = launch.outputTo.empty() ? launch.folder + "/out" : launch.outputTo;
  WriteWholeFile(in, launch.input);
  const pid_t pid = fork();
  if (pid == 0) {
    // Runs in the child after the fork, so the test's own environment stays as it was and needs no
    // restoring.
    for (const auto& [name, value] : launch.environment) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    if (!freopen(in.c_str(), "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
        !freopen(err.c_str(), "w", stderr))
      _exit(126);
    std::vector<char*> argv{const_cast<char*>(launch.executable.c_str())};
    for (const std::string& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // execv returns only when it fails. _exit then ends the child without running the exit
    // handlers or flushing the buffers it copied from the test process.
    execv(launch.executable.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramRun run;
  // A program ended by a signal has no exit code and gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (launch.outputTo.empty()) run.out = ReadWholeFile(out);
  run.err = ReadWholeFile(err);
  return run;
}
#endif

}  // namespace zelcam::testing
