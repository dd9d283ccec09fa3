// The settings file of save and load: one camera's settings as JSON.
//
//   {
//     "format": "zelcam-settings",
//     "version": 1,
//     "camera": {"type": "ZC-L2048", "type_code": 8264, "version_code": 259},
//     "settings": {"mode": "continuous", "rate_fps": 30, "exposure_us": 20000, "gain": 64}
//   }
//
// A reader takes exactly these names, each once; a later format that
// changes them gets a new version number.
#ifndef ZELCAM_CTL_SETTINGS_FILE_H
#define ZELCAM_CTL_SETTINGS_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "ctl/ctl_arguments.h"

namespace zelcam::ctl {

inline constexpr const char kSettingsFormatName[] = "zelcam-settings";
inline constexpr int kSettingsFormatVersion = 1;

struct SavedCamera {
  std::string type;  // UTF-8
  int32_t typeCode = 0;
  int32_t versionCode = 0;
};

struct CameraSettings {
  int32_t mode = 0;        // display index: 0 continuous, 1 edge trigger
  int32_t rateIndex = 0;   // position in the frame-rate list
  int32_t exposureUs = 0;
  int32_t gain = 0;
};

struct SettingsFile {
  SavedCamera camera;
  // The settings as `set` takes them, in the order they are applied: work
  // mode and frame rate first, as they bound the exposure.
  std::vector<SettingChange> changes;
};

std::string WriteSettingsFile(const SavedCamera& camera, const CameraSettings& settings);

// False with the reason in error for anything but a file of this format
// and version with every value within the command line's bounds.
bool ReadSettingsFile(const std::string& text, SettingsFile& file, std::string& error);

}  // namespace zelcam::ctl

#endif
