// What each user action costs on the serial line: requests and bytes as the
// emulator counts them, against the fewest the action needs (one pass, with
// the emulator's --stats); the time per action over a pseudo-terminal
// (another pass, with an emulator that keeps no stats, so its file writes
// are not timed), each run followed by its floor: bare round trips of the
// same byte counts over a pseudo-terminal of their own, and for the store
// the emulator's durable write alone, in a folder of its own, each after
// the same pause and in turns before and after the store; and the time over
// a line paced at 115200 baud 8N1 (a third pass, --pace-baud, with the
// camera's settings memory given its write time, --store-write-ms), against
// the time the action's fewest bytes need on such a line plus that write.
// Prints CSV:
//   action,round_trips,floor_round_trips,bytes,floor_bytes,latency_median_us,latency_min_us,
//   latency_max_us,bare_median_us,latency_ratio,durable_write_us,paced_median_us,paced_floor_us,
//   latency_ratio_p90
// (latency_ratio, latency_ratio_p90: the median and 90th percentile of each
// run's time over its own floor's).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_pty_peer.h"
#include "bench/percentiles.h"
#include "control/camera_control.h"
#include "emulator/camera_memory.h"
#include "protocol/protocol.h"
#include "support/build_tree.h"
#include "support/emulator_process.h"
#include "ctl/console_view.h"

namespace zelcam::bench {
namespace {

struct Traffic {
  long requests = 0;
  long bytes = 0;  // both directions
};

Traffic ReadStats(const std::string& path) {
  std::ifstream in(path);
  std::string port, word;
  Traffic traffic;
  long in_bytes = 0, out_bytes = 0;
  in >> port >> word >> traffic.requests >> word >> in_bytes >> word >> out_bytes;
  traffic.bytes = in_bytes + out_bytes;
  return traffic;
}

// Payload sizes: a reply's status byte comes on top of its data.
struct Exchange {
  int requestPayload;
  int replyData;
};
constexpr Exchange kIdentify{0, 13 + 8};  // "ZC-L2048"
constexpr Exchange kReadRecord{0, 168};
constexpr Exchange kSetParam{8, 0};
constexpr Exchange kFactory{0, 168};
constexpr Exchange kStore{0, 0};
constexpr Exchange kRange{0, 8};

struct Action {
  const char* name;
  void (CameraControl::*run)();
  std::vector<Exchange> floor;  // the requests the action cannot do without
  void (*prepare)(CameraControl&, ctl::ConsoleView&);
  bool writesMemory = false;  // the camera writes its settings memory
};

void Nothing(CameraControl&, ctl::ConsoleView&) {}
void Reconnect(CameraControl& control, ctl::ConsoleView&) {
  if (control.cameraHandle() == nullptr) control.OnSelchangePort();
}
void NextFrameRate(CameraControl&, ctl::ConsoleView& view) { view.frameRate = 5 - view.frameRate; }
// Edge trigger with an exposure beyond what continuous mode allows, so the
// switch back must clamp it: mode, range, exposure.
void LongEdgeExposure(CameraControl& control, ctl::ConsoleView& view) {
  Reconnect(control, view);
  control.OnModeEdgeTrigger();
  const int32_t typed = view.typed.exposureUs;
  view.typed.exposureUs = 10'000'000;  // clamped to the edge-trigger maximum
  control.OnApplyExposure();
  view.typed.exposureUs = typed;
}

constexpr int kPaceBaud = 115200;
// The write time the paced line's camera is given for its settings memory:
// the 168-byte record as three 64-byte pages of a serial EEPROM, 5 ms each.
constexpr int kStoreWriteMs = 15;

double Us(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double, std::micro>(span).count();
}

struct Session {
  enum Kind { Counting, Timing, Paced };
  Session(const testing::TemporaryFolder& folder, Kind kind) {
    std::vector<std::string> arguments = {"--camera", "COM1=ZC-L2048", "--link",
                                          "COM1=" + (folder / "com1"), "--state-dir", folder.path()};
    if (kind == Counting) {
      arguments.push_back("--stats");
      arguments.push_back(folder / "stats");
    } else if (kind == Paced) {
      arguments.insert(arguments.end(), {"--pace-baud", std::to_string(kPaceBaud), "--store-write-ms",
                                         std::to_string(kStoreWriteMs)});
    }
    started = emulator.Start(arguments);
  }
  testing::EmulatorProcess emulator;
  bool started = false;
};

}  // namespace
}  // namespace zelcam::bench

