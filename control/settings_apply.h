// What applying a whole set of settings to the open camera did, setting by
// setting, for a caller to tell the user in its own words and language.
#ifndef ZELCAM_CONTROL_SETTINGS_APPLY_H
#define ZELCAM_CONTROL_SETTINGS_APPLY_H

#include <cstdint>
#include <vector>

#include "control/camera_settings.h"

namespace zelcam {

enum class SettingOutcome {
  Applied,  // the camera holds the value asked
  Rounded,  // an exposure the camera holds to the nearest whole line
  Clamped,  // an exposure pulled into the range for the new work mode and frame rate
  Refused,  // the driver reported a failure, and the camera, read back, holds another value
  Unknown,  // the driver reported a failure, and the camera could not be read back
  NotSent,  // never sent: an earlier setting was refused or unknown, the exposure's
            // range could not be read, or no camera is open
};

struct SettingReport {
  Setting setting = Setting::Mode;
  // In the units of CameraSettings: display mode index, frame-rate index,
  // microseconds, gain.
  int32_t asked = 0;
  // What the camera holds now, when known (every outcome but Unknown and
  // NotSent).
  int32_t held = 0;
  SettingOutcome outcome = SettingOutcome::NotSent;
  // The driver reported the set as failed, with this last error: a reply
  // that was lost after the camera took the value leaves Applied (or
  // Rounded, Clamped) with this set.
  bool failureReported = false;
  int32_t driverError = 0;
};

struct SettingsApplyReport {
  // In the order sent: work mode, frame rate, exposure, gain.
  std::vector<SettingReport> settings;
  // The exposure range for the new work mode and frame rate, in lines; when
  // it could not be read, the exposure is NotSent and rangeError is the
  // driver's last error.
  bool rangeKnown = false;
  int32_t minLines = 0;
  int32_t maxLines = 0;
  int32_t rangeError = 0;

  // Every setting taken (applied, rounded or clamped).
  bool Complete() const;
  // Some setting's outcome cannot be known.
  bool AnyUnknown() const;
  const SettingReport* Find(Setting setting) const;
};

}  // namespace zelcam

#endif
