// What an emulated camera knows and accepts.
#ifndef ZELCAM_SIM_CAMERA_MODEL_H
#define ZELCAM_SIM_CAMERA_MODEL_H

#include <array>
#include <cstdint>
#include <string>

#include "driver/zelcamera_params.h"
#include "protocol/protocol.h"

namespace zelcam::sim {

struct CameraType {
  const char* name;
  int32_t typeCode;
  int32_t version;
  int32_t linePeriodUs;
  int32_t readoutUs;            // continuous mode: exposure + readout fit one frame
  int32_t continuousMinLines;
  int32_t edgeMinLines;         // edge trigger needs a longer minimum exposure...
  int32_t edgeMaxLines;         // ...but is not bound to the frame period
};

inline constexpr CameraType kCameraTypes[] = {
    {"ZC-L2048", 0x2048, 0x0103, 20, 1000, 2, 50, 5000},
    {"ZC-L4096", 0x4096, 0x0201, 8, 500, 4, 100, 12500},
};

// Null when there is no type of that name.
const CameraType* FindCameraType(const std::string& name);

inline constexpr int32_t kFramesPerSecond[] = ZELCAM_FRAME_RATES;

struct CameraSettings {
  int32_t gain;
  int32_t workMode;
  int32_t frameRateIndex;
  int32_t exposureLines;
  bool operator==(const CameraSettings& other) const {
    return gain == other.gain && workMode == other.workMode &&
           frameRateIndex == other.frameRateIndex && exposureLines == other.exposureLines;
  }
};

struct ExposureRange {
  int32_t minLines;
  int32_t maxLines;
};

class CameraModel {
 public:
  CameraModel(const CameraType& type, const CameraSettings& settings);

  static CameraSettings FactorySettings(const CameraType& type);
  // Whether settings are ones this camera could hold.
  static bool IsValid(const CameraType& type, const CameraSettings& settings);
  static ExposureRange RangeFor(const CameraType& type, int32_t workMode,
                                int32_t frameRateIndex);

  // A new mode or frame rate pulls the exposure into the new range.
  Status Set(int32_t id, int32_t value);
  void RestoreFactory() { settings_ = FactorySettings(type_); }
  ExposureRange Range() const { return RangeFor(type_, settings_.workMode, settings_.frameRateIndex); }
  // The record as the camera sends it; the stand-in's own words 2 to 4
  // carry the type code, version and line period.
  ZelCamParamBlock Record() const;

  const CameraType& type() const { return type_; }
  const CameraSettings& settings() const { return settings_; }

 private:
  void ClampExposure();
  const CameraType& type_;
  CameraSettings settings_;
};

}  // namespace zelcam::sim

#endif
