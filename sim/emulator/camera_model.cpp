/*
 * Holds the current settings of one camera and decides which new ones it takes. RangeFor works out
 * the exposure limits from the type, mode and frame rate; IsValid tests against them and
 * ClampExposure pulls the exposure inside them. Set tries a change on a copy, so a refused value
 * leaves settings_ untouched.
 */
#include "emulator/camera_model.h"

#include <algorithm>
#include <iterator>

namespace zelcam::sim {

const CameraType* FindCameraType(const std::string& name) {
  for (const CameraType& type : kCameraTypes)
    if (name == type.name) return &type;
  return nullptr;
}

// Settings that do not fit the type are replaced as a whole, not clamped. Only a reference to the
// type is kept, so it must outlive the model.
CameraModel::CameraModel(const CameraType& type, const CameraSettings& settings)
    : type_(type), settings_(IsValid(type, settings) ? settings : FactorySettings(type)) {}

CameraSettings CameraModel::FactorySettings(const CameraType& type) {
  // 30 frames per second, continuous, a mid exposure of about 20 ms.
  return CameraSettings{64, ZELCAM_MODE_CONTINUOUS, 2, 20000 / type.linePeriodUs};
}

ExposureRange CameraModel::RangeFor(const CameraType& type, int32_t workMode,
                                    int32_t frameRateIndex) {
  if (workMode == ZELCAM_MODE_EDGE_TRIGGER) return {type.edgeMinLines, type.edgeMaxLines};
  // The index is not checked here, so callers must do it first. At 30 frames per second a ZC-L2048
  // has 33333 us a frame, and (33333 - 1000) / 20 gives at most 1616 lines.
  const int32_t frameUs = 1000000 / kFramesPerSecond[frameRateIndex];
  return {type.continuousMinLines, (frameUs - type.readoutUs) / type.linePeriodUs};
}

bool CameraModel::IsValid(const CameraType& type, const CameraSettings& s) {
  if (s.gain < 0 || s.gain > ZELCAM_GAIN_MAX) return false;
  if (s.workMode != ZELCAM_MODE_CONTINUOUS && s.workMode != ZELCAM_MODE_EDGE_TRIGGER) return false;
  if (s.frameRateIndex < 0 || s.frameRateIndex >= static_cast<int32_t>(std::size(kFramesPerSecond)))
    return false;
  const ExposureRange range = RangeFor(type, s.workMode, s.frameRateIndex);
  return s.exposureLines >= range.minLines && s.exposureLines <= range.maxLines;
}

void CameraModel::ClampExposure() {
  const ExposureRange range = Range();
  settings_.exposureLines = std::clamp(settings_.exposureLines, range.minLines, range.maxLines);
}

Status CameraModel::Set(int32_t id, int32_t value) {
  CameraSettings next = settings_;
  switch (id) {
    case ZELCAM_PARAM_GAIN: next.gain = value; break;
    case ZELCAM_PARAM_WORK_MODE: next.workMode = value; break;
    case ZELCAM_PARAM_FRAME_RATE: next.frameRateIndex = value; break;
    case ZELCAM_PARAM_EXPOSURE: next.exposureLines = value; break;
    default: return Status::UnknownParam;
  }
  // An exposure of 5000 lines, fine in edge trigger, would make IsValid refuse a switch to
  // continuous mode; here it is clamped instead.
  if (id != ZELCAM_PARAM_EXPOSURE) {
    // Check everything but the exposure, which follows the new range.
    const bool modeOk = next.workMode == ZELCAM_MODE_CONTINUOUS || next.workMode == ZELCAM_MODE_EDGE_TRIGGER;
    const bool rateOk = next.frameRateIndex >= 0 &&
                        next.frameRateIndex < static_cast<int32_t>(std::size(kFramesPerSecond));
    if (next.gain < 0 || next.gain > ZELCAM_GAIN_MAX || !modeOk || !rateOk) return Status::OutOfRange;
    settings_ = next;
    ClampExposure();
    return Status::Ok;
  }
  // An exposure asked for directly is refused when out of range, never clamped.
  if (!IsValid(type_, next)) return Status::OutOfRange;
  settings_ = next;
  return Status::Ok;
}

ZelCamParamBlock CameraModel::Record() const {
  ZelCamParamBlock record{};
  record.size = ZELCAM_PARAM_BLOCK_SIZE;
  record.headerWord = ZELCAM_PARAM_BLOCK_HEADER_WORD;
  record.driverWords2[0] = type_.typeCode;
  record.driverWords2[1] = type_.version;
  record.driverWords2[2] = type_.linePeriodUs;
  record.gain = settings_.gain;
  record.workMode = settings_.workMode;
  record.exposureLines = settings_.exposureLines;
  record.frameRateIndex = settings_.frameRateIndex;
  return record;
}

}  // namespace zelcam::sim
