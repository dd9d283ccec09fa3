// The four settings a user changes, under the names the command line and
// the settings files give them: one list of names, work modes and frame
// rates for every caller.
#ifndef ZELCAM_CONTROL_CAMERA_SETTINGS_H
#define ZELCAM_CONTROL_CAMERA_SETTINGS_H

#include <cstdint>
#include <string>

#include "driver/zelcamera_params.h"

namespace zelcam {

enum class Setting { Mode, Rate, Exposure, Gain };

// "mode", "rate", "exposure", "gain": the words of `set NAME=VALUE`.
const char* SettingName(Setting setting);

// One camera's settings, as a settings file carries them.
struct CameraSettings {
  int32_t mode = 0;       // display index: 0 continuous, 1 edge trigger
  int32_t rateIndex = 0;  // position in the frame-rate list
  int32_t exposureUs = 0;
  int32_t gain = 0;
};

inline constexpr int kWorkModeCount = 2;

// "continuous" or "edge" for display index 0 or 1; null for any other.
const char* WorkModeName(int32_t displayMode);
// The display index of a work-mode name; -1 for a name that is none.
int32_t WorkModeFromName(const std::string& name);

inline constexpr int32_t kFrameRates[] = ZELCAM_FRAME_RATES;
static_assert(sizeof kFrameRates / sizeof kFrameRates[0] == ZELCAM_FRAME_RATE_COUNT,
              "the frame-rate list and its count agree");

// The frames per second at a frame-rate index; 0 for an index outside the list.
int32_t FramesPerSecond(int32_t index);
// The index of a rate in frames per second; -1 for a rate not in the list.
int32_t FrameRateIndex(int32_t framesPerSecond);
// "20, 25, 30, 40, 50, 60, 65, 70", for messages.
std::string FrameRateList();

}  // namespace zelcam

#endif
