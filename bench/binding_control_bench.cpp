// Our own cost: a forwarded driver call against a direct call through the
// same pointer, and each user action against a driver that answers at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/camera_control.h"
#include "support/build_tree.h"
#include "support/fake_library_loader.h"
#include "ctl/console_view.h"

namespace zelcam::bench {
namespace {

int token = 0;
CameraParamBlock cameraRecord{};

ZelCamHandle ZELCAM_CALL Open(int32_t* typeCode, const char*) {
  *typeCode = 1;
  return &token;
}
int32_t ZELCAM_CALL Close(ZelCamHandle) { return 1; }
int32_t ZELCAM_CALL Set(ZelCamHandle, int32_t id, ZelCamValue value, int16_t) {
  if (id == -2) std::memcpy(reinterpret_cast<void*>(value), &cameraRecord, sizeof cameraRecord);
  return 1;
}
int32_t ZELCAM_CALL Get(ZelCamHandle, int32_t, ZelCamValue value, int16_t) {
  std::memcpy(reinterpret_cast<void*>(value), &cameraRecord, sizeof cameraRecord);
  return 1;
}
int32_t ZELCAM_CALL Memorize(ZelCamHandle) { return 1; }
int32_t rangeHigh = 1616;
int32_t ZELCAM_CALL Range(ZelCamHandle, int32_t* low, int32_t* high) {
  *low = 2;
  *high = rangeHigh;
  return 1;
}
int32_t ZELCAM_CALL ExposeTime(ZelCamHandle, int32_t lines) { return lines * 20; }
int32_t ZELCAM_CALL ExposeLine(ZelCamHandle, int32_t us) { return (us + 10) / 20; }
int32_t ZELCAM_CALL TypeCode(ZelCamHandle, const char** name) {
  *name = "ZC-L2048";
  return 0x2048;
}
int32_t ZELCAM_CALL VerCode(ZelCamHandle, void*) { return 0x0103; }

// Exported as a real driver exports them, but never called by the panel.
void NeverCalled() {}

testing::FakeLibraryLoader::Exports Exports() {
  testing::FakeLibraryLoader::Exports exports{
          {"zelCamOpenCamera", reinterpret_cast<EntryAddress>(&Open)},
          {"zelCamCloseCamera", reinterpret_cast<EntryAddress>(&Close)},
          {"zelCamSetConfigParam", reinterpret_cast<EntryAddress>(&Set)},
          {"zelCamGetConfigParam", reinterpret_cast<EntryAddress>(&Get)},
          {"zelCamMemorizeParam", reinterpret_cast<EntryAddress>(&Memorize)},
          {"zelCamCalExposeRange", reinterpret_cast<EntryAddress>(&Range)},
          {"zelCamCalExposeTime", reinterpret_cast<EntryAddress>(&ExposeTime)},
          {"zelCamCalExposeLine", reinterpret_cast<EntryAddress>(&ExposeLine)},
          {"zelCamGetTypeCode", reinterpret_cast<EntryAddress>(&TypeCode)},
          {"zelCamGetVerCode", reinterpret_cast<EntryAddress>(&VerCode)}};
  // All seventeen, so a reconnect resolves what it resolves against a real
  // driver and has nothing to report missing.
  for (const char* name : kDriverEntryNames)
    exports.emplace(name, reinterpret_cast<EntryAddress>(&NeverCalled));
  return exports;
}

struct Bench {
  testing::LoaderLog log;
  CameraDriver driver{std::make_unique<testing::FakeLibraryLoader>(Exports(), log), "bench"};
  DisplayValues display;
  ctl::ConsoleView view{display};
  CameraControl control{driver, view, display};

  Bench() {
    view.port = {0, "COM1"};
    view.frameRate = 2;
    cameraRecord.size = 168;
    cameraRecord.headerWord = 65534;
    cameraRecord.gain = 64;
    cameraRecord.workMode = 1;
    cameraRecord.exposureLines = 1000;
    cameraRecord.frameRateIndex = 2;
    control.Start();
    control.OnSelchangePort();
    view.typed.gain = 300;
    view.typed.exposureUs = 20000;
  }
};

void BM_DirectCall(benchmark::State& state) {
  Bench bench;
  auto fn = reinterpret_cast<ZelCamCalExposeTimeFn>(bench.driver.entry(DriverEntry::CalExposeTime));
  ZelCamHandle camera = bench.control.cameraHandle();
  int32_t lines = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn);
    benchmark::DoNotOptimize(fn(camera, ++lines));
  }
}
BENCHMARK(BM_DirectCall);

