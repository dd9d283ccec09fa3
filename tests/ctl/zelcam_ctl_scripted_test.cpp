// zelcam-ctl, the real program, against the scripted driver library loaded
// by name: a camera that answers as its script says, for the failures a
// real camera seldom shows. Runs on Linux and, under Wine, on Windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "control/json_reader.h"
#include "control/json_writer.h"
#include "driver/well_formed_utf8.h"
#include "ctl/program_run.h"
#include "res/version.h"
#include "support/build_tree.h"
#include "support/emulator_process.h"

namespace zelcam::testing {
namespace {

// The scripted camera: a ZC-L2048-like camera on COM1 and COM2 with 4 us
// lines, range 10 to 1000 lines.
constexpr const char kCamera[] =
    "type ZC-L2048\n"
    "type_code 8264\n"
    "record 64 1 1000 2\n";

// A file saved from that camera with edge trigger, 40 fps, 500 lines, gain 300.
constexpr const char kSaved[] =
    "{\n"
    "  \"format\": \"zelcam-settings\",\n"
    "  \"version\": 1,\n"
    "  \"camera\": {\"type\": \"ZC-L2048\", \"type_code\": 8264, \"version_code\": 3},\n"
    "  \"settings\": {\"mode\": \"edge\", \"rate_fps\": 40, \"exposure_us\": 2000, \"gain\": 300}\n"
    "}\n";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ScriptedCtl : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

  ProgramRun Ctl(const std::vector<std::string>& arguments, const std::string& input = "",
                 const std::string& outputTo = "") {
    // Each run starts from the script: no state left by the one before.
    WriteWholeFile(folder / "camera.txt", script);
    std::remove((folder / "camera.txt.state").c_str());
    ProgramLaunch launch;
    launch.executable = zelcam::testing::build_tree::kCtlExecutable;
    launch.arguments = arguments;
    if (!wrapper.empty()) {
      launch.executable = wrapper.front();
      launch.arguments.assign(wrapper.begin() + 1, wrapper.end());
      launch.arguments.push_back(zelcam::testing::build_tree::kCtlExecutable);
      launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    }
    launch.input = input;
    launch.folder = folder.path();
    launch.outputTo = outputTo;
    launch.environment = {{"ZELCAM_SCRIPTED_CAMERA", folder / "camera.txt"}, LibrarySearch()};
    return RunProgram(launch);
  }

  static std::pair<std::string, std::string> LibrarySearch() {
#if defined(_WIN32)
    char full[MAX_PATH];
    GetFullPathNameA(zelcam::testing::build_tree::kScriptedDriverFolder, MAX_PATH, full, nullptr);
    char path[32768] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    return {"PATH", std::string(full) + ";" + path};
#else
    return {"LD_LIBRARY_PATH", zelcam::testing::build_tree::kScriptedDriverFolder};
#endif
  }

