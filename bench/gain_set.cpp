// A gain set through the stand-in driver against its floor, a bare round
// trip of the same frame through the same port to the same emulator. The
// same program is built for Linux (over the emulator's pseudo-terminal) and
// for Windows (run under Wine, over Wine's COM1 mapped to it), so bench.sh
// can run the two in turns and set one against the other.
//
// After a warm-up of each, rounds of a few driver sets and as many bare
// round trips, the driver's first in one round and the bare line's in the
// next: a round lasts milliseconds, so both halves of it see the same
// moment of the machine (a quiet one or a loaded one), and the ratio of a
// round does not depend on which. Prints CSV, a line a round:
//   platform,round,gain_set_us,bare_us,ratio,bare_error
// (the round's medians and their ratio; bare_error: why there is no bare
// figure, when the platform would not open the port a second way).
//
//   bench_gain_set deadlines
// instead times the reply deadline as the line keeps it, at 100 ms: opens
// of a camera that never answers (two whole deadlines, the first try and
// its retry), and gain sets answered 80 and 95 ms after each request. Prints
// CSV:
//   platform,case,runs,taken,past_median_ms,past_p90_ms
// (silent: how long past its two deadlines an open gave up; reply-80,
// reply-95: how many sets took their reply by the first deadline).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bare_serial_line.h"
#include "bench/percentiles.h"
#include "control/camera_param_block.h"
#include "driver/camera_driver.h"
#include "support/build_tree.h"
#include "support/emulator_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using zelcam::bench::PercentilesOf;

constexpr int kRounds = 15;
constexpr int kPerRound = 15;
constexpr int kDeadlineMs = 100;
constexpr int kDeadlineRuns = 11;

#if defined(_WIN32)
constexpr const char* kPlatform = "wine";
#else
constexpr const char* kPlatform = "linux";
#endif

void SetEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

double Us(Clock::duration span) { return std::chrono::duration<double, std::micro>(span).count(); }

// The median of a round of kPerRound runs of act(gain); failed is set when
// one of them fails.
template <typename Act>
double RoundUs(Act act, bool& failed) {
  std::vector<double> us;
  for (int run = 0; run < kPerRound; ++run) {
    const auto start = Clock::now();
    const bool done = act(100 + run % 2);
    us.push_back(Us(Clock::now() - start));
    failed |= !done;
  }
  return PercentilesOf(us).median;
}

struct Line {
  std::string linkFolder;
  std::string device;  // for the bare line
};

