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
#include <sys/stat.h>
#endif

#include "ctl/json_reader.h"
#include "ctl/program_run.h"
#include "res/version.h"
#include "support/emulator_process.h"

namespace zelcam::testing {
namespace {

// The scripted camera: a ZC-L2048-like camera on COM1 and COM2 with 4 us
// lines, range 10 to 1000 lines.
constexpr const char kCamera[] =
    "type ZC-L2048\n"
    "type_code 8264\n"
    "record 64 1 1000 2\n";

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
    launch.executable = ZELCAM_CTL_EXECUTABLE;
    launch.arguments = arguments;
    if (!wrapper.empty()) {
      launch.executable = wrapper.front();
      launch.arguments.assign(wrapper.begin() + 1, wrapper.end());
      launch.arguments.push_back(ZELCAM_CTL_EXECUTABLE);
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
    GetFullPathNameA(ZELCAM_SCRIPTED_DRIVER_FOLDER, MAX_PATH, full, nullptr);
    char path[32768] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    return {"PATH", std::string(full) + ";" + path};
#else
    return {"LD_LIBRARY_PATH", ZELCAM_SCRIPTED_DRIVER_FOLDER};
#endif
  }

  TemporaryFolder folder;
  std::string script = kCamera;
  // A program that runs zelcam-ctl, its path and arguments following.
  std::vector<std::string> wrapper;
};

// One JSON object, and nothing else, on standard output.
::testing::AssertionResult OneJsonObject(const std::string& out) {
  ctl::JsonValue value;
  std::string error;
  if (!ctl::ReadJson(out, value, error))
    return ::testing::AssertionFailure() << error << " in: " << out;
  if (value.kind != ctl::JsonValue::Kind::Object)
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

TEST_F(ScriptedCtl, AReadBackWhoseOpenFailsIsAnError) {
  script += "opens 1\n";
  const ProgramRun set = Ctl({"COM1", "set", "gain=5"});
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_TRUE(Contains(set.err, "read-back failed")) << set.err;
  EXPECT_EQ(set.out, "");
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

constexpr const char kSaved[] =
    "{\n"
    "  \"format\": \"zelcam-settings\",\n"
    "  \"version\": 1,\n"
    "  \"camera\": {\"type\": \"ZC-L2048\", \"type_code\": 8264, \"version_code\": 3},\n"
    "  \"settings\": {\"mode\": \"edge\", \"rate_fps\": 40, \"exposure_us\": 2000, \"gain\": 300}\n"
    "}\n";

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
#endif

#if !defined(_WIN32)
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

// A file applies as set would, work mode and rate first, then reads back.
TEST_F(ScriptedCtl, LoadAppliesTheFileInOrderAndReadsBack) {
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
  }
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
      {"no gain", replaced(", \"gain\": 300", "")},
      {"an unknown name", replaced("\"gain\": 300", "\"gain\": 300, \"colour\": 1")},
      {"a name twice", replaced("\"gain\": 300", "\"gain\": 300, \"gain\": 301")},
      {"gain too high", replaced("\"gain\": 300", "\"gain\": 1024")},
      {"gain as text", replaced("\"gain\": 300", "\"gain\": \"300\"")},
      {"a fraction", replaced("2000", "2000.5")},
      {"exposure beyond 32 bits", replaced("2000", "2147483648")},
      {"exposure wrapping to 2000 in 32 bits", replaced("2000", "4294969296")},
      {"a type as a number", replaced("\"ZC-L2048\"", "2048")},
      {"a negative exposure", replaced("2000", "-1")},
      {"a rate not in the list", replaced("40", "45")},
      {"an unknown mode", replaced("\"edge\"", "\"fast\"")},
      {"a type code as text", replaced("8264", "\"8264\"")},
  };
  for (const auto& [what, text] : cases) {
    WriteWholeFile(folder / "bad.json", text);
    const ProgramRun bad = Ctl({"--trace", "COM1", "load", folder / "bad.json"});
    EXPECT_EQ(bad.exitCode, 2) << what;
    EXPECT_FALSE(Contains(bad.err, "trace:")) << what << "\n" << bad.err;
    EXPECT_TRUE(Contains(bad.err, "bad.json: ")) << what << "\n" << bad.err;
  }
  const ProgramRun missing = Ctl({"--trace", "COM1", "load", folder / "none.json"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_FALSE(Contains(missing.err, "trace:")) << missing.err;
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
// code, and which settings were applied; never the panel's box text.
TEST_F(ScriptedCtl, ARefusedValueSaysWhatWasAndWasNotApplied) {
  script += "set_result 9 0\nlast_error 9\n";
  const ProgramRun set = Ctl({"COM1", "set", "gain=7", "exposure=4000", "gain=5"});
  EXPECT_EQ(set.exitCode, 1);
  EXPECT_TRUE(Contains(set.err, "zelcam-ctl: COM1: the camera refused exposure=4000 (driver error 9)\n"))
      << set.err;
  EXPECT_TRUE(Contains(set.err, "zelcam-ctl: applied: gain=7; not applied: exposure=4000, gain=5\n"))
      << set.err;
  for (const char c : set.err) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << set.err;
  EXPECT_EQ(set.out, "");

  WriteWholeFile(folder / "line.json", kSaved);
  const ProgramRun load = Ctl({"COM1", "load", folder / "line.json"});
  EXPECT_EQ(load.exitCode, 1);
  EXPECT_TRUE(Contains(load.err, "applied: mode=edge, rate=40; not applied: exposure=2000, gain=300\n"))
      << load.err;
}

TEST_F(ScriptedCtl, StoreSaysNothingOnSuccessAndReportsAFailure) {
  const ProgramRun stored = Ctl({"COM1", "store"});
  EXPECT_EQ(stored.exitCode, 0) << stored.err;
  EXPECT_EQ(stored.out, "");
  EXPECT_EQ(Ctl({"--json", "COM1", "store"}).out, "{\"port\": \"COM1\", \"stored\": true}\n");
  script += "memorize 0\nlast_error 14\n";
  const ProgramRun failed = Ctl({"COM1", "store"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(Contains(failed.err, "did not store its settings (driver error 14)")) << failed.err;
  EXPECT_EQ(failed.out, "");
}

TEST_F(ScriptedCtl, APortThatMayNotBeOpenedGetsTheDialoutHint) {
  script += "ports\nlast_error 17\n";
  const ProgramRun denied = Ctl({"COM1", "show"});
  EXPECT_EQ(denied.exitCode, 3);
  EXPECT_TRUE(Contains(denied.err, "driver error 17")) << denied.err;
  EXPECT_TRUE(Contains(denied.err, "dialout")) << denied.err;
  script += "last_error 4\n";
  const ProgramRun absent = Ctl({"COM1", "show"});
  EXPECT_EQ(absent.exitCode, 3);
  EXPECT_TRUE(Contains(absent.err, "no camera on COM1")) << absent.err;
  EXPECT_FALSE(Contains(absent.err, "dialout")) << "no guessed cause: " << absent.err;
}

// The restore copies the factory settings into the record: they are shown
// even when the read at the open had failed.
TEST_F(ScriptedCtl, AFactoryRestoreShowsWhatItRestoredAfterAFailedRead) {
  script += "get_all 0\nfactory 128 1 250 0\n";
  const ProgramRun restored = Ctl({"COM1", "factory"});
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_TRUE(Contains(restored.out, "exposure   1000 us (250 lines)\n")) << restored.out;
  EXPECT_TRUE(Contains(restored.out, "rate       20 fps (index 0)\n")) << restored.out;
  EXPECT_TRUE(Contains(restored.out, "gain       128\n")) << restored.out;
  EXPECT_FALSE(Contains(restored.err, "failed")) << restored.err;
}

// With --json a script always gets one object to read, failures included.
TEST_F(ScriptedCtl, EveryCommandPrintsOneJsonObject) {
  const std::string base = script;
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {"COM1", "show"}},         {"", {"COM1", "get", "gain"}},
      {"", {"COM1", "set", "gain=5"}}, {"", {"COM1", "save", "-"}},
      {"", {"COM1", "store"}},        {"", {"COM1", "factory"}},
      {"", {"COM3", "show"}},         {"memorize 0\n", {"COM1", "store"}},
      {"set_result 1 0\n", {"COM1", "set", "gain=5"}}, {"get_all 0\n", {"COM1", "get", "gain"}},
      {"get_all 0\n", {"COM1", "show"}}, {"set_result -2 0\n", {"COM1", "factory"}},
      {"", {"COM1", "load", "none.json"}}, {"", {"COM9", "show"}}};
  for (const auto& [extra, arguments] : cases) {
    script = base + extra;
    std::vector<std::string> withJson = arguments;
    withJson.insert(withJson.begin(), "--json");
    const ProgramRun run = Ctl(withJson);
    EXPECT_TRUE(OneJsonObject(run.out)) << extra << arguments[0] << " " << arguments[1];
  }
  script = base;
  const ProgramRun list = Ctl({"--json", "list"});
  ctl::JsonValue value;
  std::string error;
  ASSERT_TRUE(ctl::ReadJson(list.out, value, error)) << error << list.out;
  EXPECT_EQ(value.kind, ctl::JsonValue::Kind::Array);
  EXPECT_EQ(value.items.size(), 4u);
}

TEST_F(ScriptedCtl, TracePrintsEveryAddressInHex) {
  const ProgramRun traced = Ctl({"--trace", "COM1", "factory"});
  EXPECT_EQ(traced.exitCode, 0) << traced.err;
  EXPECT_TRUE(Contains(traced.err, "zelCamGetConfigParam(0x")) << traced.err;
  EXPECT_TRUE(Contains(traced.err, ", -1, 0x")) << "the record's address: " << traced.err;
  EXPECT_TRUE(Contains(traced.err, ", -2, 0x")) << "the record's address: " << traced.err;
  EXPECT_TRUE(Contains(traced.err, "zelCamOpenCamera(0x")) << traced.err;
}

}  // namespace
}  // namespace zelcam::testing