  TemporaryFolder folder;
  std::string script = kCamera;
  // A program that runs zelcam-ctl, its path and arguments following.
  std::vector<std::string> wrapper;
};

// One JSON object, and nothing else, on standard output.
::testing::AssertionResult OneJsonObject(const std::string& out) {
  JsonValue value;
  JsonError error;
  if (!ReadJson(out, value, error))
    return ::testing::AssertionFailure() << JsonProblemText(error.problem) << " in: " << out;
  if (value.kind != JsonValue::Kind::Object)
    return ::testing::AssertionFailure() << "not an object: " << out;
  return ::testing::AssertionSuccess();
}

TEST_F(ScriptedCtl, ShowPrintsTheCameraAndVersionPrintsTheProjectVersion) {
  const ProgramRun shown = Ctl({"COM1", "show"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "camera     ZC-L2048 on COM1 (type code 0x2048, version code 0x3)\n"
            "mode       continuous\n"
            "exposure   4000 us (1000 lines)\n"
            "rate       30 fps (index 2)\n"
            "gain       64\n"
            "range      40 to 4000 us for this mode and rate\n");
  const ProgramRun version = Ctl({"--version"});
  EXPECT_EQ(version.out, std::string("zelcam-ctl ") + ZELCAM_VERSION_STRING + "\n");
}

struct TypeNameCase {
  const char* name;
  const char* scripted;  // as the script writes it
  const char* text;      // as show's text prints it
  const char* json;      // as the JSON holds it
};

std::ostream& operator<<(std::ostream& out, const TypeNameCase& c) { return out << c.name; }

class ScriptedCtlTypeName : public ScriptedCtl, public ::testing::WithParamInterface<TypeNameCase> {};

TEST_P(ScriptedCtlTypeName, ReachesTheTerminalEscapedAndTheJsonIntact) {
  script += std::string("type ") + GetParam().scripted + "\n";
  const ProgramRun text = Ctl({"COM1", "show"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_TRUE(Contains(text.out, std::string("camera     ") + GetParam().text + " on COM1 (")) << text.out;
  const ProgramRun json = Ctl({"--json", "COM1", "show"});
  EXPECT_TRUE(OneJsonObject(json.out));
  EXPECT_TRUE(Contains(json.out, std::string("\"type\": ") + GetParam().json + ",")) << json.out;
  const ProgramRun got = Ctl({"COM1", "get", "type"});
  EXPECT_EQ(got.out, std::string(GetParam().text) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptedCtlTypeName,
    ::testing::Values(TypeNameCase{"Quote", "ZC\"Q", "ZC\"Q", "\"ZC\\\"Q\""},
                      TypeNameCase{"Escape", "ZC\\x1b[2J", "ZC\\x1b[2J", "\"ZC\\u001b[2J\""},
                      TypeNameCase{"Newline", "A\\x0aB", "A\\x0aB", "\"A\\u000aB\""},
                      TypeNameCase{"Delete", "A\\x7f", "A\\x7f", "\"A\x7f\""},
                      TypeNameCase{"Backslash", "A\\\\B", "A\\\\B", "\"A\\\\B\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedCtl, GetPrintsOneBareValue) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"gain", "64"}, {"exposure", "4000"}, {"rate", "30"}, {"mode", "continuous"},
      {"type", "ZC-L2048"}, {"version", "0x3"}};
  for (const auto& [name, value] : cases) {
    const ProgramRun got = Ctl({"COM1", "get", name});
    EXPECT_EQ(got.exitCode, 0) << name << ": " << got.err;
    EXPECT_EQ(got.out, value + "\n") << name;
  }
}

// A read that fails after the open: the call is named, the exit is 1 and no
// value it would have given is printed.
struct FailedReadCase {
  const char* name;
  const char* scriptLine;
  std::vector<std::string> arguments;
  const char* failedCall;
  std::vector<std::string> absent;   // must not be printed
  std::vector<std::string> present;  // still printed
};

std::ostream& operator<<(std::ostream& out, const FailedReadCase& c) { return out << c.name; }

class ScriptedCtlFailedRead : public ScriptedCtl, public ::testing::WithParamInterface<FailedReadCase> {};

TEST_P(ScriptedCtlFailedRead, NamesTheCallAndPrintsNothingMadeUp) {
  script += std::string(GetParam().scriptLine) + "\n";
  const ProgramRun run = Ctl(GetParam().arguments);
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(Contains(run.err, std::string(GetParam().failedCall) + " failed")) << run.err;
  for (const std::string& part : GetParam().absent) EXPECT_FALSE(Contains(run.out, part)) << run.out;
  for (const std::string& part : GetParam().present) EXPECT_TRUE(Contains(run.out, part)) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ScriptedCtlFailedRead,
    ::testing::Values(
        FailedReadCase{"FullRead", "get_all 0", {"COM1", "show"}, "zelCamGetConfigParam",
                       {"mode       ", "gain", "fps", "exposure   "}, {"camera     ZC-L2048", "range"}},
        FailedReadCase{"FullReadJson", "get_all 0", {"--json", "COM1", "show"}, "zelCamGetConfigParam",
                       {"20 fps", "\"gain\": 0"},
                       {"\"mode\": null", "\"gain\": null", "\"rate_fps\": null", "\"exposure_us\": null",
                        "\"failed_reads\": [\"zelCamGetConfigParam\"]"}},
        FailedReadCase{"Range", "range 0", {"COM1", "show"}, "zelCamCalExposeRange", {"range"},
                       {"gain       64"}},
        FailedReadCase{"RangeJson", "range 0", {"--json", "COM1", "show"}, "zelCamCalExposeRange",
                       {"[0, 0]"}, {"\"exposure_range_us\": null", "\"gain\": 64"}},
        FailedReadCase{"Get", "get_all 0", {"COM1", "get", "gain"}, "zelCamGetConfigParam", {"0"}, {}},
        FailedReadCase{"Save", "get_all 0", {"COM1", "save", "-"}, "zelCamGetConfigParam",
                       {"settings"}, {}},
        FailedReadCase{"ReadBackAfterSet", "get_all 0", {"COM1", "set", "gain=5"},
                       "zelCamGetConfigParam", {"gain       5", "gain       0"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The type and version come with the open: a full read that fails does
// not take them away.
TEST_F(ScriptedCtl, TheTypeAndVersionNeedNoFullRead) {
  script += "get_all 0\n";
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"type", "ZC-L2048\n"}, {"version", "0x3\n"}}) {
    const ProgramRun got = Ctl({"--trace", "COM1", "get", name});
    EXPECT_EQ(got.exitCode, 0) << name << ": " << got.err;
    EXPECT_EQ(got.out, value);
    EXPECT_FALSE(Contains(got.err, "zelCamGetConfigParam")) << "nothing read that is not shown";
  }
}

// As in the camera control, a range read fails only with 0.
TEST_F(ScriptedCtl, ARangeReadWithAnyResultButZeroIsTrusted) {
  script += "range 2\n";
  const ProgramRun shown = Ctl({"COM1", "show"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(Contains(shown.out, "range      40 to 4000 us for this mode and rate\n")) << shown.out;
}

// A work mode the camera took is applied whatever read fails after it; the
// failed read is named, the exit is 1, and the camera's state is shown as
// read back.
TEST_F(ScriptedCtl, AnAcceptedWorkModeIsAppliedWhateverReadFailsAfterIt) {
  script += "range 0\n";
  const ProgramRun set = Ctl({"COM1", "set", "mode=edge", "gain=5"});
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_TRUE(Contains(set.err, "zelCamCalExposeRange failed")) << set.err;
  EXPECT_TRUE(Contains(set.err, "applied: mode=edge, gain=5; not applied: none\n")) << set.err;
  EXPECT_FALSE(Contains(set.err, "reported it failed")) << "the driver took both: " << set.err;
  EXPECT_TRUE(Contains(set.out, "mode       edge\n")) << set.out;
  EXPECT_TRUE(Contains(set.out, "gain       5\n")) << set.out;
  EXPECT_FALSE(Contains(set.out, "range")) << set.out;
}

// What a work mode's change needs after it and does not get fails the set,
// though the camera's state read at the end is whole: a range read that
// failed once, an exposure pulled into the new range that was not taken.
TEST_F(ScriptedCtl, AModeChangeWhoseExposureWasNotKeptInItsRangeFailsTheSet) {
  script += "range_failures 1\n";
  const ProgramRun missed = Ctl({"COM1", "set", "mode=edge"});
  EXPECT_EQ(missed.exitCode, 1) << missed.err;
  EXPECT_TRUE(Contains(missed.err, "after mode=edge, zelCamCalExposeRange failed")) << missed.err;
  EXPECT_TRUE(Contains(missed.out, "range ")) << "read at the end: " << missed.out;

  script = std::string(kCamera) + "lines 2000 3000\nset_result 9 0\nlast_error 9\n";
  const ProgramRun refused = Ctl({"COM1", "set", "mode=edge"});
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_TRUE(Contains(refused.err, "after mode=edge, the exposure the new range needs was not sent"))
      << refused.err;
  EXPECT_TRUE(Contains(refused.out, "mode       edge\n")) << refused.out;
}

// Every setting taken, but a read for what is shown after them failed: the
// set fails, and shows what it could read.
TEST_F(ScriptedCtl, ASetWhoseStateIsNotReadWholeFails) {
  script += "range 0\nlast_error 6\n";
  const ProgramRun set = Ctl({"COM1", "set", "gain=5"});
  EXPECT_EQ(set.exitCode, 1) << set.err;
  EXPECT_TRUE(Contains(set.err, "COM1: zelCamCalExposeRange failed (driver error 6")) << set.err;
  EXPECT_TRUE(Contains(set.err, "applied: gain=5; not applied: none\n")) << set.err;
  EXPECT_TRUE(Contains(set.out, "gain       5\n")) << set.out;
  EXPECT_FALSE(Contains(set.out, "range")) << set.out;
}

// A work mode or frame rate pulls the exposure into its range from the
// exposure the camera holds: without its settings, nothing is sent.
TEST_F(ScriptedCtl, AModeOrRateChangeNeedsTheCamerasSettings) {
  script += "get_all 0\n";
  for (const char* change : {"mode=edge", "rate=40"}) {
    const ProgramRun set = Ctl({"--trace", "COM1", "set", change});
    EXPECT_EQ(set.exitCode, 1) << change;
    EXPECT_TRUE(Contains(set.err, "nothing was sent")) << change << ": " << set.err;
    EXPECT_FALSE(Contains(set.err, "zelCamSetConfigParam")) << change << ": " << set.err;
  }
}

// A reply lost after the camera took the value: the driver reports a
// failure, the camera, read back on the same handle, holds the value.
TEST_F(ScriptedCtl, ALostReplyIsReadBackAndTheValueReportedApplied) {
  script += "lost_reply 1\nlast_error 5\n";
  const ProgramRun set = Ctl({"COM1", "set", "gain=9", "exposure=2000"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_TRUE(Contains(set.err, "gain=9: the driver reported it failed (driver error 5")) << set.err;
  EXPECT_TRUE(Contains(set.err, "yet the camera, read back, holds it")) << set.err;
  EXPECT_FALSE(Contains(set.err, "refused")) << set.err;
  EXPECT_TRUE(Contains(set.out, "gain       9\n")) << set.out;
  EXPECT_TRUE(Contains(set.out, "exposure   2000 us")) << "sent after it: " << set.out;
}

// And when the camera cannot be read back either, the outcome is unknown,
// with its own exit status, and nothing more is sent.
TEST_F(ScriptedCtl, ALostReplyThatCannotBeReadBackIsAnUnknownOutcome) {
  script += "lost_reply 1\nlast_error 5\nget_all 0\n";
  const ProgramRun set = Ctl({"--trace", "COM1", "set", "gain=9", "exposure=2000"});
  EXPECT_EQ(set.exitCode, 4);
  EXPECT_TRUE(Contains(set.err, "COM1: the outcome of gain=9 is unknown")) << set.err;
  EXPECT_TRUE(Contains(set.err, "applied: none; not applied: exposure=2000; outcome unknown: gain=9\n"))
      << set.err;
  EXPECT_FALSE(Contains(set.err, ", 9, 500, 0)")) << "no exposure sent: " << set.err;
  EXPECT_EQ(set.out, "");

  WriteWholeFile(folder / "line.json", kSaved);
  script = std::string(kCamera) + "lost_reply 2\nlast_error 5\nget_all 0\n";
  const ProgramRun load = Ctl({"COM1", "load", folder / "line.json"});
  EXPECT_EQ(load.exitCode, 4);
  EXPECT_TRUE(Contains(load.err, "the outcome of mode=edge is unknown")) << load.err;
  EXPECT_TRUE(Contains(load.err, "not applied: rate=40, exposure=2000, gain=300; outcome unknown: mode=edge"))
      << load.err;
}

// What is printed after set is what the camera holds, read back from it,
// and a value it keeps other than the one asked for gets a line of its own.
TEST_F(ScriptedCtl, SetShowsWhatTheCameraKeptAndSaysWhereItDiffers) {
  script += "ignore_set 1\n";  // acknowledges a gain but keeps its own
  const ProgramRun set = Ctl({"COM1", "set", "gain=500", "exposure=4002", "rate=40"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_TRUE(Contains(set.out, "gain       64\n")) << set.out;
  EXPECT_TRUE(Contains(set.out, "rate       40 fps (index 3)\n")) << set.out;
  EXPECT_TRUE(Contains(set.err, "zelcam-ctl: gain=500: the camera keeps 64\n")) << set.err;
  EXPECT_TRUE(Contains(set.err, "zelcam-ctl: exposure=4002: the camera keeps 4000 us\n")) << set.err;
  EXPECT_FALSE(Contains(set.err, "rate=40")) << "kept as asked: " << set.err;
  // A camera that keeps its own work mode and frame rate is said to.
  script = std::string(kCamera) + "ignore_set 2\nignore_set 14\n";
  const ProgramRun kept = Ctl({"COM1", "set", "mode=edge", "rate=70"});
  EXPECT_EQ(kept.exitCode, 0) << kept.err;
  EXPECT_TRUE(Contains(kept.err, "zelcam-ctl: mode=edge: the camera keeps mode continuous\n")) << kept.err;
  EXPECT_TRUE(Contains(kept.err, "zelcam-ctl: rate=70: the camera keeps 30 fps\n")) << kept.err;
}

// A setting asked for twice in a row is compared with the camera only as
// last asked: the camera did not keep the first value otherwise, it was
// replaced.
TEST_F(ScriptedCtl, OnlyTheLastValueAskedForASettingIsComparedWithTheCamera) {
  const ProgramRun set = Ctl({"COM1", "set", "gain=7", "gain=5", "rate=40", "rate=20"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_TRUE(Contains(set.out, "gain       5\n")) << set.out;
  EXPECT_TRUE(Contains(set.out, "rate       20 fps")) << set.out;
  EXPECT_FALSE(Contains(set.err, "keeps")) << set.err;
}

// set's minimum: a gain or exposure needs no settings read first, and
// everything is read back on the one handle.
TEST_F(ScriptedCtl, SetOpensOnceAndReadsNothingItDoesNotNeed) {
  const ProgramRun set = Ctl({"--trace", "COM1", "set", "exposure=2000", "gain=5"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  const auto count = [&](const std::string& call) {
    std::size_t n = 0;
    for (std::size_t at = set.err.find(call); at != std::string::npos; at = set.err.find(call, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("zelCamOpenCamera("), 1u) << set.err;
  EXPECT_EQ(count("zelCamGetConfigParam("), 1u) << "the read-back alone: " << set.err;
  EXPECT_EQ(count("zelCamCalExposeRange("), 1u) << "the exposure's, shown again: " << set.err;
}

TEST_F(ScriptedCtl, SaveWritesTheSettingsFile) {
  script += "record 300 2 500 3\n";
  const ProgramRun saved = Ctl({"COM1", "save", folder / "line.json"});
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_EQ(saved.out, "");
  EXPECT_EQ(ReadWholeFile(folder / "line.json"), kSaved);
  const ProgramRun toOutput = Ctl({"--json", "COM1", "save", "-"});
  EXPECT_EQ(toOutput.out, kSaved);
  const ProgramRun json = Ctl({"--json", "COM1", "save", folder / "again.json"});
  EXPECT_TRUE(OneJsonObject(json.out));
  EXPECT_EQ(ReadWholeFile(folder / "again.json"), kSaved);
}

// A save over a file that is there replaces it whole: on Windows too, where
// the new copy is renamed over the old one.
TEST_F(ScriptedCtl, ASaveOverAnEarlierOneReplacesIt) {
  script += "record 300 2 500 3\n";
  WriteWholeFile(folder / "line.json", "{\"an\": \"earlier save\"}\n");
  const ProgramRun saved = Ctl({"COM1", "save", folder / "line.json"});
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_EQ(saved.err, "");
  EXPECT_EQ(ReadWholeFile(folder / "line.json"), kSaved);
}

#if !defined(_WIN32)
// A save that cannot be written whole keeps the file that was there: a
// line's only copy of its settings is not lost to a failed save. Here a
// file-size limit of 2 blocks stops the write part way, as a full disk
// does: the camera's long type name makes the file larger than that, the
// message on standard error is not.
TEST_F(ScriptedCtl, AFailedSaveKeepsTheFileThatWasThere) {
  script = "type ZC-" + std::string(3000, 'L') + "\ntype_code 8264\nrecord 300 2 500 3\n";
  WriteWholeFile(folder / "line.json", kSaved);
  wrapper = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\""};
  const ProgramRun failed = Ctl({"COM1", "save", folder / "line.json"});
  EXPECT_EQ(failed.exitCode, 1) << failed.err;
  EXPECT_TRUE(Contains(failed.err, "cannot write the settings file")) << failed.err;
  EXPECT_EQ(ReadWholeFile(folder / "line.json"), kSaved);
  // Nothing half-written is left beside it.
  ProgramLaunch list;
  list.executable = "/bin/ls";
  list.arguments = {"-A", folder.path()};
  const ProgramRun listing = RunProgram(list);
  EXPECT_EQ(listing.out.find("line.json."), std::string::npos) << listing.out;
  wrapper.clear();
  // A save that works replaces the file whole.
  script = std::string(kCamera) + "record 64 1 1000 2\n";
  const ProgramRun saved = Ctl({"COM1", "save", folder / "line.json"});
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_NE(ReadWholeFile(folder / "line.json"), kSaved);
}

// A file that is replaced keeps who may read it: a line's settings file
// shared with its group stays shared, a private one private.
TEST_F(ScriptedCtl, ASaveKeepsThePermissionsOfTheFileItReplaces) {
  const std::string path = folder / "line.json";
  for (const mode_t mode : {mode_t{0640}, mode_t{0600}}) {
    WriteWholeFile(path, "old settings\n");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const ProgramRun saved = Ctl({"COM1", "save", path});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(ReadWholeFile(path).rfind("{", 0), 0u) << "replaced";
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
}

// Through a link, the file it ends at is replaced and the link stays; a
// file this user may not write is refused, as cp refuses it.
TEST_F(ScriptedCtl, ASaveGoesThroughLinksAndLeavesWriteProtectedFilesAlone) {
  WriteWholeFile(folder / "golden.json", "old\n");
  ASSERT_EQ(symlink("golden.json", (folder / "line.json").c_str()), 0);
  const ProgramRun saved = Ctl({"COM1", "save", folder / "line.json"});
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  struct stat link {};
  ASSERT_EQ(lstat((folder / "line.json").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(ReadWholeFile(folder / "golden.json").rfind("{", 0), 0u);
  if (geteuid() == 0) return;  // root writes a write-protected file, as cp does
  WriteWholeFile(folder / "locked.json", "old\n");
  ASSERT_EQ(chmod((folder / "locked.json").c_str(), 0444), 0);
  const ProgramRun refused = Ctl({"COM1", "save", folder / "locked.json"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Contains(refused.err, "write-protected")) << refused.err;
  EXPECT_EQ(ReadWholeFile(folder / "locked.json"), "old\n");
}
#endif

// A work mode or frame-rate index outside the lists is the camera's and is
// shown as it stands, never as a made-up rate, and never saved; a command
// that fails on it prints nothing on standard output.
struct UnlistedCase {
  const char* name;
  const char* record;
  std::vector<std::string> arguments;
  int exitCode;
  std::vector<std::string> present;  // on standard output, or on standard error when failing
  std::vector<std::string> absent;   // not on standard output
};

std::ostream& operator<<(std::ostream& out, const UnlistedCase& c) { return out << c.name; }

class ScriptedCtlUnlisted : public ScriptedCtl, public ::testing::WithParamInterface<UnlistedCase> {};

TEST_P(ScriptedCtlUnlisted, IsShownAsItStandsAndNeverSaved) {
  script += std::string("record ") + GetParam().record + "\n";
  const ProgramRun run = Ctl(GetParam().arguments);
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  const std::string& said = run.exitCode == 0 ? run.out : run.err;
  for (const std::string& part : GetParam().present) EXPECT_TRUE(Contains(said, part)) << said;
  for (const std::string& part : GetParam().absent) EXPECT_FALSE(Contains(run.out, part)) << run.out;
  if (run.exitCode != 0) {
    EXPECT_EQ(run.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, ScriptedCtlUnlisted,
    ::testing::Values(
        UnlistedCase{"ShowRate", "64 1 1000 8", {"COM1", "show"}, 0,
                     {"rate       unknown (index 8)\n"}, {"0 fps"}},
        UnlistedCase{"ShowRateJson", "64 1 1000 8", {"--json", "COM1", "show"}, 0,
                     {"\"rate_fps\": null", "\"rate_index\": 8"}, {"\"rate_fps\": 0"}},
        UnlistedCase{"GetRate", "64 1 1000 8", {"COM1", "get", "rate"}, 1,
                     {"frame-rate index 8"}, {}},
        UnlistedCase{"SaveRate", "64 1 1000 8", {"COM1", "save", "-"}, 1,
                     {"nothing saved"}, {"settings"}},
        UnlistedCase{"SaveMode", "64 3 1000 2", {"COM1", "save", "-"}, 1,
                     {"nothing saved"}, {"settings"}},
        UnlistedCase{"ShowMode", "64 3 1000 2", {"COM1", "show"}, 0, {"mode       unknown\n"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file applies with the panel's rules, work mode and rate first, in the
// fewest calls: the type check of the open, the four sets and the range
// the exposure needs; what is shown is what the camera took.
TEST_F(ScriptedCtl, LoadAppliesTheFileInOrderWithTheFewestCalls) {
  WriteWholeFile(folder / "line.json", kSaved);
  for (const bool fromInput : {false, true}) {
    const ProgramRun loaded =
        fromInput ? Ctl({"--trace", "COM2", "load", "-"}, kSaved)
                  : Ctl({"--trace", "COM2", "load", folder / "line.json"});
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_EQ(loaded.out,
              "camera     ZC-L2048 on COM2 (type code 0x2048, version code 0x3)\n"
              "mode       edge\n"
              "exposure   2000 us (500 lines)\n"
              "rate       40 fps (index 3)\n"
              "gain       300\n"
              "range      40 to 4000 us for this mode and rate\n");
    std::vector<std::string> sets;
    for (std::size_t at = loaded.err.find("zelCamSetConfigParam("); at != std::string::npos;
         at = loaded.err.find("zelCamSetConfigParam(", at + 1)) {
      const std::size_t from = loaded.err.find(", ", at) + 2;
      sets.push_back(loaded.err.substr(from, loaded.err.find(" =", from) - from));
    }
    EXPECT_EQ(sets, (std::vector<std::string>{"2, 2, 0)", "14, 3, 0)", "9, 500, 0)", "1, 300, 0)"}))
        << loaded.err;
    EXPECT_FALSE(Contains(loaded.err, "zelCamGetConfigParam")) << loaded.err;
    EXPECT_EQ(loaded.err.find("zelCamCalExposeRange"), loaded.err.rfind("zelCamCalExposeRange"))
        << "one range read: " << loaded.err;
  }
}

// Setting by setting, a load says what the camera keeps other than what
// the file asks for, and names no range read it never made.
TEST_F(ScriptedCtl, ALoadSaysWhatTheCameraKeepsOtherwiseAndNothingItDidNotTry) {
  std::string rounded = kSaved;
  rounded.replace(rounded.find("\"exposure_us\": 2000"), 19, "\"exposure_us\": 2002");
  WriteWholeFile(folder / "line.json", rounded);
  const ProgramRun kept = Ctl({"COM1", "load", folder / "line.json"});
  EXPECT_EQ(kept.exitCode, 0) << kept.err;
  EXPECT_TRUE(Contains(kept.err, "zelcam-ctl: exposure=2002: the camera keeps 2000 us\n")) << kept.err;

  script += "set_result 14 0\nlast_error 9\n";
  WriteWholeFile(folder / "line.json", kSaved);
  const ProgramRun refused = Ctl({"COM1", "load", folder / "line.json"});
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_TRUE(Contains(refused.err, "applied: mode=edge; not applied: rate=40, exposure=2000, gain=300\n"))
      << refused.err;
  EXPECT_FALSE(Contains(refused.err, "zelCamCalExposeRange")) << "the range was never read: " << refused.err;
}

TEST_F(ScriptedCtl, ABadSettingsFileIsRefusedBeforeAnyDriverCall) {
  const std::string good = kSaved;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not JSON", "gain=5\n"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"trailing text", good + "x"},
      {"another format", replaced("zelcam-settings", "other")},
      {"a later version", replaced("\"version\": 1", "\"version\": 2")},
      {"no camera", replaced("\"camera\"", "\"kamera\"")},
      {"an unknown name at the top", replaced("\"version\": 1,", "\"version\": 1, \"x\": 0,")},
      {"no gain", replaced(", \"gain\": 300", "")},
      {"an unknown name", replaced("\"gain\": 300", "\"gain\": 300, \"colour\": 1")},
      {"a name twice", replaced("\"gain\": 300", "\"gain\": 300, \"gain\": 301")},
      {"gain too high", replaced("\"gain\": 300", "\"gain\": 1024")},
      {"gain as text", replaced("\"gain\": 300", "\"gain\": \"300\"")},
      {"a fraction", replaced("2000", "2000.5")},
      {"exposure beyond 32 bits", replaced("2000", "2147483648")},
      {"exposure wrapping to 2000 in 32 bits", replaced("2000", "4294969296")},
      {"a type as a number", replaced("\"ZC-L2048\"", "2048")},
      {"a type that is not UTF-8", replaced("ZC-L2048", "ZC-L\xe9")},
      {"a negative exposure", replaced("2000", "-1")},
      {"a rate not in the list", replaced("40", "45")},
      {"an unknown mode", replaced("\"edge\"", "\"fast\"")},
      {"a type code as text", replaced("8264", "\"8264\"")},
      {"larger than 64 KiB", good + std::string(64 * 1024, ' ')},
  };
  for (const auto& [what, text] : cases) {
    WriteWholeFile(folder / "bad.json", text);
    const ProgramRun bad = Ctl({"--trace", "COM1", "load", folder / "bad.json"});
    EXPECT_EQ(bad.exitCode, 2) << what;
    EXPECT_FALSE(Contains(bad.err, "trace:")) << what << "\n" << bad.err;
    EXPECT_TRUE(Contains(bad.err, "bad.json: ")) << what << "\n" << bad.err;
    EXPECT_TRUE(Contains(bad.err, "nothing was sent")) << what << "\n" << bad.err;
  }
  const ProgramRun missing = Ctl({"--trace", "COM1", "load", folder / "none.json"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_FALSE(Contains(missing.err, "trace:")) << missing.err;
  // Line ends as Notepad writes them are no fault.
  std::string crlf;
  for (const char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteWholeFile(folder / "notepad.json", crlf);
  EXPECT_EQ(Ctl({"COM1", "load", folder / "notepad.json"}).exitCode, 0);
}

#if !defined(_WIN32)
// Whatever stream is given, no more than a settings file can hold is read.
TEST_F(ScriptedCtl, AnEndlessFileIsNotReadOn) {
  const ProgramRun zero = Ctl({"COM1", "load", "/dev/zero"});
  EXPECT_EQ(zero.exitCode, 2);
  EXPECT_TRUE(Contains(zero.err, "/dev/zero: larger than 64 KiB")) << zero.err;
  const ProgramRun input = Ctl({"COM1", "load", "-"}, std::string(200000, ' ') + kSaved);
  EXPECT_EQ(input.exitCode, 2);
  EXPECT_TRUE(Contains(input.err, "larger than 64 KiB")) << input.err;
  // From a pipe: once more than 64 KiB came, zelcam-ctl reads no further and
  // ends, and the writer's next write finds no reader.
  WriteWholeFile(folder / "camera.txt", script);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    close(ends[1]);
    freopen("/dev/null", "w", stderr);
    setenv("ZELCAM_SCRIPTED_CAMERA", (folder / "camera.txt").c_str(), 1);
    setenv("LD_LIBRARY_PATH", zelcam::testing::build_tree::kScriptedDriverFolder, 1);
    execl(zelcam::testing::build_tree::kCtlExecutable, zelcam::testing::build_tree::kCtlExecutable, "COM1", "load", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[0]);
  const auto previous = signal(SIGPIPE, SIG_IGN);
  const std::string block(1 << 16, ' ');
  std::size_t written = 0;
  while (written < (64u << 20)) {
    const ssize_t wrote = write(ends[1], block.data(), block.size());
    if (wrote <= 0) break;
    written += static_cast<std::size_t>(wrote);
  }
  close(ends[1]);
  signal(SIGPIPE, previous);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  EXPECT_LT(written, 1u << 20) << "what zelcam-ctl took in before it ended";
}
#endif

// Text from a file reaches the terminal escaped: a file cannot retitle the
// terminal or overwrite the error line with a "loaded" of its own.
TEST_F(ScriptedCtl, TextFromAFileReachesTheTerminalEscaped) {
  std::string text = kSaved;
  text.replace(text.find("\"gain\": 300"), 11, "\"gain\": 300, \"\\u001b]0;owned\\u0007\\r\\u009b2Kloaded\": 1");
  WriteWholeFile(folder / "hostile.json", text);
  const ProgramRun named = Ctl({"COM1", "load", folder / "hostile.json"});
  EXPECT_EQ(named.exitCode, 2);
  EXPECT_TRUE(Contains(named.err, "unknown name \"\\x1b]0;owned\\x07\\x0d\\u009b2Kloaded\"")) << named.err;
  text = kSaved;
  text.replace(text.find("ZC-L2048"), 8, "\\u001b[2J\\u009b1m");
  WriteWholeFile(folder / "type.json", text);
  const ProgramRun typed = Ctl({"COM1", "load", folder / "type.json"});  // the type code differs
  script += "type_code 1\n";
  const ProgramRun mismatched = Ctl({"COM1", "load", folder / "type.json"});
  EXPECT_EQ(mismatched.exitCode, 2);
  EXPECT_TRUE(Contains(mismatched.err, "(\\x1b[2J\\u009b1m)")) << mismatched.err;
  for (const ProgramRun* run : {&named, &typed, &mismatched})
    for (const char c : run->err) {
      EXPECT_NE(c, '\x1b') << run->err;
      EXPECT_NE(c, '\r') << run->err;
    }
}

TEST_F(ScriptedCtl, AFileForAnotherTypeLoadsOnlyWithAnyType) {
  script += "type_code 8300\n";
  WriteWholeFile(folder / "line.json", kSaved);
  const ProgramRun refused = Ctl({"--trace", "COM1", "load", folder / "line.json"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_FALSE(Contains(refused.err, "zelCamSetConfigParam")) << refused.err;
  EXPECT_TRUE(Contains(refused.err, "--any-type")) << refused.err;
  const ProgramRun forced = Ctl({"--any-type", "COM1", "load", folder / "line.json"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_TRUE(Contains(forced.out, "gain       300\n")) << forced.out;
}

// The tool's own English words: the setting, the value and the driver's
// code, and which settings were applied; never the panel's box text. A
// refusal is one the camera, read back, confirms.
TEST_F(ScriptedCtl, ARefusedValueSaysWhatWasAndWasNotApplied) {
  script += "set_result 9 0\nlast_error 9\n";
  const ProgramRun set = Ctl({"COM1", "set", "gain=7", "exposure=2000", "gain=5"});
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_TRUE(Contains(set.err, "zelcam-ctl: COM1: the camera refused exposure=2000 (driver error 9; "))
      << set.err;
  EXPECT_TRUE(Contains(set.err, "zelcam-ctl: applied: gain=7; not applied: exposure=2000, gain=5\n"))
      << set.err;
  for (const char c : set.err) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << set.err;
  EXPECT_EQ(set.out, "");

  WriteWholeFile(folder / "line.json", kSaved);
  const ProgramRun load = Ctl({"COM1", "load", folder / "line.json"});
  EXPECT_EQ(load.exitCode, 1);
  EXPECT_TRUE(Contains(load.err, "the camera refused exposure=2000 (driver error 9; ")) << load.err;
  EXPECT_TRUE(Contains(load.err, "it holds 4000 us")) << load.err;
  EXPECT_TRUE(Contains(load.err, "applied: mode=edge, rate=40; not applied: exposure=2000, gain=300\n"))
      << load.err;
}

TEST_F(ScriptedCtl, StoreSaysNothingOnSuccessAndReportsAFailure) {
  const ProgramRun stored = Ctl({"--trace", "COM1", "store"});
  EXPECT_EQ(stored.exitCode, 0) << stored.err;
  EXPECT_EQ(stored.out, "");
  EXPECT_FALSE(Contains(stored.err, "zelCamGetConfigParam")) << "a store reads nothing: " << stored.err;
  EXPECT_EQ(Ctl({"--json", "COM1", "store"}).out, "{\"port\": \"COM1\", \"stored\": true}\n");
  script += "memorize 0\nlast_error 14\n";
  const ProgramRun failed = Ctl({"COM1", "store"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(Contains(failed.err, "the driver reported the store as failed (driver error 14")) << failed.err;
  EXPECT_EQ(failed.out, "");
}

// The driver's codes are its own: what the stand-in means by one is said
// as the stand-in's, the dialout hint only with its "port not permitted".
TEST_F(ScriptedCtl, ADriversCodeIsNamedAsTheStandInsMeaning) {
  const struct {
    int32_t code;
    const char* shown;   // show's line
    const char* listed;  // list's rows
    bool dialout;
  } cases[] = {
      {17,
       "COM1: no camera opened (driver error 17; with the stand-in driver: port not permitted, the port's "
       "device exists but this user may not open it (on Linux: the dialout group); sudo usermod -aG dialout "
       "$USER, then log in again)\n",
       "the stand-in driver's \"port not permitted\": see the dialout group", true},
      {3, "with the stand-in driver: port busy, the port is open already", "the stand-in driver's \"port busy\"",
       false},
      {4, "with the stand-in driver: no camera", "the stand-in driver's \"no camera\"", false},
      {1234, "COM1: no camera opened (driver error 1234)", "no camera opened (driver error 1234)\n", false},
  };
  for (const auto& c : cases) {
    script = std::string(kCamera) + "ports\nlast_error " + std::to_string(c.code) + "\n";
    const ProgramRun shown = Ctl({"COM1", "show"});
    EXPECT_EQ(shown.exitCode, 3) << c.code;
    EXPECT_TRUE(Contains(shown.err, c.shown)) << shown.err;
    EXPECT_EQ(Contains(shown.err, "dialout"), c.dialout) << shown.err;
    const ProgramRun listed = Ctl({"list"});
    EXPECT_EQ(listed.exitCode, 3) << c.code;
    for (const char* port : {"COM1  ", "COM2  ", "COM3  ", "COM4  "})
      EXPECT_TRUE(Contains(listed.out, std::string(port) + "no camera opened (driver error " +
                                           std::to_string(c.code)))
          << listed.out;
    EXPECT_TRUE(Contains(listed.out, c.listed)) << listed.out;
    EXPECT_EQ(Contains(listed.out, "dialout"), c.dialout) << listed.out;
  }
}

// The restore copies the factory settings into the record: they are shown
// even when the camera's settings cannot be read.
TEST_F(ScriptedCtl, AFactoryRestoreShowsWhatItRestoredAfterAFailedRead) {
  script += "get_all 0\nfactory 128 1 250 0\n";
  const ProgramRun restored = Ctl({"COM1", "factory"});
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_TRUE(Contains(restored.out, "exposure   1000 us (250 lines)\n")) << restored.out;
  EXPECT_TRUE(Contains(restored.out, "rate       20 fps (index 0)\n")) << restored.out;
  EXPECT_TRUE(Contains(restored.out, "gain       128\n")) << restored.out;
  EXPECT_FALSE(Contains(restored.err, "failed")) << restored.err;
  script += "set_result -2 0\nlast_error 6\n";
  const ProgramRun refused = Ctl({"COM1", "factory"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(Contains(refused.err, "the driver reported the factory restore as failed (driver error 6"))
      << refused.err;
  EXPECT_EQ(refused.out, "");
}

// A JSON value as text, to compare a member with what it should hold.
std::string Rendered(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Boolean: return value.boolean ? "true" : "false";
    case JsonValue::Kind::Number: return value.text;
    case JsonValue::Kind::String: return JsonString(value.text);
    case JsonValue::Kind::Array: {
      std::string text;
      for (const JsonValue& item : value.items) text += (text.empty() ? "" : ", ") + Rendered(item);
      return "[" + text + "]";
    }
    case JsonValue::Kind::Object: {
      std::string text;
      for (const auto& [name, member] : value.members)
        text += (text.empty() ? "" : ", ") + JsonString(name) + ": " + Rendered(member);
      return "{" + text + "}";
    }
  }
  return "";
}

struct JsonCase {
  const char* name;
  const char* script;
  std::vector<std::string> arguments;
  int exitCode;
  // Member and what it holds, as JSON; "string" for any string.
  std::vector<std::pair<const char*, const char*>> members;
};

std::ostream& operator<<(std::ostream& out, const JsonCase& c) { return out << c.name; }

class ScriptedCtlJson : public ScriptedCtl, public ::testing::WithParamInterface<JsonCase> {};

// With --json a script always gets one object to read, failures included,
// with the exit status and the members that say what happened.
TEST_P(ScriptedCtlJson, PrintsOneObjectWithItsExitCodeAndMembers) {
  script += GetParam().script;
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.insert(arguments.begin(), "--json");
  const ProgramRun run = Ctl(arguments);
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  ASSERT_TRUE(OneJsonObject(run.out));
  JsonValue value;
  JsonError error;
  ASSERT_TRUE(ReadJson(run.out, value, error));
  for (const auto& [name, expected] : GetParam().members) {
    const JsonValue* member = value.Member(name);
    ASSERT_NE(member, nullptr) << name << " in " << run.out;
    if (std::string(expected) == "string") {
      EXPECT_EQ(member->kind, JsonValue::Kind::String) << name << " in " << run.out;
    } else {
      EXPECT_EQ(Rendered(*member), expected) << name << " in " << run.out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptedCtlJson,
    ::testing::Values(
        JsonCase{"Show", "", {"COM1", "show"}, 0,
                 {{"port", "\"COM1\""}, {"type", "\"ZC-L2048\""}, {"type_code", "8264"},
                  {"version_code", "3"}, {"mode", "\"continuous\""}, {"exposure_us", "4000"},
                  {"exposure_lines", "1000"}, {"rate_fps", "30"}, {"rate_index", "2"}, {"gain", "64"},
                  {"exposure_range_us", "[40, 4000]"}}},
        JsonCase{"GetGain", "", {"COM1", "get", "gain"}, 0, {{"port", "\"COM1\""}, {"gain", "64"}}},
        JsonCase{"GetVersion", "", {"COM1", "get", "version"}, 0, {{"version_code", "3"}}},
        JsonCase{"GetMode", "", {"COM1", "get", "mode"}, 0, {{"mode", "\"continuous\""}}},
        JsonCase{"GetType", "", {"COM1", "get", "type"}, 0, {{"type", "\"ZC-L2048\""}}},
        JsonCase{"GetRate", "", {"COM1", "get", "rate"}, 0, {{"rate_fps", "30"}}},
        JsonCase{"GetExposure", "", {"COM1", "get", "exposure"}, 0, {{"exposure_us", "4000"}}},
        JsonCase{"GetTypeAfterAFailedRead", "get_all 0\n", {"COM1", "get", "type"}, 0,
                 {{"type", "\"ZC-L2048\""}}},
        JsonCase{"Set", "", {"COM1", "set", "gain=5", "mode=edge"}, 0,
                 {{"gain", "5"}, {"mode", "\"edge\""}, {"exposure_range_us", "[40, 4000]"}}},
        JsonCase{"Save", "", {"COM1", "save", "-"}, 0,
                 {{"format", "\"zelcam-settings\""},
                  {"settings", "{\"mode\": \"continuous\", \"rate_fps\": 30, \"exposure_us\": 4000, \"gain\": 64}"}}},
        JsonCase{"Store", "", {"COM1", "store"}, 0, {{"port", "\"COM1\""}, {"stored", "true"}}},
        JsonCase{"Factory", "", {"COM1", "factory"}, 0,
                 {{"gain", "0"}, {"rate_fps", "20"}, {"exposure_us", "2000"}}},
        JsonCase{"NoCamera", "", {"COM3", "show"}, 3, {{"port", "\"COM3\""}, {"error", "string"}}},
        JsonCase{"StoreFailed", "memorize 0\n", {"COM1", "store"}, 1, {{"stored", "false"}, {"error", "string"}}},
        JsonCase{"Refused", "set_result 1 0\n", {"COM1", "set", "gain=5", "exposure=2000"}, 1,
                 {{"applied", "[]"}, {"not_applied", "[\"gain=5\", \"exposure=2000\"]"}, {"unknown", "[]"}}},
        JsonCase{"Unknown", "lost_reply 1\nget_all 0\n", {"COM1", "set", "gain=9"}, 4,
                 {{"applied", "[]"}, {"not_applied", "[]"}, {"unknown", "[\"gain=9\"]"}}},
        JsonCase{"RangeFailedAfterAMode", "range 0\n", {"COM1", "set", "mode=edge", "gain=5"}, 1,
                 {{"mode", "\"edge\""}, {"gain", "5"}, {"exposure_range_us", "null"},
                  {"failed_reads", "[\"zelCamCalExposeRange\"]"}}},
        JsonCase{"GetFailed", "get_all 0\n", {"COM1", "get", "gain"}, 1, {{"error", "string"}}},
        JsonCase{"ShowFailedRead", "get_all 0\n", {"COM1", "show"}, 1,
                 {{"type", "\"ZC-L2048\""}, {"mode", "null"}, {"gain", "null"},
                  {"failed_reads", "[\"zelCamGetConfigParam\"]"}}},
        JsonCase{"FactoryRefused", "set_result -2 0\n", {"COM1", "factory"}, 1, {{"error", "string"}}},
        JsonCase{"LoadMissing", "", {"COM1", "load", "none.json"}, 2, {{"error", "string"}}},
        JsonCase{"BadPort", "", {"COM9", "show"}, 2, {{"error", "string"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedCtl, ListPrintsOneArrayInPortOrder) {
  const ProgramRun list = Ctl({"--json", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  JsonValue value;
  JsonError error;
  ASSERT_TRUE(ReadJson(list.out, value, error)) << list.out;
  ASSERT_EQ(value.kind, JsonValue::Kind::Array);
  ASSERT_EQ(value.items.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(Rendered(*value.items[i].Member("port")), "\"COM" + std::to_string(i + 1) + "\"");
  EXPECT_EQ(Rendered(*value.items[0].Member("type")), "\"ZC-L2048\"");
  EXPECT_EQ(Rendered(*value.items[0].Member("version_code")), "3");
  EXPECT_EQ(Rendered(*value.items[2].Member("type")), "null") << "COM3 has no camera";
  EXPECT_EQ(Rendered(*value.items[2].Member("error_code")), "4660");
  script += "ports\n";
  EXPECT_EQ(Ctl({"list"}).exitCode, 3) << "no camera on any port";
}

// A port whose probe ends without a word is not looked at; the others are
// shown as they are, and the driver library is not blamed.
TEST_F(ScriptedCtl, AProbeThatDiesSilentlyLeavesItsPortNotLookedAt) {
  script += "fatal_ports COM2\n";
  const ProgramRun list = Ctl({"list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_TRUE(Contains(list.out, "COM1  ZC-L2048 (type code 0x2048")) << list.out;
  EXPECT_TRUE(Contains(list.out, "COM2  not looked at: its process reported nothing\n")) << list.out;
  EXPECT_TRUE(Contains(list.out, "COM3  no camera opened (")) << list.out;
  EXPECT_FALSE(Contains(list.err, "no driver library")) << list.err;
  const ProgramRun json = Ctl({"--json", "list"});
  JsonValue value;
  JsonError error;
  ASSERT_TRUE(ReadJson(json.out, value, error)) << json.out;
  ASSERT_EQ(value.items.size(), 4u) << json.out;
  EXPECT_EQ(Rendered(*value.items[1].Member("type")), "null");
  EXPECT_EQ(Rendered(*value.items[1].Member("error_code")), "null");
}

#if !defined(_WIN32)
// Whatever bytes a file's name holds, --json prints well-formed UTF-8.
TEST_F(ScriptedCtl, JsonOutputIsUtf8WhateverTheFilesName) {
  const std::string latin1 = folder / "caf\xe9.json";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--json", "COM1", "save", latin1},
        std::vector<std::string>{"--json", "COM1", "load", folder / "missing-\xe9.json"}}) {
    const ProgramRun run = Ctl(arguments);
    EXPECT_TRUE(OneJsonObject(run.out));
    EXPECT_EQ(WellFormedUtf8(run.out), run.out) << run.out;
  }
  EXPECT_TRUE(Contains(Ctl({"--json", "COM1", "save", latin1}).out, "caf\xef\xbf\xbd.json")) << "U+FFFD";
}
#endif

TEST_F(ScriptedCtl, HelpAnswersWithExit0) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"help"}, std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"}}) {
    const ProgramRun help = Ctl(arguments);
    EXPECT_EQ(help.exitCode, 0) << arguments[0];
    EXPECT_EQ(help.out.rfind("usage: zelcam-ctl [OPTIONS] PORT COMMAND", 0), 0u) << help.out;
    EXPECT_TRUE(Contains(help.out, "  help [COMMAND]")) << help.out;
  }
  const ProgramRun set = Ctl({"help", "set"});
  EXPECT_EQ(set.exitCode, 0);
  EXPECT_EQ(set.out.rfind("usage: zelcam-ctl [OPTIONS] PORT set NAME=VALUE ...\n", 0), 0u) << set.out;
  EXPECT_TRUE(Contains(set.out, "      gain=N               0 to 1023\n")) << set.out;
  EXPECT_TRUE(Contains(set.out, "20, 25, 30, 40, 50, 60, 65, 70")) << set.out;
  EXPECT_FALSE(Contains(set.out, "  load FILE")) << set.out;
  EXPECT_EQ(Ctl({"help", "list"}).out.rfind("usage: zelcam-ctl [OPTIONS] list\n", 0), 0u);
  const ProgramRun unknown = Ctl({"help", "blink"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(Contains(unknown.err, "help 'blink'")) << unknown.err;
}

TEST_F(ScriptedCtl, TracePrintsEveryAddressInHex) {
  const ProgramRun shown = Ctl({"--trace", "COM1", "show"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(Contains(shown.err, "zelCamGetConfigParam(0x")) << shown.err;
  EXPECT_TRUE(Contains(shown.err, ", -1, 0x")) << "the record's address: " << shown.err;
  EXPECT_TRUE(Contains(shown.err, "zelCamOpenCamera(0x")) << shown.err;
  const ProgramRun restored = Ctl({"--trace", "COM1", "factory"});
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_TRUE(Contains(restored.err, ", -2, 0x")) << "the record's address: " << restored.err;
}

}  // namespace
}  // namespace zelcam::testing
