/*
 * Converts work modes and frame rates between list index and name or rate, both directions reading
 * the same table so they cannot disagree.
 */
#include "control/camera_settings.h"

#include <iterator>

namespace zelcam {
namespace {

// Position is the display index, so the order must stay continuous, then edge.
constexpr const char* kWorkModeNames[kWorkModeCount] = {"continuous", "edge"};

}  // namespace

const char* SettingName(Setting setting) {
  switch (setting) {
    case Setting::Mode: return "mode";
    case Setting::Rate: return "rate";
    case Setting::Exposure: return "exposure";
    case Setting::Gain: return "gain";
  }
  return "";
}

const char* WorkModeName(int32_t displayMode) {
  return displayMode >= 0 && displayMode < kWorkModeCount ? kWorkModeNames[displayMode] : nullptr;
}

int32_t WorkModeFromName(const std::string& name) {
  for (int32_t mode = 0; mode < kWorkModeCount; ++mode)
    if (name == kWorkModeNames[mode]) return mode;
  return -1;
}

int32_t FramesPerSecond(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(std::size(kFrameRates)) ? kFrameRates[index] : 0;
}

// Exact matches only: in a list starting 20, 25, 30, a rate of 25 gives 1 and 26 gives -1.
int32_t FrameRateIndex(int32_t framesPerSecond) {
  for (std::size_t i = 0; i < std::size(kFrameRates); ++i)
    if (kFrameRates[i] == framesPerSecond) return static_cast<int32_t>(i);
  return -1;
}

std::string FrameRateList() {
  std::string list;
  // The list is empty only before the first rate, so no separator leads.
  for (const int32_t rate : kFrameRates) list += (list.empty() ? "" : ", ") + std::to_string(rate);
  return list;
}

}  // namespace zelcam
