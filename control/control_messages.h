// The texts the camera control shows, in the current language.
#ifndef ZELCAM_CONTROL_CONTROL_MESSAGES_H
#define ZELCAM_CONTROL_CONTROL_MESSAGES_H

#include <cstdint>
#include <string>

#include "driver/zelcamera_params.h"

namespace zelcam {

enum class ControlMessage {
  NotConnected,       // the status line when no camera is open
  GainOutOfRange,     // a gain outside kGainMin..kGainMax was typed
  RecordUnavailable,  // the parameter record could not be allocated
  // What the user was doing when the driver refused it, first line of the
  // driver-error box.
  SetWorkModeFailed,
  SetExposureFailed,
  SetFrameRateFailed,
  SetGainFailed,
  RestoreFactoryFailed,
  // The exposure range could not be read, so no exposure was sent.
  ReadExposureRangeFailed,
  Count
};

inline constexpr int32_t kGainMin = ZELCAM_GAIN_MIN;
inline constexpr int32_t kGainMax = ZELCAM_GAIN_MAX;

// UTF-8 text of a message.
const char* MessageText(ControlMessage message);

// The box shown when the driver refuses an operation: what failed, then the
// code, whose meaning is the driver's own, as given in decimal and hex.
std::string DriverErrorText(ControlMessage failedAction, int32_t lastError);

}  // namespace zelcam

#endif