void BM_ForwardedCall(benchmark::State& state) {
  Bench bench;
  ZelCamHandle camera = bench.control.cameraHandle();
  int32_t lines = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bench.driver.CalExposeTime(camera, ++lines));
}
BENCHMARK(BM_ForwardedCall);

// What a reconnect costs on top with a real library: the system's loader
// maps the stand-in, the seventeen entries are resolved, and it is unmapped.
void BM_LoadAndUnload(benchmark::State& state) {
  CameraDriver driver(MakePlatformLibraryLoader(), zelcam::testing::build_tree::kStandinLibrary);
  for (auto _ : state) {
    if (driver.Load(true) != 1) {
      state.SkipWithError("the stand-in library did not load");
      break;
    }
    driver.Release();
  }
}
BENCHMARK(BM_LoadAndUnload);

// One action, again and again from the state it leaves.
template <void (CameraControl::*Action)()>
void BM_Action(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) (bench.control.*Action)();
}

void BM_OnSelchangeFrameRate(benchmark::State& state) {
  Bench bench;
  int index = 2;
  for (auto _ : state) {
    bench.view.frameRate = index = 5 - index;  // 2, 3, 2, ...
    bench.control.OnSelchangeFrameRate();
  }
}

// The actions that need a state made for each run (an open camera, a long
// exposure) are timed in batches: a batch of controls is prepared, then the
// action runs on each of them in one span. So the two clock reads around a
// span cost a share of one action in kBatch, and no clock is read inside.
// A figure is a batch's time; the name says how many actions it holds.
constexpr int kBatch = 64;
const std::string kPerBatch = "/batch:" + std::to_string(kBatch);

std::vector<std::unique_ptr<Bench>> MakeBatch() {
  std::vector<std::unique_ptr<Bench>> batch;
  for (int i = 0; i < kBatch; ++i) batch.push_back(std::make_unique<Bench>());
  return batch;
}

template <typename Prepare, typename Act>
void TimeInBatches(benchmark::State& state, Prepare prepare, Act act) {
  std::vector<std::unique_ptr<Bench>> batch = MakeBatch();
  for (auto _ : state) {
    for (auto& bench : batch) prepare(*bench);
    const auto start = std::chrono::steady_clock::now();
    for (auto& bench : batch) act(*bench);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}

// Each close needs an open camera: only the closes are timed.
void BM_OnCloseCamera(benchmark::State& state) {
  TimeInBatches(
      state, [](Bench& bench) { bench.control.OnSelchangePort(); },
      [](Bench& bench) { bench.control.OnCloseCamera(); });
}

// A switch to continuous mode that must clamp the exposure to the new
// maximum: mode, range, exposure. Only the switches are timed.
void BM_OnModeContinuousClamping(benchmark::State& state) {
  TimeInBatches(
      state,
      [](Bench& bench) {
        rangeHigh = 5000;
        bench.view.typed.exposureUs = 100000;  // 5000 lines, beyond the next maximum
        bench.control.OnApplyExposure();
        rangeHigh = 1616;
      },
      [](Bench& bench) { bench.control.OnModeContinuous(); });
}

BENCHMARK_TEMPLATE(BM_Action, &CameraControl::OnSelchangePort)->Name("OnSelchangePort");
BENCHMARK(BM_OnCloseCamera)->Name("OnCloseCamera" + kPerBatch)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Action, &CameraControl::OnModeContinuous)->Name("OnModeContinuous");
BENCHMARK_TEMPLATE(BM_Action, &CameraControl::OnModeEdgeTrigger)->Name("OnModeEdgeTrigger");
BENCHMARK(BM_OnModeContinuousClamping)->Name("OnModeContinuous clamping" + kPerBatch)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Action, &CameraControl::OnApplyExposure)->Name("OnApplyExposure");
BENCHMARK(BM_OnSelchangeFrameRate)->Name("OnSelchangeFrameRate");
BENCHMARK_TEMPLATE(BM_Action, &CameraControl::OnApplyGain)->Name("OnApplyGain");
BENCHMARK_TEMPLATE(BM_Action, &CameraControl::OnStoreToMemory)->Name("OnStoreToMemory");
BENCHMARK_TEMPLATE(BM_Action, &CameraControl::OnRestoreFactory)->Name("OnRestoreFactory");

}  // namespace
}  // namespace zelcam::bench

BENCHMARK_MAIN();