int main() {
  using namespace zelcam;
  using namespace zelcam::bench;
  testing::TemporaryFolder folder;
  const std::string stats = folder / "stats";
  setenv("ZELCAM_COM1", (folder / "com1").c_str(), 1);

  CameraDriver driver(MakePlatformLibraryLoader(), zelcam::testing::build_tree::kStandinLibrary);
  DisplayValues display;
  ctl::ConsoleView view(display);  // a window that does nothing but hold what is "typed"
  view.port = {0, "COM1"};
  view.frameRate = 2;
  CameraControl control(driver, view, display);
  control.Start();
  view.typed.gain = 300;
  view.typed.exposureUs = 20000;  // 1000 lines: inside both modes' ranges

  const Action actions[] = {
      {"OnSelchangePort", &CameraControl::OnSelchangePort, {kIdentify, kReadRecord}, Nothing},
      {"OnCloseCamera", &CameraControl::OnCloseCamera, {}, Reconnect},
      {"OnModeContinuous", &CameraControl::OnModeContinuous, {kSetParam, kRange}, Reconnect},
      {"OnModeEdgeTrigger", &CameraControl::OnModeEdgeTrigger, {kSetParam, kRange}, Reconnect},
      {"OnModeContinuous clamping", &CameraControl::OnModeContinuous, {kSetParam, kRange, kSetParam},
       LongEdgeExposure},
      {"OnApplyExposure", &CameraControl::OnApplyExposure, {kRange, kSetParam}, Reconnect},
      {"OnSelchangeFrameRate", &CameraControl::OnSelchangeFrameRate, {kSetParam, kRange},
       NextFrameRate},
      {"OnApplyGain", &CameraControl::OnApplyGain, {kSetParam}, Reconnect},
      {"OnStoreToMemory", &CameraControl::OnStoreToMemory, {kStore}, Reconnect, true},
      {"OnRestoreFactory", &CameraControl::OnRestoreFactory, {kFactory}, Reconnect},
  };
  constexpr int kCountRuns = 20;
  constexpr int kTimedRuns = 101;
  constexpr int kPacedRuns = 21;
  struct Counted {
    double requests, bytes;
  };
  std::vector<Counted> counted;
  {
    // Counting: every request and byte, as the emulator saw them.
    Session session(folder, Session::Counting);
    if (!session.started) {
      std::fprintf(stderr, "link bench: the emulator did not start\n");
      return 1;
    }
    control.OnSelchangePort();
    for (const Action& action : actions) {
      long requests = 0, bytes = 0;
      for (int run = 0; run < kCountRuns; ++run) {
        action.prepare(control, view);
        const Traffic before = ReadStats(stats);
        (control.*action.run)();
        const Traffic after = ReadStats(stats);
        requests += after.requests - before.requests;
        bytes += after.bytes - before.bytes;
      }
      counted.push_back({double(requests) / kCountRuns, double(bytes) / kCountRuns});
    }
    control.OnCloseCamera();
  }
  // The floors: bare round trips over a pseudo-terminal of their own, and
  // the durable write the emulator makes for a store, of a file of its own
  // in a folder of its own.
  BarePtyPeer bare;
  if (!bare.started()) {
    std::fprintf(stderr, "link bench: no pseudo-terminal for the bare round trips\n");
    return 1;
  }
  const testing::TemporaryFolder floorFolder;
  const zelcam::sim::CameraMemory floorMemory(floorFolder / "floor.memory");
  const zelcam::sim::CameraType& floorType = zelcam::sim::kCameraTypes[0];
  const zelcam::sim::CameraSettings floorSettings = zelcam::sim::CameraModel::FactorySettings(floorType);

  struct Timed {
    double median = 0, min = 0, max = 0;
    double bareMedian = 0, ratio = 0, ratioP90 = 0, durableWrite = 0;
  };
  // Each run of an action is followed by its floor's round trips, so both
  // see the same moment of a busy machine; the ratio is the median of the
  // runs' ratios. The store's durable write is timed apart from the store:
  // a write right behind another waits for the disk to finish that one, so
  // each of the two comes after the same pause, and they take turns at
  // going first.
  const auto timeWithFloors = [&](const Action& action, int runs, bool& failed) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kApart = std::chrono::milliseconds(20);
    const auto durableWrite = [&]() {
      const Clock::time_point start = Clock::now();
      failed |= !floorMemory.Save(floorType, floorSettings);
      return Us(Clock::now() - start);
    };
    std::vector<double> us, bareUs, writeUs, ratios;
    for (int run = 0; run < runs; ++run) {
      action.prepare(control, view);
      const bool writeFirst = action.writesMemory && run % 2 == 1;
      if (action.writesMemory) std::this_thread::sleep_for(kApart);
      if (writeFirst) {
        writeUs.push_back(durableWrite());
        std::this_thread::sleep_for(kApart);
      }
      const Clock::time_point start = Clock::now();
      (control.*action.run)();
      const Clock::time_point acted = Clock::now();
      for (const Exchange& exchange : action.floor)
        failed |= !bare.RoundTrip(zelcam::sim::WireSize(exchange.requestPayload),
                                  zelcam::sim::WireSize(1 + exchange.replyData));
      const Clock::time_point crossed = Clock::now();
      if (action.writesMemory && !writeFirst) {
        std::this_thread::sleep_for(kApart);
        writeUs.push_back(durableWrite());
      }
      us.push_back(Us(acted - start));
      bareUs.push_back(Us(crossed - acted));
      ratios.push_back(us.back() / (bareUs.back() + (action.writesMemory ? writeUs.back() : 0.0)));
    }
    const Percentiles ratio = PercentilesOf(ratios);
    std::sort(us.begin(), us.end());
    return Timed{PercentilesOf(us).median, us.front(), us.back(), PercentilesOf(bareUs).median,
                 ratio.median, ratio.p90, writeUs.empty() ? 0.0 : PercentilesOf(writeUs).median};
  };
  std::vector<Timed> timed;
  bool failed = false;
  {
    // Timing: nothing but the line and the camera.
    Session session(folder, Session::Timing);
    if (!session.started) {
      std::fprintf(stderr, "link bench: the emulator did not start again\n");
      return 1;
    }
    control.OnSelchangePort();
    for (const Action& action : actions) timed.push_back(timeWithFloors(action, kTimedRuns, failed));
    control.OnCloseCamera();
  }
  if (failed) {
    std::fprintf(stderr, "link bench: a bare round trip or a durable write failed\n");
    return 1;
  }
  // Then over a paced line, whose floor is known: the wire time.
  std::vector<double> paced;
  {
    Session session(folder, Session::Paced);
    if (!session.started) {
      std::fprintf(stderr, "link bench: the paced emulator did not start\n");
      return 1;
    }
    control.OnSelchangePort();
    for (const Action& action : actions) {
      std::vector<double> us;
      for (int run = 0; run < kPacedRuns; ++run) {
        action.prepare(control, view);
        const auto start = std::chrono::steady_clock::now();
        (control.*action.run)();
        us.push_back(Us(std::chrono::steady_clock::now() - start));
      }
      paced.push_back(PercentilesOf(us).median);
    }
    control.OnCloseCamera();
  }
  std::printf("action,round_trips,floor_round_trips,bytes,floor_bytes,latency_median_us,"
              "latency_min_us,latency_max_us,bare_median_us,latency_ratio,durable_write_us,"
              "paced_median_us,paced_floor_us,latency_ratio_p90\n");
  for (std::size_t i = 0; i < std::size(actions); ++i) {
    const Action& action = actions[i];
    long floorBytes = 0;
    for (const Exchange& exchange : action.floor)
      floorBytes += static_cast<long>(zelcam::sim::WireSize(exchange.requestPayload) +
                                      zelcam::sim::WireSize(1 + exchange.replyData));
    // The camera's write runs beside the emulator's own file write: the
    // longer of the two.
    const double ownWorkUs =
        action.writesMemory ? std::max(kStoreWriteMs * 1000.0, timed[i].durableWrite) : 0.0;
    const double pacedFloorUs = floorBytes * 10.0 * 1e6 / kPaceBaud + ownWorkUs;
    const Timed& t = timed[i];
    std::printf("%s,%.2f,%zu,%.1f,%ld,%.1f,%.1f,%.1f,%.1f,%.3f,%.1f,%.1f,%.1f,%.3f\n", action.name,
                counted[i].requests, action.floor.size(), counted[i].bytes, floorBytes, t.median,
                t.min, t.max, t.bareMedian, action.floor.empty() ? 0.0 : t.ratio,
                action.writesMemory ? t.durableWrite : 0.0, paced[i], pacedFloorUs,
                action.floor.empty() ? 0.0 : t.ratioP90);
  }
  return 0;
}
