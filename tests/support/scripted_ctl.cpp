/*
 * Writes the script into the folder and runs zelcam-ctl with an environment that leads it to the
 * scripted driver library, and that library to the script.
 */
#include "support/scripted_ctl.h"

#include <cstdio>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "support/build_tree.h"

namespace zelcam::testing {
namespace {

std::pair<std::string, std::string> LibrarySearch() {
#if defined(_WIN32)
  char full[MAX_PATH];
  GetFullPathNameA(build_tree::kScriptedDriverFolder, MAX_PATH, full, nullptr);
  char path[32768] = {};
  GetEnvironmentVariableA("PATH", path, sizeof path);
  // The scripted folder goes in front so that it is searched before the rest of PATH, which stays
  // for other libraries.
  return {"PATH", std::string(full) + ";" + path};
#else
  return {"LD_LIBRARY_PATH", build_tree::kScriptedDriverFolder};
#endif
}

}  // namespace

ProgramRun RunScriptedCtl(const std::string& folder, const std::string& script,
                          const std::vector<std::string>& arguments) {
  const std::string camera = folder + "/camera.txt";
  WriteWholeFile(camera, script);
  // The library applies this file after the script, so one left by an earlier run would override
  // the new settings.
  std::remove((camera + ".state").c_str());
  ProgramLaunch launch;
  launch.executable = build_tree::kCtlExecutable;
  launch.arguments = arguments;
  launch.folder = folder;
  launch.environment = {{"ZELCAM_SCRIPTED_CAMERA", camera}, LibrarySearch()};
  return RunProgram(launch);
}

}  // namespace zelcam::testing
