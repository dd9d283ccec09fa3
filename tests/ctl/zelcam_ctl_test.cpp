// zelcam-ctl as a script uses it: the real program against the emulator over
// pseudo-terminals, read by its output and exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/camera_driver.h"
#include "support/build_tree.h"
#include "support/emulator_process.h"

namespace zelcam::testing {
namespace {

// Runs zelcam-ctl as a child process and checks its exit code, standard output and standard error.
// The fixture starts an emulator with a camera on COM1 before each test and keeps links, state and
// captured output in a temporary folder. Ctl forks, sets up the child's environment and streams,
// executes the tool and waits; Start and Finish split the same path so that runs can overlap. A
// test that needs other emulator options stops the running emulator before it calls StartEmulator
// again. The exit codes pinned here are 0 for done, 1 for a refused setting or failed write, 2 for
// input not accepted and 3 for no camera or library.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// In a forked child: zelcam-ctl with arguments in place of this process.
[[noreturn]] void ExecCtl(const std::vector<std::string>& arguments) {
  // The array only borrows the strings' storage, so arguments must outlive the execv call. The
  // const_casts are there because execv takes pointers to non-const char.
  std::vector<char*> argv{const_cast<char*>(build_tree::kCtlExecutable)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(build_tree::kCtlExecutable, argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from the
  // test process, which would otherwise run or be written a second time, and 127 shows up as the
  // exit code in the Outcome.
  _exit(127);
}

class ZelcamCtl : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running, so the tests can take a started
  // emulator for granted.
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(StartEmulator()) << emulator.banner();
  }

  // COM1 is present on every start, and extra options come after it, so a test can add a second
  // camera or a fault without restating the first. The state directory is the fixture's folder
  // each time, which is how a restarted emulator finds what an earlier one stored.
  bool StartEmulator(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"--camera", "COM1=ZC-L2048", "--link",
                                          "COM1=" + (folder / "com1"), "--state-dir",
                                          folder.path()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return emulator.Start(arguments);
  }

  // Runs zelcam-ctl with arguments; the driver is the stand-in, COM1 the
  // emulator's camera, COM3 nothing.
  // Runs in the folder; standard output goes to outputTo when given.
  // Where LD_LIBRARY_PATH points when a run is given the library.
  std::string libraryFolder = zelcam::testing::build_tree::kStandinFolder;

  Outcome Ctl(const std::vector<std::string>& arguments, bool withLibrary = true,
              const std::string& outputTo = "") {
    // Each call reuses the same two files, so runs through Ctl must follow one another; runs that
    // overlap need Start with distinct names. With outputTo given, the returned out stays empty:
    // /dev/full, for one, yields zero bytes without end when read, and ReadFile would not return.
    const std::string out = outputTo.empty() ? folder / "out" : outputTo, err = folder / "err";
    const pid_t pid = fork();
    if (pid == 0) {
      // The child changes folder first so that relative names in the arguments, such as line.json,
      // land in the temporary folder. Its failures have codes of their own, 125 for the folder and
      // 126 for the streams, apart from the tool's 0 to 3.
      if (chdir(folder.path().c_str()) != 0) _exit(125);
      setenv("ZELCAM_COM1", (folder / "com1").c_str(), 1);
      setenv("ZELCAM_COM2", (folder / "com2").c_str(), 1);
      setenv("ZELCAM_COM3", (folder / "none").c_str(), 1);
      setenv("ZELCAM_COM4", (folder / "none").c_str(), 1);
      if (withLibrary) {
        setenv("LD_LIBRARY_PATH", libraryFolder.c_str(), 1);
      } else {
        // Clears a path inherited from the shell that runs the tests, which could otherwise let
        // the tool find a library after all.
        unsetenv("LD_LIBRARY_PATH");
      }
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
      ExecCtl(arguments);
    }
    int status = 0;
    // The output files are read only once the child has ended, so they are complete. A child ended
    // by a signal has no exit code and is reported as -1, which no expected code matches.
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, outputTo.empty() ? ReadFile(out) : "",
            ReadFile(err)};
  }

