// --trace: every driver call the camera control makes, with its arguments
// and result, on standard error. A trace only; what happened is read from
// the control's results, never from these lines.
#ifndef ZELCAM_CTL_DRIVER_TRACE_H
#define ZELCAM_CTL_DRIVER_TRACE_H

#include <cstdio>
#include <string>

#include "driver/camera_driver.h"

namespace zelcam::ctl {

class DriverTrace final : public DriverCallObserver {
 public:
  void OnCall(DriverEntry entry, const std::string& arguments, const std::string& result) override {
    std::fprintf(stderr, "trace: %s(%s) = %s\n", kDriverEntryNames[static_cast<std::size_t>(entry)],
                 arguments.c_str(), result.c_str());
  }
};

}  // namespace zelcam::ctl

#endif
