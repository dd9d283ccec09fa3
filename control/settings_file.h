// The settings file: one camera's settings as JSON, what zelcam-ctl's save
// writes and load reads, and the windows' "save settings" and "load
// settings" too.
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
#ifndef ZELCAM_CONTROL_SETTINGS_FILE_H
#define ZELCAM_CONTROL_SETTINGS_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "control/camera_settings.h"
#include "control/settings_problem.h"

namespace zelcam {

// The names of the file, written once; zelcam-ctl's JSON output gives the
// same values under the same names.
namespace settings_keys {
inline constexpr char kFormat[] = "format";
inline constexpr char kVersion[] = "version";
inline constexpr char kCamera[] = "camera";
inline constexpr char kSettings[] = "settings";
inline constexpr char kType[] = "type";
inline constexpr char kTypeCode[] = "type_code";
inline constexpr char kVersionCode[] = "version_code";
inline constexpr char kMode[] = "mode";
inline constexpr char kRateFps[] = "rate_fps";
inline constexpr char kExposureUs[] = "exposure_us";
inline constexpr char kGain[] = "gain";
}  // namespace settings_keys

inline constexpr char kSettingsFormatName[] = "zelcam-settings";
inline constexpr int kSettingsFormatVersion = 1;
// A file is a few hundred bytes; anything past this is no settings file,
// and is not read on.
inline constexpr std::size_t kSettingsFileMaxBytes = 64 * 1024;

// The camera a file was saved from.
struct SavedCamera {
  std::string type;  // UTF-8
  int32_t typeCode = 0;
  int32_t versionCode = 0;
};

struct SettingsFile {
  SavedCamera camera;
  CameraSettings settings;
};

// The file's text; the settings hold a listed work mode and frame rate.
std::string WriteSettingsText(const SettingsFile& file);

// False, with why in problem, for anything but a file of this format and
// version, at most kSettingsFileMaxBytes of UTF-8, with every value within
// the bounds the actions keep.
bool ReadSettingsText(const std::string& text, SettingsFile& file, SettingsProblem& problem);

}  // namespace zelcam

#endif