  // Starts zelcam-ctl as Ctl does, without waiting for it; Finish waits.
  pid_t Start(const std::vector<std::string>& arguments, const std::string& name) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.path().c_str()) != 0) _exit(125);
      for (const auto& [variable, value] : environment) setenv(variable.c_str(), value.c_str(), 1);
      setenv("LD_LIBRARY_PATH", libraryFolder.c_str(), 1);
      if (!freopen((folder / (name + ".out")).c_str(), "w", stdout) ||
          !freopen((folder / (name + ".err")).c_str(), "w", stderr))
        _exit(126);
      ExecCtl(arguments);
    }
    return pid;
  }
  Outcome Finish(pid_t pid, const std::string& name) {
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(folder / (name + ".out")),
            ReadFile(folder / (name + ".err"))};
  }

  // Must stay ahead of emulator and environment. Members are built in this order, and
  // environment's initializer uses the folder; they are destroyed in reverse, so the emulator goes
  // before the folder it works in.
  TemporaryFolder folder;
  EmulatorProcess emulator;
  // The ports as Ctl sets them, for Start.
  std::vector<std::pair<std::string, std::string>> environment = {
      {"ZELCAM_COM1", folder / "com1"}, {"ZELCAM_COM2", folder / "com2"},
      {"ZELCAM_COM3", folder / "none"}, {"ZELCAM_COM4", folder / "none"}};
};

