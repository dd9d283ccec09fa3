/*
 * Copies what the control holds into a CameraState, which the commands then print. Each group of
 * values has a flag that tells whether it is known, and a failed read is also listed with the
 * driver's last error at that moment. StateOfCamera makes the state, and AddExposureRange
 * completes it for the commands that show the range.
 */
#include "ctl/camera_state.h"

namespace zelcam::ctl {

void AddFailedRead(CameraControl& control, CameraState& state, DriverEntry entry) {
  state.failedReads.push_back(
      {kDriverEntryNames[static_cast<std::size_t>(entry)], control.LastDriverError()});
}

Identity IdentityOfOpen(const OperationResults& open) {
  return {open.typeRead.succeeded(), open.versionRead.succeeded()};
}

CameraState StateOfCamera(CameraControl& control, const std::string& port, Identity identity,
                          bool settingsKnown) {
  CameraState state;
  state.port = port;
  state.type = control.typeName();
  state.typeCode = control.typeCode();
  state.typeKnown = identity.typeKnown;
  state.versionCode = control.versionCode();
  state.versionKnown = identity.versionKnown;
  if (!state.typeKnown) AddFailedRead(control, state, DriverEntry::GetTypeCode);
  if (!state.versionKnown) AddFailedRead(control, state, DriverEntry::GetVerCode);
  state.settingsKnown = settingsKnown;
  if (settingsKnown && control.paramBlock() != nullptr) {
    const CameraParamBlock& record = *control.paramBlock();
    // The record has its own coding of the work mode; the state keeps the display index.
    state.mode = DisplayModeFromRecord(record.workMode);
    state.exposureLines = record.exposureLines;
    // The record counts exposure in lines, so the microseconds are derived here and both are kept.
    state.exposureUs = control.LinesToMicroseconds(record.exposureLines);
    state.rateIndex = record.frameRateIndex;
    state.gain = record.gain;
  }
  return state;
}

void AddExposureRange(CameraControl& control, CameraState& state) {
  int32_t minLines = 0, maxLines = 0;
  state.rangeKnown = control.ExposureRange(minLines, maxLines);
  // On failure minUs and maxUs stay 0, which is not a range: look at rangeKnown before using them.
  if (!state.rangeKnown) {
    AddFailedRead(control, state, DriverEntry::CalExposeRange);
    return;
  }
  state.minUs = control.LinesToMicroseconds(minLines);
  state.maxUs = control.LinesToMicroseconds(maxLines);
}

}  // namespace zelcam::ctl
