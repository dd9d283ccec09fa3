// zelcam-ctl, the real program, run against the scripted driver library
// found by the driver's name, for the window tests that hand files to it
// and take files from it. The target that compiles this compiles
// tests/ctl/program_run.cpp too.
#ifndef ZELCAM_TESTS_SCRIPTED_CTL_H
#define ZELCAM_TESTS_SCRIPTED_CTL_H

#include <string>
#include <vector>

#include "ctl/program_run.h"

namespace zelcam::testing {

// zelcam-ctl with arguments, on a camera that answers as script says (one
// setting a line: "type ZC-1000", "type_code 21", "record GAIN MODE LINES
// RATE", ...), from a fresh start: nothing kept from an earlier run. Its
// files go into folder.
ProgramRun RunScriptedCtl(const std::string& folder, const std::string& script,
                          const std::vector<std::string>& arguments);

}  // namespace zelcam::testing

#endif