// The figures hang together: 20000 us over 1000 lines is 20 us a line, so the range of 40 to 32320
// us is 2 to 1616 lines. The JSON form gives the codes in decimal, 0x2048 as 8264 and 0x103 as
// 259.
TEST_F(ZelcamCtl, ShowPrintsTheCameraAndItsSettings) {
  const Outcome shown = Ctl({"COM1", "show"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "camera     ZC-L2048 on COM1 (type code 0x2048, version code 0x103)\n"
            "mode       continuous\n"
            "exposure   20000 us (1000 lines)\n"
            "rate       30 fps (index 2)\n"
            "gain       64\n"
            "range      40 to 32320 us for this mode and rate\n");

  const Outcome json = Ctl({"--json", "COM1", "show"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"port\": \"COM1\", \"type\": \"ZC-L2048\", \"type_code\": 8264, \"version_code\": 259, "
            "\"mode\": \"continuous\", \"exposure_us\": 20000, \"exposure_lines\": 1000, "
            "\"rate_fps\": 30, \"rate_index\": 2, \"gain\": 64, \"exposure_range_us\": [40, 32320]}\n");
}

// Each setting through the panel's own operation, clamps included; what is
// printed is what the camera holds afterwards.
struct SetCase {
  const char* name;
  std::vector<std::string> settings;
  std::vector<std::string> expectedLines;
};

// Lets the test framework print a case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const SetCase& c) { return out << c.name; }

class ZelcamCtlSet : public ZelcamCtl, public ::testing::WithParamInterface<SetCase> {};

TEST_P(ZelcamCtlSet, AppliesInOrderAndShowsWhatTheCameraHolds) {
  std::vector<std::string> arguments = {"COM1", "set"};
  arguments.insert(arguments.end(), GetParam().settings.begin(), GetParam().settings.end());
  const Outcome set = Ctl(arguments);
  EXPECT_EQ(set.exitCode, 0) << set.err;
  // The added newline fixes the end of the line: an expected gain of 50 would not be satisfied by
  // a printed 500.
  for (const std::string& line : GetParam().expectedLines)
    EXPECT_NE(set.out.find(line + "\n"), std::string::npos) << line << "\n" << set.out;
}

// With 20 us a line, 20009 us is 1000.45 lines and comes back as 1000 lines, 20000 us; 999999 us
// is cut to 1616 lines, 32320 us. An exposure of 100 us is 5 lines, and the later switch to edge
// mode raises it to 50 lines, 1000 us. Names must be unique, since they become the test names.
INSTANTIATE_TEST_SUITE_P(
    Settings, ZelcamCtlSet,
    ::testing::Values(
        SetCase{"Gain", {"gain=500"}, {"gain       500"}},
        SetCase{"LowestGain", {"gain=0"}, {"gain       0"}},
        SetCase{"HighestGain", {"gain=1023"}, {"gain       1023"}},
        SetCase{"ExposureToWholeLines", {"exposure=20009"}, {"exposure   20000 us (1000 lines)"}},
        SetCase{"ExposureClampedToTheMaximum", {"exposure=999999"}, {"exposure   32320 us (1616 lines)"}},
        SetCase{"EdgeTriggerRaisesAShortExposure",
                {"exposure=100", "mode=edge"},
                {"mode       edge", "exposure   1000 us (50 lines)"}},
        SetCase{"FrameRateShrinksTheRange",
                {"rate=70"},
                {"rate       70 fps (index 7)", "range      40 to 13280 us for this mode and rate"}},
        SetCase{"InTheOrderGiven",
                {"mode=edge", "rate=40", "exposure=20000", "gain=7"},
                {"mode       edge", "rate       40 fps (index 3)", "exposure   20000 us (1000 lines)",
                 "gain       7"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The restarted emulator shares only the state folder with the killed one, so a gain of 321 can
// come only from what store kept. Factory then has to bring back 64, the gain a fresh camera
// shows.
TEST_F(ZelcamCtl, StoredSettingsSurviveARestartAndFactoryRestores) {
  ASSERT_EQ(Ctl({"COM1", "set", "gain=321"}).exitCode, 0);
  ASSERT_EQ(Ctl({"COM1", "store"}).exitCode, 0);
  emulator.Kill();
  ASSERT_TRUE(StartEmulator());
  EXPECT_NE(Ctl({"COM1", "show"}).out.find("gain       321\n"), std::string::npos);
  const Outcome factory = Ctl({"COM1", "factory"});
  EXPECT_EQ(factory.exitCode, 0) << factory.err;
  EXPECT_NE(factory.out.find("gain       64\n"), std::string::npos) << factory.out;
}

// The final gain tells the possible outcomes apart: 99 means the run stopped at the refused
// exposure, 5 would mean it carried on, and 64 would mean the first setting was undone or never
// applied.
TEST_F(ZelcamCtl, ARefusedSettingExitsWith1AndKeepsTheOnesBefore) {
  emulator.Stop();
  ASSERT_TRUE(StartEmulator({"--refuse-param", "9"}));  // exposure
  const Outcome refused = Ctl({"COM1", "set", "gain=99", "exposure=5000", "gain=5"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("exposure=5000"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("9"), std::string::npos) << "the driver's code: " << refused.err;
  EXPECT_NE(Ctl({"COM1", "show"}).out.find("gain       99\n"), std::string::npos)
      << "the setting before it stays, the one after is not sent";
}

TEST_F(ZelcamCtl, NoCameraOrNoLibraryExitsWith3AndSaysWhy) {
  // COM3 points to a path in the folder that nothing creates, so the open itself fails.
  const Outcome absent = Ctl({"COM3", "show"});
  EXPECT_EQ(absent.exitCode, 3);
  EXPECT_NE(absent.err.find("COM3: no camera opened (driver error 2; with the stand-in driver: port open failed"),
            std::string::npos)
      << absent.err;
  const Outcome noLibrary = Ctl({"COM1", "show"}, false);
  EXPECT_EQ(noLibrary.exitCode, 3);
  EXPECT_NE(noLibrary.err.find("no driver library"), std::string::npos) << noLibrary.err;
  // A library that is there but does not load is not said to be missing:
  // the binding's line gives the loader's reason, and the tool points to it.
  const std::string broken = folder / "broken";
  // A text file under the library's name makes the loader find a file it cannot load, a different
  // failure from finding none. Changing libraryFolder affects this test only, as each test gets a
  // new fixture object.
  ASSERT_EQ(mkdir(broken.c_str(), 0755), 0);
  std::FILE* junk = std::fopen((broken + "/libzelcamera.so").c_str(), "w");
  ASSERT_NE(junk, nullptr);
  std::fputs("not a library\n", junk);
  std::fclose(junk);
  libraryFolder = broken;
  const Outcome unloadable = Ctl({"COM1", "show"});
  EXPECT_EQ(unloadable.exitCode, 3);
  EXPECT_NE(unloadable.err.find("could not be loaded"), std::string::npos) << unloadable.err;
  EXPECT_EQ(unloadable.err.find("not found"), std::string::npos) << unloadable.err;
  EXPECT_NE(unloadable.err.find(broken + "/libzelcamera.so"), std::string::npos)
      << "the loader's reason names the file: " << unloadable.err;
}

// Bad input is reported before any driver call: with --trace, not one
// call appears.
TEST_F(ZelcamCtl, BadArgumentsExitWith2BeforeAnyDriverCall) {
  const std::vector<std::vector<std::string>> cases = {
      {"COM5", "show"},          {"com5", "show"},           {"COM1"},
      {"COM1", "blink"},         {"COM1", "set"},            {"COM1", "set", "gain=1024"},
      {"COM1", "set", "gain=-1"}, {"COM1", "set", "gain=12x"}, {"COM1", "set", "gain=1e3"},
      {"COM1", "set", "exposure=2.5"}, {"COM1", "set", "mode=fast"}, {"COM1", "set", "rate=45"},
      {"COM1", "set", "colour=red"}, {"COM1", "set", "gain"},  {"COM1", "show", "gain=5"},
      {"--bogus", "COM1", "show"}, {"COM1", "set", "gain=5", "rate=33"},
      {"COM1", "set", "exposure=2147483648"}, {"COM1", "set", "gain=+5"},
      {"COM1", "set", "gain= 5"},  {"COM1", "get"},          {"COM1", "get", "colour"},
      {"COM1", "get", "gain", "mode"}, {"COM1", "save"},     {"COM1", "load", "a", "b"},
      {"COM1", "list"},          {"list", "COM1"},           {"--any-type", "COM1", "show"},
      {"--", "--json", "COM1", "show"}, {"COM0", "show"},  {"COM", "show"},
      {"COM1", "set", "gain=-"}, {"COM1", "set", "exposure=-"},
      {"COM1", "save", "a", "b"}, {"COM1", "save", ""},    {"COM1", "load", ""},
      {"COM1", "help"},          {"help", "blink"},          {"help", "set", "get"},
      {"list", "--any-type"}};
  // Taken by value because --trace is inserted at the front of each case.
  for (std::vector<std::string> arguments : cases) {
    arguments.insert(arguments.begin(), "--trace");
    const Outcome bad = Ctl(arguments);
    std::string line;
    for (const std::string& a : arguments) line += a + " ";
    EXPECT_EQ(bad.exitCode, 2) << line;
    EXPECT_EQ(bad.err.find("trace:"), std::string::npos) << line << "\n" << bad.err;
    EXPECT_NE(bad.err.find("zelcam-ctl: "), std::string::npos) << line;
  }
}

// The pieces are looked up separately, so neither the order of the calls nor the text between the
// pieces is checked. The 12 in the set call is the gain asked for.
TEST_F(ZelcamCtl, TraceShowsEveryDriverCall) {
  const Outcome traced = Ctl({"--trace", "COM1", "set", "gain=12"});
  EXPECT_EQ(traced.exitCode, 0) << traced.err;
  for (const char* call : {"trace: zelCamOpenCamera(", "\"COM1\")", "trace: zelCamGetConfigParam(",
                           "trace: zelCamSetConfigParam(", ", 1, 12, 0) = 1",
                           "trace: zelCamCloseCamera("})
    EXPECT_NE(traced.err.find(call), std::string::npos) << call << "\n" << traced.err;
}

TEST_F(ZelcamCtl, PortsInAnyCaseAndTheEndOfOptions) {
  const std::vector<std::vector<std::string>> cases = {
      {"com1", "show"}, {"Com1", "show"}, {"--", "COM1", "show"}, {"--json", "--", "cOm1", "show"}};
  for (const std::vector<std::string>& arguments : cases) {
    const Outcome shown = Ctl(arguments);
    EXPECT_EQ(shown.exitCode, 0) << arguments[0] << " " << arguments[1] << ": " << shown.err;
    EXPECT_NE(shown.out.find("COM1"), std::string::npos) << "the driver's own name: " << shown.out;
  }
  // After --, a file name that looks like an option is a file name.
  const Outcome saved = Ctl({"COM1", "save", "--", "--odd.json"});
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_NE(ReadFile(folder / "--odd.json").find("\"zelcam-settings\""), std::string::npos);
}

// The whole output is compared, not searched: a label, a unit or an extra line would break a
// script that captures the value.
TEST_F(ZelcamCtl, GetPrintsTheBareValue) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"gain", "64"}, {"exposure", "20000"}, {"rate", "30"}, {"mode", "continuous"},
      {"type", "ZC-L2048"}, {"version", "0x103"}};
  for (const auto& [name, value] : cases) {
    const Outcome got = Ctl({"COM1", "get", name});
    EXPECT_EQ(got.exitCode, 0) << name << ": " << got.err;
    EXPECT_EQ(got.out, value + "\n") << name;
  }
}

// 999999999 fits a 32-bit integer, so it passes the argument check that stops 2147483648 and
// reaches the camera, which keeps its maximum. That is a success with a remark, not an error.
// 20000 us is a whole number of lines and within range, so it is kept exactly and nothing is said.
TEST_F(ZelcamCtl, AClampedValueIsSaidOnStderrAndStillExits0) {
  const Outcome set = Ctl({"COM1", "set", "exposure=999999999"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_NE(set.err.find("zelcam-ctl: exposure=999999999: the camera keeps 32320 us\n"),
            std::string::npos)
      << set.err;
  const Outcome exact = Ctl({"COM1", "set", "exposure=20000", "gain=7"});
  EXPECT_EQ(exact.err, "") << "nothing to say when the camera keeps what was asked";
}

// A settings file saved from one camera makes another of its type the same.
TEST_F(ZelcamCtl, ASettingsFileCarriesOneCamerasSettingsToAnother) {
  emulator.Stop();
  ASSERT_TRUE(StartEmulator({"--camera", "COM2=ZC-L2048", "--link", "COM2=" + (folder / "com2")}));
  ASSERT_EQ(Ctl({"COM1", "set", "mode=edge", "rate=40", "exposure=20000", "gain=300"}).exitCode, 0);
  const Outcome saved = Ctl({"COM1", "save", "line.json"});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  // Taken before the load so that the comparison below means something: if both cameras already
  // agreed, a load that did nothing would pass.
  const Outcome before = Ctl({"COM2", "show"});
  const Outcome loaded = Ctl({"COM2", "load", "line.json"});
  EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_EQ(loaded.err, "");
  std::string first = Ctl({"COM1", "show"}).out, second = Ctl({"COM2", "show"}).out;
  // Cutting at the first newline drops the line that names the port, which differs between the two
  // cameras even when their settings are equal.
  EXPECT_NE(before.out.substr(before.out.find('\n')), first.substr(first.find('\n')))
      << "the second camera started out different";
  EXPECT_EQ(second.substr(second.find('\n')), first.substr(first.find('\n')));
}

// The refusal counts as bad input, exit code 2, and names the type code the file came from.
// --any-type lifts the check for the same file and camera.
TEST_F(ZelcamCtl, AFileFromAnotherTypeIsRefusedUnlessAsked) {
  emulator.Stop();
  ASSERT_TRUE(StartEmulator({"--camera", "COM2=ZC-L4096", "--link", "COM2=" + (folder / "com2")}));
  ASSERT_EQ(Ctl({"COM1", "save", "line.json"}).exitCode, 0);
  const Outcome refused = Ctl({"COM2", "load", "line.json"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("0x2048"), std::string::npos) << refused.err;
  EXPECT_EQ(Ctl({"--any-type", "COM2", "load", "line.json"}).exitCode, 0);
}

// One camera found is enough for exit code 0, even with three ports empty; only when no port has
// one does list exit with 3.
TEST_F(ZelcamCtl, ListShowsWhichPortsHaveACamera) {
  const Outcome listed = Ctl({"list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(listed.out.substr(0, listed.out.find('\n') + 1),
            "COM1  ZC-L2048 (type code 0x2048, version code 0x103)\n");
  for (const char* port : {"COM2  no camera opened (driver error 2, the stand-in driver's \"port open failed\")\n",
                           "COM3  no camera opened", "COM4  no camera opened"})
    EXPECT_NE(listed.out.find(port), std::string::npos) << port << "\n" << listed.out;
  const Outcome json = Ctl({"--json", "list"});
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(json.out.rfind("[{\"port\": \"COM1\", \"type\": \"ZC-L2048\", \"type_code\": 8264, ", 0), 0u)
      << json.out;
  // With the emulator gone COM1 fails as well. The words "type code" stand only in the line of a
  // camera that was found, so their absence shows that none is listed.
  emulator.Stop();
  const Outcome none = Ctl({"list"});
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_EQ(none.out.find("type code"), std::string::npos) << none.out;
}

// A script must learn that its output went nowhere.
TEST_F(ZelcamCtl, AFailedWriteToStandardOutputExits1) {
  const std::vector<std::vector<std::string>> cases = {
      {"COM1", "show"}, {"--json", "COM1", "show"}, {"COM1", "get", "gain"}, {"COM1", "save", "-"},
      {"list"}, {"--help"}, {"--version"}};
  for (const std::vector<std::string>& arguments : cases) {
    const Outcome full = Ctl(arguments, true, "/dev/full");
    EXPECT_EQ(full.exitCode, 1) << arguments[0];
    EXPECT_NE(full.err.find("zelcam-ctl: cannot write the output: "), std::string::npos)
        << arguments[0] << ": " << full.err;
  }
  // Here the full device is the settings file and standard output works, so the message must name
  // the file instead.
  const Outcome file = Ctl({"COM1", "save", "/dev/full"});
  EXPECT_EQ(file.exitCode, 1);
  EXPECT_NE(file.err.find("/dev/full: cannot write the settings file"), std::string::npos) << file.err;
}

TEST_F(ZelcamCtl, HelpDocumentsThePortVariablesAndTheDeadline) {
  const Outcome help = Ctl({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* part : {"ZELCAM_COM1", "ZELCAM_TIMEOUT_MS", "/dev/ttyUSB0", "list", "--any-type", "--  "})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

// Another program has COM1: the stand-in's error 3 is said as its "port
// busy", in show and in list.
TEST_F(ZelcamCtl, APortAnotherProgramHasIsSaidToBeBusy) {
  // The holder opens the port from the test process itself, so the variable has to be set here
  // too; Ctl sets it only in its child.
  setenv("ZELCAM_COM1", (folder / "com1").c_str(), 1);
  CameraDriver holder(MakePlatformLibraryLoader(), zelcam::testing::build_tree::kStandinLibrary);
  int32_t typeCode = -1;
  const ZelCamHandle held = holder.OpenCamera(&typeCode, "COM1");
  ASSERT_NE(held, nullptr);
  const Outcome shown = Ctl({"COM1", "show"});
  EXPECT_EQ(shown.exitCode, 3);
  EXPECT_NE(shown.err.find("(driver error 3; with the stand-in driver: port busy, "), std::string::npos)
      << shown.err;
  const Outcome listed = Ctl({"list"});
  EXPECT_NE(listed.out.find("COM1  no camera opened (driver error 3, the stand-in driver's \"port busy\")\n"),
            std::string::npos)
      << listed.out;
  holder.CloseCamera(held);
  // Shows that the port was refused because of the holder and is usable again once the holder
  // closes it.
  EXPECT_EQ(Ctl({"COM1", "show"}).exitCode, 0);
}

// Programs racing for one camera: each set either finds the port busy at
// its open, or applies its value and reads back, on the same handle, what
// the camera holds; none is told that a read-back failed.
TEST_F(ZelcamCtl, RacingSettersEachGetTheirPortOrABusyOne) {
  constexpr int kRounds = 25, kRacers = 3;
  int applied = 0;
  for (int round = 0; round < kRounds; ++round) {
    pid_t racers[kRacers];
    for (int i = 0; i < kRacers; ++i)
      racers[i] = Start({"COM1", "set", "gain=" + std::to_string(100 + i)}, "racer" + std::to_string(i));
    // Every racer is waited for before the next round starts, which frees the output file names
    // for reuse.
    for (int i = 0; i < kRacers; ++i) {
      const Outcome set = Finish(racers[i], "racer" + std::to_string(i));
      ASSERT_TRUE(set.exitCode == 0 || set.exitCode == 3) << set.exitCode << ": " << set.err;
      if (set.exitCode == 3) {
        EXPECT_NE(set.err.find("port busy"), std::string::npos) << set.err;
      } else {
        ++applied;
        EXPECT_NE(set.out.find("gain       " + std::to_string(100 + i) + "\n"), std::string::npos) << set.out;
      }
    }
  }
  EXPECT_GE(applied, kRounds) << "at least one racer a round gets the port";
}

// save reads the camera and closes it before it writes the file: a pipe
// that nobody reads yet holds no port. Once the emulator has answered the
// saver's open and full read, another program gets the port while the
// saver still waits for its pipe's reader.
TEST_F(ZelcamCtl, ASaveToASlowPipeHoldsNoPort) {
  emulator.Stop();
  ASSERT_TRUE(StartEmulator({"--stats", folder / "stats"}));
  const std::string pipe = folder / "pipe.json";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const pid_t saver = Start({"COM1", "save", "pipe.json"}, "saver");
  // Reads the first three words of the stats file and returns the third as the count. The count
  // stays 0 while the file is missing or empty, so polling may begin before the emulator has
  // written it.
  const auto requests = [&] {
    std::istringstream stats(ReadFile(folder / "stats"));
    std::string port, word;
    long count = 0;
    stats >> port >> word >> count;
    return count;
  };
  // Waits up to 10 seconds, 200 times 50 ms, for the second request. Trying the port earlier could
  // get in ahead of the saver and prove nothing.
  for (int wait = 0; wait < 200 && requests() < 2; ++wait) usleep(50 * 1000);
  ASSERT_GE(requests(), 2) << "the saver's identify and full read";
  // It closes the port right after its read.
  Outcome shown;
  // The second request may be counted shortly before the saver closes its handle, so a busy port
  // is retried, with 100 ms between up to 50 attempts.
  for (int attempt = 0; attempt < 50; ++attempt) {
    shown = Ctl({"COM1", "show"});
    if (shown.exitCode == 0) break;
    usleep(100 * 1000);
  }
  EXPECT_EQ(shown.exitCode, 0) << "the port stays held: " << shown.err;
  // Still there, waiting for its reader (and the open below waits for it).
  ASSERT_EQ(waitpid(saver, nullptr, WNOHANG), 0) << ReadFile(folder / "saver.err");
  const int reader = open(pipe.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  std::string text;
  char buffer[512];
  // Reads until the saver closes its end. This has to come before Finish: a saver stuck on a full
  // pipe would never exit, and the wait for it would not return.
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(reader);
  const Outcome saved = Finish(saver, "saver");
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_NE(text.find("\"format\": \"zelcam-settings\""), std::string::npos) << text;
}

// list opens the four ports at once, each its own handle in a process of
// its own: every port has its open's request before any port has waited
// out its deadline (a minute here), which one port after another could
// not do. The silent lines then hang up, and list says so in port order.
TEST_F(ZelcamCtl, ListOpensTheFourPortsAtOnce) {
  int masters[4];
  std::vector<std::pair<std::string, std::string>> lines;
  for (int i = 0; i < 4; ++i) {
    // Not handed on to zelcam-ctl: closing them here must hang the lines up.
    masters[i] = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(masters[i], 0);
    ASSERT_EQ(fcntl(masters[i], F_SETFD, FD_CLOEXEC), 0);
    ASSERT_EQ(grantpt(masters[i]), 0);
    ASSERT_EQ(unlockpt(masters[i]), 0);
    // ptsname may reuse one static buffer for its result, so the name is copied into a string
    // before the next call.
    lines.emplace_back("ZELCAM_COM" + std::to_string(i + 1), ptsname(masters[i]));
  }
  environment = lines;
  environment.emplace_back("ZELCAM_TIMEOUT_MS", "60000");
  const pid_t list = Start({"list"}, "list");
  bool asked[4] = {};
  int waiting = 4;
  // At most 300 polls of 100 ms, about 30 seconds, which is half the one-minute deadline. A list
  // that opened ports in turn would still be waiting on its first silent line when this loop gives
  // up.
  for (int rounds = 0; waiting > 0 && rounds < 300; ++rounds) {
    pollfd polls[4];
    for (int i = 0; i < 4; ++i) polls[i] = {masters[i], POLLIN, 0};
    poll(polls, 4, 100);
    for (int i = 0; i < 4; ++i) {
      char buffer[64];
      // Each port counts once, however many bytes arrive or however often it becomes readable.
      // Nothing is ever answered, so each open stays pending.
      if (!asked[i] && (polls[i].revents & POLLIN) != 0 && read(masters[i], buffer, sizeof buffer) > 0) {
        asked[i] = true;
        --waiting;
      }
    }
  }
  EXPECT_EQ(waiting, 0) << "ports asked: " << asked[0] << asked[1] << asked[2] << asked[3];
  // Closing the master ends hangs up the lines and ends the pending opens at once, well before
  // their deadline. It must come before Finish, which would otherwise wait that deadline out.
  for (const int master : masters) close(master);
  const Outcome listed = Finish(list, "list");
  EXPECT_EQ(listed.exitCode, 3) << listed.err;
  std::string expected;
  for (int i = 1; i <= 4; ++i)
    expected += "COM" + std::to_string(i) + "  no camera opened (driver error 4, the stand-in driver's \"no camera\")\n";
  // Comparing the whole text fixes the port order too, whichever of the four opens ended first.
  EXPECT_EQ(listed.out, expected);
}

}  // namespace
}  // namespace zelcam::testing
