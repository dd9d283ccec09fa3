// The settings file between a camera and the disk, as a window's "save
// settings" and "load settings" use it: the same file zelcam-ctl writes and
// reads, the same reasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "control/settings_file_actions.h"
#include "control/settings_file_io.h"
#include "support/control_fixture.h"
#include "support/emulator_process.h"
#include "support/language_scope.h"

namespace zelcam::testing {
namespace {

// Runs saving and loading of a settings file against the fixture's camera and a temporary folder.
// Saving reads the camera afresh, checks that a file can hold the values and then writes. Loading
// reads the file, compares camera types and applies the settings through the control, with the
// outcome shown as a message of the view. The tests make one stage fail at a time and check the
// reason given. Read returns a file's bytes in binary mode, so line endings are compared as
// written.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SettingsFileIo : public ControlTest {
 protected:
  // googletest builds a new fixture for each test, so no test sees another's files.
  TemporaryFolder folder;
  SaveProblem saveProblem;
  SettingsProblem problem;
};

TEST_F(SettingsFileIo, TheConnectedCamerasSettingsAreSavedReadAfreshAndLoadBack) {
  Connect();
  // Gain 300, work mode 2, 500 lines and frame-rate index 3. In the file these become "edge", 40
  // frames per second and 500 lines of 4 us = 2000 us.
  camera.current = MakeRecord(300, 2, 500, 3);  // changed since the connect
  ASSERT_TRUE(SaveCameraSettings(control, folder / "line.json", saveProblem))
      << DescribeSaveProblem(saveProblem);
  EXPECT_EQ(view.shown.gain, 300) << "the window shows what was saved";
  EXPECT_EQ(Read(folder / "line.json"),
            "{\n"
            "  \"format\": \"zelcam-settings\",\n"
            "  \"version\": 1,\n"
            "  \"camera\": {\"type\": \"ZC-1000\", \"type_code\": 21, \"version_code\": 3},\n"
            "  \"settings\": {\"mode\": \"edge\", \"rate_fps\": 40, \"exposure_us\": 2000, \"gain\": 300}\n"
            "}\n");
  SettingsFile file;
  ASSERT_TRUE(LoadSettingsFile(folder / "line.json", file, problem)) << DescribeSettingsProblem(problem);
  EXPECT_TRUE(SavedFromSameType(file, control));
  EXPECT_EQ(file.settings.exposureUs, 2000);
  // The file still says type code 21. The test connects again before it compares, so that the
  // control meets the new code.
  camera.typeCode = 22;
  Connect();
  EXPECT_FALSE(SavedFromSameType(file, control)) << "a window asks before it applies this one";
}

// The causes come in the order the save meets them. Each step first mends the one before, or the
// earlier reason would be reported again.
TEST_F(SettingsFileIo, ASaveSaysWhyItCouldNot) {
  EXPECT_FALSE(SaveCameraSettings(control, folder / "line.json", saveProblem));
  EXPECT_EQ(saveProblem.code, SaveProblemCode::NotConnected);
  Connect();
  camera.getAllResult = 0;
  camera.lastError = 7;
  EXPECT_FALSE(SaveCameraSettings(control, folder / "line.json", saveProblem));
  EXPECT_EQ(saveProblem.code, SaveProblemCode::ReadFailed);
  EXPECT_EQ(DescribeSaveProblem(saveProblem), "the camera's settings could not be read (driver error 7)");
  camera.getAllResult = 1;
  // Only the work mode is at fault here, as index 3 was saved as 40 above. The message names both
  // values all the same.
  camera.current = MakeRecord(300, 3, 500, 3);
  EXPECT_FALSE(SaveCameraSettings(control, folder / "line.json", saveProblem));
  EXPECT_EQ(saveProblem.code, SaveProblemCode::NotSavable);
  EXPECT_EQ(DescribeSaveProblem(saveProblem),
            "the camera's work mode (3) or frame-rate index (3) is not one a settings file holds");
  // A record that can be saved again, so that the save gets as far as the write, which fails
  // because the folder "missing" does not exist.
  camera.current = MakeRecord(300, 1, 500, 3);
  EXPECT_FALSE(SaveCameraSettings(control, folder / "missing/line.json", saveProblem));
  EXPECT_EQ(saveProblem.code, SaveProblemCode::WriteFailed);
  // Only the start is compared; the rest depends on the kind of failure and the system.
  EXPECT_EQ(DescribeSaveProblem(saveProblem).rfind("cannot write the settings file: ", 0), 0u);
  EXPECT_EQ(std::fopen((folder / "line.json").c_str(), "r"), nullptr) << "no file was written";
}

TEST_F(SettingsFileIo, ALoadSaysWhyItCouldNot) {
  SettingsFile file;
  EXPECT_FALSE(LoadSettingsFile(folder / "none.json", file, problem));
  EXPECT_EQ(problem.code, SettingsProblemCode::CannotRead);
  EXPECT_FALSE(problem.detail.empty());
  // A folder: on Linux it opens as a file does and only its read says
  // what it is; Windows refuses to open it at all.
  EXPECT_FALSE(LoadSettingsFile(folder.path(), file, problem));
  EXPECT_EQ(problem.code, SettingsProblemCode::CannotRead);
#if defined(_WIN32)
  EXPECT_EQ(problem.detail, std::strerror(EACCES));
#else
  EXPECT_EQ(problem.detail, std::strerror(EISDIR));
#endif
  // One byte over the limit. The unnamed stream is destroyed at the end of the statement, which
  // flushes and closes the file before it is loaded. Spaces alone are not JSON either, so the code
  // TooLarge shows that size is judged before content.
  std::ofstream(folder / "big.json") << std::string(kSettingsFileMaxBytes + 1, ' ');
  EXPECT_FALSE(LoadSettingsFile(folder / "big.json", file, problem));
  EXPECT_EQ(problem.code, SettingsProblemCode::TooLarge);
}

// With no camera open there is nothing to compare the file's type with
// and nowhere to send it: the window says so and asks nothing.
TEST_F(SettingsFileIo, ALoadWithNoCameraOpenAsksNothingAndSaysWhy) {
  std::ofstream(folder / "line.json")
      << "{\"format\": \"zelcam-settings\", \"version\": 1,\n"
         " \"camera\": {\"type\": \"ZC-2000\", \"type_code\": 22, \"version_code\": 3},\n"
         " \"settings\": {\"mode\": \"edge\", \"rate_fps\": 40, \"exposure_us\": 2000, \"gain\": 300}}\n";
  LanguageScope english(res::Language::English);
  std::vector<std::string> questions;
  // Answers yes, so a question asked by mistake would be recorded and would not stop the load.
  EXPECT_FALSE(LoadSettingsFromFile(control, view, folder / "line.json", [&](const std::string& question) {
    questions.push_back(question);
    return true;
  }));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(view.messages, std::vector<std::string>{"The settings file line.json was not loaded; nothing was "
                                                    "sent to the camera:\nno camera is open."});
}

// Every setting taken, but what the camera holds afterwards is not known:
// the window says that it shows the values as sent.
TEST_F(SettingsFileIo, ALoadWhoseReadBackFailsSaysSo) {
  Connect();
  std::ofstream(folder / "line.json")
      << "{\"format\": \"zelcam-settings\", \"version\": 1,\n"
         " \"camera\": {\"type\": \"ZC-1000\", \"type_code\": 21, \"version_code\": 3},\n"
         " \"settings\": {\"mode\": \"edge\", \"rate_fps\": 40, \"exposure_us\": 2000, \"gain\": 300}}\n";
  // Set after Connect, so that it is the read after the load that fails and not the one at
  // connecting.
  camera.getAllResult = 0;
  camera.lastError = 9;
  LanguageScope english(res::Language::English);
  // The file carries the connected camera's own type code, so no question is due. Were one asked,
  // the answer no would stop the load and the message below would differ.
  LoadSettingsFromFile(control, view, folder / "line.json", [](const std::string&) { return false; });
  // An assertion rather than an expectation, because the next line takes the first message.
  ASSERT_EQ(view.messages.size(), 1u);
  const std::string& message = view.messages[0];
  EXPECT_EQ(message.rfind("The settings file line.json was loaded:\n", 0), 0u) << message;
  const std::string last = "\nThe camera's settings could not be read back (error code 9); the window shows "
                           "the values as sent.";
  // Compares the end of the message. The min keeps substr from throwing when the message is
  // shorter than the expected ending; the whole message is then compared and shown.
  EXPECT_EQ(message.substr(message.size() - std::min(message.size(), last.size())), last) << message;
}

}  // namespace
}  // namespace zelcam::testing
