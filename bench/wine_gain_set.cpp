// A gain set through the Windows stand-in, under Wine, over Wine's COM1
// mapped to the Linux emulator's pseudo-terminal: what the Win32 serial
// transport costs beside the Linux one. Run by bench.sh with the
// environment of scripts/wine-env.sh. Prints CSV:
//   action,latency_median_us,latency_min_us,latency_max_us
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/camera_param_block.h"
#include "driver/camera_driver.h"
#include "support/emulator_process.h"

int main() {
  using namespace zelcam;
  const char* links = std::getenv("ZELCAM_WINE_COM_DIR");
  if (links == nullptr) {
    std::fprintf(stderr, "wine gain bench: ZELCAM_WINE_COM_DIR names no folder\n");
    return 2;
  }
  testing::TemporaryFolder folder;
  testing::EmulatorProcess emulator;
  if (!emulator.Start({"--camera", "COM1=ZC-L2048", "--link", std::string("COM1=") + links + "/com1",
                       "--state-dir", folder.path()})) {
    std::fprintf(stderr, "wine gain bench: the emulator did not start: %s\n", emulator.banner().c_str());
    return 1;
  }
  CameraDriver driver(MakePlatformLibraryLoader(), ZELCAM_STANDIN_LIBRARY);
  int32_t typeCode = -1;
  ZelCamHandle camera = driver.OpenCamera(&typeCode, "COM1");
  if (camera == nullptr) {
    std::fprintf(stderr, "wine gain bench: COM1 did not open (error %d)\n", driver.GetLastError());
    return 1;
  }
  constexpr int kRuns = 101;
  std::vector<double> us;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = driver.SetConfigParam(camera, PARAM_GAIN, 100 + run % 2, 0);
    const auto stop = std::chrono::steady_clock::now();
    if (result != 1) {
      std::fprintf(stderr, "wine gain bench: a gain set failed (error %d)\n", driver.GetLastError());
      return 1;
    }
    us.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  driver.CloseCamera(camera);
  std::sort(us.begin(), us.end());
  std::printf("action,latency_median_us,latency_min_us,latency_max_us\n");
  std::printf("OnApplyGain,%.1f,%.1f,%.1f\n", us[us.size() / 2], us.front(), us.back());
  // Under Wine the emulator is not signalled from an ending process; it
  // ends with this one (--stop-with-pid).
  std::fflush(stdout);
  std::_Exit(0);
}
