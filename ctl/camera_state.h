// Reading the camera's state for show, get, set, load and factory: what the
// control holds after its latest open, read or action, and the reads the
// panel's own display does not need. A value whose read failed is unknown
// and never printed as the camera's.
#ifndef ZELCAM_CTL_CAMERA_STATE_H
#define ZELCAM_CTL_CAMERA_STATE_H

#include <cstdint>
#include <string>
#include <vector>

#include "control/camera_control.h"

namespace zelcam::ctl {

struct FailedRead {
  const char* entry;  // "zelCamCalExposeRange"
  int32_t error;      // the driver's last error
};

struct CameraState {
  std::string port;
  bool typeKnown = false;
  std::string type;  // UTF-8, as the driver gave it
  int32_t typeCode = 0;
  bool versionKnown = false;
  int32_t versionCode = 0;
  bool settingsKnown = false;
  int32_t mode = -1;  // display index
  int32_t exposureUs = 0;
  int32_t exposureLines = 0;
  int32_t rateIndex = -1;
  int32_t gain = 0;
  bool rangeKnown = false;
  int32_t minUs = 0;
  int32_t maxUs = 0;
  std::vector<FailedRead> failedReads;
};

// Whether the open told the camera's type and version: a driver that lacks
// an entry does not.
struct Identity {
  bool typeKnown = false;
  bool versionKnown = false;
};
Identity IdentityOfOpen(const OperationResults& open);

// The type and version of the camera the control has open, and its
// settings as the record holds them when settingsKnown.
CameraState StateOfCamera(CameraControl& control, const std::string& port, Identity identity,
                          bool settingsKnown);
// Adds the exposure range for the camera's work mode and frame rate, read
// through the control when it does not know it yet.
void AddExposureRange(CameraControl& control, CameraState& state);
// A read that failed: named, with the driver's error.
void AddFailedRead(CameraControl& control, CameraState& state, DriverEntry entry);

}  // namespace zelcam::ctl

#endif
