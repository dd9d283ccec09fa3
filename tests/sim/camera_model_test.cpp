// The emulated camera's rules and its settings memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "emulator/camera_memory.h"
#include "emulator/camera_model.h"

namespace zelcam::sim {
namespace {

const CameraType& kType = kCameraTypes[0];  // 20 us a line, 1000 us readout

struct RangeCase {
  int32_t workMode;
  int32_t frameRateIndex;
  ExposureRange expected;
};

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

TEST_P(SetTable, AcceptsOnlyValuesTheCameraHas) {
  const SetCase c = GetParam();
  CameraModel model(kType, CameraModel::FactorySettings(kType));
  const CameraSettings before = model.settings();
  EXPECT_EQ(model.Set(c.id, c.value), c.expected);
  if (c.expected != Status::Ok) {
    EXPECT_EQ(model.settings(), before);
  }
}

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
  CameraModel model(kType, {64, 2, 0, 4000});  // edge trigger, long exposure
  ASSERT_EQ(model.Set(ZELCAM_PARAM_WORK_MODE, 1), Status::Ok);
  EXPECT_EQ(model.settings().exposureLines, 2450);
  ASSERT_EQ(model.Set(ZELCAM_PARAM_FRAME_RATE, 7), Status::Ok);
  EXPECT_EQ(model.settings().exposureLines, 664);
}

TEST(CameraModel, RecordCarriesTheSettingsAtTheirWords) {
  CameraModel model(kType, {321, 2, 5, 77});
  const ZelCamParamBlock record = model.Record();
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
  void SetUp() override {
    char pattern[] = "/tmp/zelcam-memory-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/COM1.memory";
  }
  void TearDown() override {
    std::remove(path.c_str());
    std::remove((path + ".tmp").c_str());
    rmdir(folder.c_str());
  }
  std::string folder, path;
};

TEST_F(CameraMemoryFile, SavedSettingsLoadBack) {
  const CameraMemory memory(path);
  EXPECT_FALSE(memory.Load(kType).has_value());
  const CameraSettings stored{500, 2, 3, 123};
  ASSERT_TRUE(memory.Save(kType, stored));
  EXPECT_EQ(memory.Load(kType), stored);
  EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0) << "no temporary file is left";
}

TEST_F(CameraMemoryFile, DamagedOrForeignFilesAreIgnored) {
  const CameraMemory memory(path);
  ASSERT_TRUE(memory.Save(kType, {500, 2, 3, 123}));
  EXPECT_FALSE(memory.Load(kCameraTypes[1]).has_value()) << "another camera type's memory";

  const char* damaged[] = {"", "zelcam-camera-memory 1\ntype 8264\ngain 5\n",
                           "zelcam-camera-memory 1\ntype 8264\ngain 5000\nmode 1\nframe-rate 0\nexposure 10\n",
                           "garbage"};
  for (const char* text : damaged) {
    std::ofstream(path, std::ios::trunc) << text;
    EXPECT_FALSE(memory.Load(kType).has_value()) << text;
  }
}

TEST_F(CameraMemoryFile, AnInterruptedSaveLeavesTheOldSettings) {
  const CameraMemory memory(path);
  ASSERT_TRUE(memory.Save(kType, {500, 2, 3, 123}));
  // A crash between writing the temporary file and renaming it.
  std::ofstream(path + ".tmp", std::ios::trunc) << "zelcam-camera-memory 1\ntype 8264\ngai";
  EXPECT_EQ(memory.Load(kType), (CameraSettings{500, 2, 3, 123}));
}

TEST(CameraMemory, SaveIntoAMissingFolderFails) {
  EXPECT_FALSE(CameraMemory("/nonexistent/folder/COM1.memory").Save(kType, {1, 1, 1, 10}));
}

}  // namespace
}  // namespace zelcam::sim
