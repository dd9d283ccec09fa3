#include "camera_model.h"

#include <algorithm>
#include <iterator>

namespace zelcam::sim {

const CameraType* FindCameraType(const std::string& name) {
  for (const CameraType& type : kCameraTypes)
    if (name == type.name) return &type;
  return nullptr;
}

CameraModel::CameraModel(const CameraType& type, const CameraSettings& settings)
    : type_(type), settings_(IsValid(type, settings) ? settings : FactorySettings(type)) {}

CameraSettings CameraModel::FactorySettings(const CameraType& type) {
  // 30 frames per second, continuous, a mid exposure of about 20 ms.
  return CameraSettings{64, kModeContinuous, 2, 20000 / type.linePeriodUs};
}

ExposureRange CameraModel::RangeFor(const CameraType& type, int32_t workMode,
                                    int32_t frameRateIndex) {
  if (workMode == kModeEdgeTrigger) return {type.edgeMinLines, type.edgeMaxLines};
  const int32_t frameUs = 1000000 / kFramesPerSecond[frameRateIndex];
  return {type.continuousMinLines, (frameUs - type.readoutUs) / type.linePeriodUs};
}

bool CameraModel::IsValid(const CameraType& type, const CameraSettings& s) {
  if (s.gain < 0 || s.gain > kGainMax) return false;
  if (s.workMode != kModeContinuous && s.workMode != kModeEdgeTrigger) return false;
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
    case kIdGain: next.gain = value; break;
    case kIdWorkMode: next.workMode = value; break;
    case kIdFrameRate: next.frameRateIndex = value; break;
    case kIdExposure: next.exposureLines = value; break;
    default: return Status::UnknownParam;
  }
  if (id != kIdExposure) {
    // Check everything but the exposure, which follows the new range.
    const bool modeOk = next.workMode == kModeContinuous || next.workMode == kModeEdgeTrigger;
    const bool rateOk = next.frameRateIndex >= 0 &&
                        next.frameRateIndex < static_cast<int32_t>(std::size(kFramesPerSecond));
    if (next.gain < 0 || next.gain > kGainMax || !modeOk || !rateOk) return Status::OutOfRange;
    settings_ = next;
    ClampExposure();
    return Status::Ok;
  }
  if (!IsValid(type_, next)) return Status::OutOfRange;
  settings_ = next;
  return Status::Ok;
}

std::array<int32_t, kRecordBytes / 4> CameraModel::Record() const {
  std::array<int32_t, kRecordBytes / 4> words{};
  words[0] = static_cast<int32_t>(kRecordBytes);
  words[1] = 0xFFFE;
  words[2] = type_.typeCode;
  words[3] = type_.version;
  words[4] = type_.linePeriodUs;
  words[6] = settings_.gain;
  words[8] = settings_.workMode;
  words[14] = settings_.exposureLines;
  words[19] = settings_.frameRateIndex;
  return words;
}

}  // namespace zelcam::sim
