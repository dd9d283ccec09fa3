// What zelcam-ctl learns from the driver calls the camera control makes:
// whether the full read failed and the last error code it showed, passed on
// to the trace when one is asked for.
#ifndef ZELCAM_CTL_DRIVER_WATCH_H
#define ZELCAM_CTL_DRIVER_WATCH_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/camera_driver.h"
#include "driver/zelcamera_params.h"

namespace zelcam::ctl {

class DriverWatch final : public DriverCallObserver {
 public:
  explicit DriverWatch(bool trace) : trace_(trace) {}

  void OnCall(DriverEntry entry, const std::string& arguments, const std::string& result) override {
    if (trace_)
      std::fprintf(stderr, "trace: %s(%s) = %s\n", kDriverEntryNames[static_cast<std::size_t>(entry)],
                   arguments.c_str(), result.c_str());
    if (entry == DriverEntry::GetConfigParam) {
      // Read operations return 0 when they fail.
      fullReadFailed = result == "0" || result == "missing entry";
    } else if (entry == DriverEntry::GetLastError && result != "missing entry") {
      lastError = static_cast<int32_t>(std::strtol(result.c_str(), nullptr, 10));
    }
  }

  // Of the latest full read.
  bool fullReadFailed = false;
  // The latest code GetLastError gave, as the camera control's message
  // showed it.
  int32_t lastError = 0;

 private:
  bool trace_;
};

}  // namespace zelcam::ctl

#endif
