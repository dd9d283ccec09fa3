// Runs a program as a script would, and keeps what it printed.
#ifndef ZELCAM_TESTS_CTL_PROGRAM_RUN_H
#define ZELCAM_TESTS_CTL_PROGRAM_RUN_H

#include <string>
#include <utility>
#include <vector>

namespace zelcam::testing {

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

struct ProgramLaunch {
  std::string executable;
  std::vector<std::string> arguments;
  // Set in the program's environment; an empty value removes the variable.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string input;      // its standard input
  std::string folder;     // where its output files go
  std::string outputTo;   // standard output to this path instead (such as /dev/full)
};

ProgramRun RunProgram(const ProgramLaunch& launch);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& text);

}  // namespace zelcam::testing

#endif
