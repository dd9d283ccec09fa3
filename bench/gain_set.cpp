// A gain set through the stand-in driver against its floor, a bare round
// trip of the same frame through the same port to the same emulator. The
// same program is built for Linux (over the emulator's pseudo-terminal) and
// for Windows (run under Wine, over Wine's COM1 mapped to it), so bench.sh
// can run the two in turns and set one against the other. Within a run, a
// warm-up of each, then rounds of driver sets and bare round trips in turns.
// Prints CSV:
//   platform,gain_set_median_us,bare_median_us,bare_ratio,bare_error
// (bare_ratio: the median of the rounds' ratios; bare_error: why there is
// no bare figure, when the platform would not open the port a second way).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bare_serial_line.h"
#include "control/camera_param_block.h"
#include "driver/camera_driver.h"
#include "support/build_tree.h"
#include "support/emulator_process.h"

namespace {

constexpr int kRounds = 7;
constexpr int kPerRound = 21;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Act>
double MedianUs(Act act, bool& failed) {
  std::vector<double> us;
  for (int run = 0; run < kPerRound; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = act(100 + run % 2);
    const auto stop = std::chrono::steady_clock::now();
    failed |= !done;
    us.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  return Median(us);
}

}  // namespace

int main() {
  using namespace zelcam;
  testing::TemporaryFolder folder;
#if defined(_WIN32)
  const char* platform = "wine";
  const char* links = std::getenv("ZELCAM_WINE_COM_DIR");
  if (links == nullptr) {
    std::fprintf(stderr, "gain bench: ZELCAM_WINE_COM_DIR names no folder\n");
    return 2;
  }
  const std::string linkFolder = links;
  const std::string device = "\\\\.\\COM1";
#else
  const char* platform = "linux";
  const std::string linkFolder = folder.path();
  const std::string device = linkFolder + "/com1";
  setenv("ZELCAM_COM1", device.c_str(), 1);
#endif
  testing::EmulatorProcess emulator;
  if (!emulator.Start({"--camera", "COM1=ZC-L2048", "--link", "COM1=" + linkFolder + "/com1",
                       "--state-dir", folder.path()})) {
    std::fprintf(stderr, "gain bench: the emulator did not start: %s\n", emulator.banner().c_str());
    return 1;
  }
  CameraDriver driver(MakePlatformLibraryLoader(), zelcam::testing::build_tree::kStandinLibrary);
  bool failed = false;
  const auto driverRound = [&]() {
    int32_t typeCode = -1;
    ZelCamHandle camera = driver.OpenCamera(&typeCode, "COM1");
    if (camera == nullptr) {
      std::fprintf(stderr, "gain bench: COM1 did not open (error %d)\n", driver.GetLastError());
      failed = true;
      return 0.0;
    }
    const double us = MedianUs(
        [&](int32_t gain) { return driver.SetConfigParam(camera, PARAM_GAIN, gain, 0) == 1; }, failed);
    driver.CloseCamera(camera);
    return us;
  };
  std::string bareError;
  const auto bareRound = [&]() {
    std::unique_ptr<bench::BareSerialLine> line = bench::OpenBareSerialLine(device, bareError);
    if (line == nullptr) return 0.0;
    bool bareFailed = false;
    const double us = MedianUs([&](int32_t gain) { return line->SetGain(gain); }, bareFailed);
    if (bareFailed) {
      bareError = "a bare round trip got no reply";
      return 0.0;
    }
    return us;
  };
  // The warm-up: the first round of each pays for what is not yet loaded.
  driverRound();
  bareRound();
  std::vector<double> sets, bares, ratios;
  for (int round = 0; round < kRounds && !failed; ++round) {
    sets.push_back(driverRound());
    if (bareError.empty()) {
      bares.push_back(bareRound());
      if (bareError.empty()) ratios.push_back(sets.back() / bares.back());
    }
  }
  if (failed) {
    std::fprintf(stderr, "gain bench: a gain set failed (error %d)\n", driver.GetLastError());
    return 1;
  }
  std::printf("platform,gain_set_median_us,bare_median_us,bare_ratio,bare_error\n");
  if (bareError.empty())
    std::printf("%s,%.1f,%.1f,%.3f,\n", platform, Median(sets), Median(bares), Median(ratios));
  else
    std::printf("%s,%.1f,,,%s\n", platform, Median(sets), bareError.c_str());
#if defined(_WIN32)
  // Under Wine the emulator is not signalled from an ending process; it
  // ends with this one (--stop-with-pid).
  std::fflush(stdout);
  std::_Exit(0);
#else
  return 0;
#endif
}