int GainSets(const Line& line, zelcam::testing::TemporaryFolder& folder) {
  using namespace zelcam;
  testing::EmulatorProcess emulator;
  if (!emulator.Start({"--camera", "COM1=ZC-L2048", "--link", "COM1=" + line.linkFolder + "/com1",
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
    const double us = RoundUs(
        [&](int32_t gain) { return driver.SetConfigParam(camera, PARAM_GAIN, gain, 0) == 1; }, failed);
    driver.CloseCamera(camera);
    return us;
  };
  std::string bareError;
  const auto bareRound = [&]() {
    if (!bareError.empty()) return 0.0;
    std::unique_ptr<bench::BareSerialLine> bare = bench::OpenBareSerialLine(line.device, bareError);
    if (bare == nullptr) return 0.0;
    bool bareFailed = false;
    const double us = RoundUs([&](int32_t gain) { return bare->SetGain(gain); }, bareFailed);
    if (bareFailed) bareError = "a bare round trip got no reply";
    return us;
  };
  // The warm-up: the first round of each pays for what is not yet loaded.
  driverRound();
  bareRound();
  std::printf("platform,round,gain_set_us,bare_us,ratio,bare_error\n");
  for (int round = 0; round < kRounds && !failed; ++round) {
    double set = 0, bare = 0;
    if (round % 2 == 0) {
      set = driverRound();
      bare = bareRound();
    } else {
      bare = bareRound();
      set = driverRound();
    }
    if (failed) break;
    if (bareError.empty())
      std::printf("%s,%d,%.1f,%.1f,%.3f,\n", kPlatform, round, set, bare, set / bare);
    else
      std::printf("%s,%d,%.1f,,,%s\n", kPlatform, round, set, bareError.c_str());
  }
  if (failed) {
    std::fprintf(stderr, "gain bench: a gain set failed (error %d)\n", driver.GetLastError());
    return 1;
  }
  return 0;
}

int Deadlines(const Line& line, zelcam::testing::TemporaryFolder& folder) {
  using namespace zelcam;
  std::printf("platform,case,runs,taken,past_median_ms,past_p90_ms\n");
  SetEnvironment("ZELCAM_TIMEOUT_MS", std::to_string(kDeadlineMs));
  const auto start = [&](testing::EmulatorProcess& emulator, const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"--camera", "COM1=ZC-L2048", "--link",
                                          "COM1=" + line.linkFolder + "/com1", "--state-dir",
                                          folder.path()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    if (emulator.Start(arguments)) return true;
    std::fprintf(stderr, "deadline bench: the emulator did not start: %s\n", emulator.banner().c_str());
    return false;
  };
  {
    testing::EmulatorProcess emulator;
    if (!start(emulator, {"--drop-every", "1"})) return 1;
    CameraDriver driver(MakePlatformLibraryLoader(), zelcam::testing::build_tree::kStandinLibrary);
    std::vector<double> pastMs;
    for (int run = 0; run < kDeadlineRuns; ++run) {
      int32_t typeCode = -1;
      const auto begin = Clock::now();
      if (driver.OpenCamera(&typeCode, "COM1") != nullptr) {
        std::fprintf(stderr, "deadline bench: a camera that never answers was opened\n");
        return 1;
      }
      pastMs.push_back(Us(Clock::now() - begin) / 1000.0 - 2 * kDeadlineMs);
    }
    const auto past = PercentilesOf(pastMs);
    std::printf("%s,silent,%d,0,%.2f,%.2f\n", kPlatform, kDeadlineRuns, past.median, past.p90);
  }
  for (const int delayMs : {80, 95}) {
    testing::EmulatorProcess emulator;
    if (!start(emulator, {"--delay-ms", std::to_string(delayMs)})) return 1;
    CameraDriver driver(MakePlatformLibraryLoader(), zelcam::testing::build_tree::kStandinLibrary);
    int32_t typeCode = -1;
    ZelCamHandle camera = driver.OpenCamera(&typeCode, "COM1");
    if (camera == nullptr) {
      // The identification's own reply came late too: try once more.
      camera = driver.OpenCamera(&typeCode, "COM1");
    }
    if (camera == nullptr) {
      std::fprintf(stderr, "deadline bench: COM1 did not open at %d ms (error %d)\n", delayMs,
                   driver.GetLastError());
      return 1;
    }
    int taken = 0;
    for (int run = 0; run < kDeadlineRuns; ++run) {
      const auto begin = Clock::now();
      const bool set = driver.SetConfigParam(camera, PARAM_GAIN, 100 + run % 2, 0) == 1;
      // A set past its first deadline was answered only on the retry.
      if (set && Clock::now() - begin < std::chrono::milliseconds(kDeadlineMs)) ++taken;
    }
    driver.CloseCamera(camera);
    std::printf("%s,reply-%d,%d,%d,,\n", kPlatform, delayMs, kDeadlineRuns, taken);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelcam;
  const bool deadlines = argc > 1 && std::strcmp(argv[1], "deadlines") == 0;
  testing::TemporaryFolder folder;
  Line line;
#if defined(_WIN32)
  const char* links = std::getenv("ZELCAM_WINE_COM_DIR");
  if (links == nullptr) {
    std::fprintf(stderr, "gain bench: ZELCAM_WINE_COM_DIR names no folder\n");
    return 2;
  }
  line.linkFolder = links;
  line.device = "\\\\.\\COM1";
#else
  line.linkFolder = folder.path();
  line.device = line.linkFolder + "/com1";
  setenv("ZELCAM_COM1", line.device.c_str(), 1);
#endif
  const int status = deadlines ? Deadlines(line, folder) : GainSets(line, folder);
#if defined(_WIN32)
  // Under Wine the emulator is not signalled from an ending process; it
  // ends with this one (--stop-with-pid).
  std::fflush(stdout);
  std::_Exit(status);
#else
  return status;
#endif
}
