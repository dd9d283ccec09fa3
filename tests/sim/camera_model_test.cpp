// The emulated camera's rules and its settings memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "emulator/camera_memory.h"
#include "emulator/camera_model.h"
#include "support/emulator_process.h"

namespace zelcam::sim {
namespace {

// Checks the emulated camera in two layers, both against the one camera type fixed here. The model
// is exercised in memory: a setting goes in through Set, is accepted or refused against the range
// for the current mode and frame rate, and comes out through settings or Record. The settings
// memory is exercised on real files: Save writes a text that Load must take back, and a text that
// Load refuses is moved away by SetAside. Each test builds its own model or temporary folder, so
// they can run in any order. The expected line counts follow from this type's timing and change
// with it.
const CameraType& kType = kCameraTypes[0];  // 20 us a line, 1000 us readout

struct RangeCase {
  int32_t workMode;
  int32_t frameRateIndex;
  ExposureRange expected;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const RangeCase& c) {
  return out << "mode " << c.workMode << ", rate " << c.frameRateIndex;
}

class ExposureRangeTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ExposureRangeTable, DependsOnModeAndFrameRate) {
  const RangeCase c = GetParam();
  const ExposureRange range = CameraModel::RangeFor(kType, c.workMode, c.frameRateIndex);
  EXPECT_EQ(range.minLines, c.expected.minLines);
  EXPECT_EQ(range.maxLines, c.expected.maxLines);
}

// In mode 1 the longest exposure is the frame period less the readout, in whole lines rounded
// down: at 30 fps (33333 - 1000) / 20 gives 1616, at 70 fps (14285 - 1000) / 20 gives 664. In mode
// 2 the frame rate plays no part, so its first and last index give the same range.
INSTANTIATE_TEST_SUITE_P(Ranges, ExposureRangeTable,
                         ::testing::Values(RangeCase{1, 0, {2, 2450}},   // 20 fps
                                           RangeCase{1, 2, {2, 1616}},   // 30 fps
                                           RangeCase{1, 7, {2, 664}},    // 70 fps
                                           RangeCase{2, 0, {50, 5000}},
                                           RangeCase{2, 7, {50, 5000}}));

struct SetCase {
  int32_t id;
  int32_t value;
  Status expected;
};

std::ostream& operator<<(std::ostream& out, const SetCase& c) {
  return out << "id " << c.id << " = " << c.value;
}

class SetTable : public ::testing::TestWithParam<SetCase> {};

// Each case starts from the factory settings, so no case depends on another. A refused value must
// leave the whole settings equal to what they were, not just the one addressed.
TEST_P(SetTable, AcceptsOnlyValuesTheCameraHas) {
  const SetCase c = GetParam();
  CameraModel model(kType, CameraModel::FactorySettings(kType));
  const CameraSettings before = model.settings();
  EXPECT_EQ(model.Set(c.id, c.value), c.expected);
  if (c.expected != Status::Ok) {
    EXPECT_EQ(model.settings(), before);
  }
}

// Values sit on both sides of each limit tested. The exposure limits of id 9 hold only for the
// factory mode and frame rate, mode 1 at index 2, whose range is 2 to 1616; other factory settings
// would move them.
INSTANTIATE_TEST_SUITE_P(
    Values, SetTable,
    ::testing::Values(SetCase{1, 0, Status::Ok}, SetCase{1, 1023, Status::Ok},
                      SetCase{1, 1024, Status::OutOfRange}, SetCase{1, -1, Status::OutOfRange},
                      SetCase{2, 2, Status::Ok}, SetCase{2, 0, Status::OutOfRange},
                      SetCase{2, 3, Status::OutOfRange}, SetCase{14, 7, Status::Ok},
                      SetCase{14, 8, Status::OutOfRange}, SetCase{14, -1, Status::OutOfRange},
                      SetCase{9, 2, Status::Ok}, SetCase{9, 1616, Status::Ok},
                      SetCase{9, 1617, Status::OutOfRange}, SetCase{9, 1, Status::OutOfRange},
                      SetCase{77, 1, Status::UnknownParam}));

TEST(CameraModel, NewModeOrFrameRatePullsTheExposureIntoRange) {
  // 4000 lines is valid in mode 2, which allows 50 to 5000. Mode 1 at rate index 0 cuts it to
  // 2450, and index 7 then cuts that to 664, so each step needs the one before it.
  CameraModel model(kType, {64, 2, 0, 4000});  // edge trigger, long exposure
  ASSERT_EQ(model.Set(ZELCAM_PARAM_WORK_MODE, 1), Status::Ok);
  EXPECT_EQ(model.settings().exposureLines, 2450);
  ASSERT_EQ(model.Set(ZELCAM_PARAM_FRAME_RATE, 7), Status::Ok);
  EXPECT_EQ(model.settings().exposureLines, 664);
}

TEST(CameraModel, RecordCarriesTheSettingsAtTheirWords) {
  CameraModel model(kType, {321, 2, 5, 77});
  const ZelCamParamBlock record = model.Record();
  // The record is checked as 42 words of 4 bytes, 168 in all, which is also what its first word
  // says. The four settings differ from one another, so two swapped fields would show.
  std::array<int32_t, 42> words{};
  static_assert(sizeof words == sizeof record);
  std::memcpy(words.data(), &record, sizeof record);
  EXPECT_EQ(words[0], 168);
  EXPECT_EQ(words[1], 65534);
  EXPECT_EQ(words[6], 321);
  EXPECT_EQ(words[8], 2);
  EXPECT_EQ(words[14], 77);
  EXPECT_EQ(words[19], 5);
}

class CameraMemoryFile : public ::testing::Test {
 protected:
  // A missing file reads as an empty string, just as an empty file does.
  std::string Read(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Must stay declared before path, whose initializer uses it: members are initialized in order of
  // declaration.
  zelcam::testing::TemporaryFolder folder;
  const std::string path = folder / "COM1.memory";
  // The exact text of a store of {500, 2, 3, 123}: gain, mode, frame rate index, exposure. The
  // type is written in decimal, 8264 being 0x2048.
  const std::string kGood =
      "zelcam-camera-memory 1\ntype 8264\ngain 500\nmode 2\nframe-rate 3\nexposure 123\n";
};

TEST_F(CameraMemoryFile, SavedSettingsLoadBack) {
  const CameraMemory memory(path);
  // An absent file and a refused one both come back without settings; only the problem text tells
  // them apart.
  const CameraMemory::Loaded none = memory.Load(kType);
  EXPECT_FALSE(none.settings.has_value());
  EXPECT_EQ(none.problem, "") << "no file is no problem";
  const CameraSettings stored{500, 2, 3, 123};
  ASSERT_TRUE(memory.Save(kType, stored));
  EXPECT_EQ(Read(path), kGood);
  EXPECT_EQ(memory.Load(kType).settings, stored);
  EXPECT_EQ(memory.Load(kType).problem, "");
}

// Every file that is not exactly what a store writes is refused with a
// reason; none of them is taken for settings.
struct DamagedCase {
  const char* name;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.name; }

// The fixture is already a GoogleTest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DamagedMemory : public CameraMemoryFile, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedMemory, IsRefusedAndSetAsideUnchanged) {
  // The stream is a temporary, closed at the end of this statement, so the text is on file before
  // Load reads it.
  std::ofstream(path, std::ios::trunc | std::ios::binary) << GetParam().text;
  const CameraMemory memory(path);
  const CameraMemory::Loaded loaded = memory.Load(kType);
  EXPECT_FALSE(loaded.settings.has_value());
  EXPECT_NE(loaded.problem, "");
  EXPECT_EQ(memory.SetAside(), path + ".damaged-1");
  EXPECT_EQ(Read(path + ".damaged-1"), GetParam().text) << "the evidence is kept as it was";
  // The name must be vacant afterwards: the file is moved, not copied.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

const std::string kMagic = "zelcam-camera-memory 1\n";
// Most cases spoil one thing in an otherwise valid text, so the refusal can be traced to it.
// 4294967796 is 2^32 + 500: cut to 32 bits it would pass as a gain of 500.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedMemory,
    ::testing::Values(
        DamagedCase{"Empty", ""},
        DamagedCase{"Garbage", "garbage"},
        DamagedCase{"TruncatedLines", kMagic + "type 8264\ngain 5\n"},
        // "exposure 1000" cut short: 100 lines would be a valid setting.
        DamagedCase{"TruncatedNumber", kMagic + "type 8264\ngain 500\nmode 2\nframe-rate 3\nexposure 100"},
        DamagedCase{"OutOfRange", kMagic + "type 8264\ngain 5000\nmode 1\nframe-rate 0\nexposure 10\n"},
        DamagedCase{"WrapsAround32Bits",
                    kMagic + "type 8264\ngain 4294967796\nmode 2\nframe-rate 3\nexposure 123\n"},
        DamagedCase{"NotANumber", kMagic + "type 8264\ngain 5x\nmode 2\nframe-rate 3\nexposure 123\n"},
        DamagedCase{"PlusSign", kMagic + "type 8264\ngain +5\nmode 2\nframe-rate 3\nexposure 123\n"},
        DamagedCase{"AnotherCameraType",
                    kMagic + "type 16534\ngain 500\nmode 2\nframe-rate 3\nexposure 123\n"},
        DamagedCase{"MoreThanTheSettings",
                    kMagic + "type 8264\ngain 500\nmode 2\nframe-rate 3\nexposure 123\nextra 1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Something other than a regular file must give a problem too, not count as an absent memory. With
// number 1 taken, the folder moves to number 2.
TEST_F(CameraMemoryFile, AFolderInItsPlaceIsRefusedAndSetAsideBesideAnEarlierOne) {
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  std::ofstream(path + ".damaged-1") << "earlier";
  const CameraMemory memory(path);
  EXPECT_NE(memory.Load(kType).problem, "");
  EXPECT_EQ(memory.SetAside(), path + ".damaged-2");
  EXPECT_EQ(Read(path + ".damaged-1"), "earlier");
}

TEST_F(CameraMemoryFile, SettingAsideNeverOverwritesAnEarlierOne) {
  std::ofstream(path + ".damaged-1") << "first";
  std::ofstream(path) << "second";
  EXPECT_EQ(CameraMemory(path).SetAside(), path + ".damaged-2");
  EXPECT_EQ(Read(path + ".damaged-1"), "first");
  EXPECT_EQ(Read(path + ".damaged-2"), "second");
}

TEST_F(CameraMemoryFile, AnInterruptedSaveLeavesTheOldSettings) {
  const CameraMemory memory(path);
  ASSERT_TRUE(memory.Save(kType, {500, 2, 3, 123}));
  // A crash between writing a temporary file and renaming it.
  std::ofstream(path + ".tmp", std::ios::trunc) << "zelcam-camera-memory 1\ntype 8264\ngai";
  // Load goes by the file under the real name alone; the leftover beside it, cut off inside a key,
  // has no say.
  EXPECT_EQ(memory.Load(kType).settings, (CameraSettings{500, 2, 3, 123}));
}

// Links planted where a store might put its temporary file are never
// followed: what they point at stays as it was.
TEST_F(CameraMemoryFile, AStoreFollowsNoPlantedLink) {
  const std::string victim = folder / "victim";
  std::ofstream(victim) << "precious";
  // The last suffix is a mkstemp template left unfilled, which catches a store that uses the
  // template itself as a name. Save has to succeed although all three names are taken.
  for (const char* suffix : {".tmp", ".new", ".XXXXXX"})
    ASSERT_EQ(symlink(victim.c_str(), (path + suffix).c_str()), 0);
  ASSERT_TRUE(CameraMemory(path).Save(kType, {500, 2, 3, 123}));
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_EQ(Read(path), kGood);
}

// The settings themselves are plausible, so the missing folder is what makes Save return false; it
// does not create the folder.
TEST(CameraMemory, SaveIntoAMissingFolderFails) {
  EXPECT_FALSE(CameraMemory("/nonexistent/folder/COM1.memory").Save(kType, {1, 1, 1, 10}));
}

}  // namespace
}  // namespace zelcam::sim
