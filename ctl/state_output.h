// The camera's state as zelcam-ctl prints it: show's lines, or one JSON
// object with the settings file's names for the values it shares.
#ifndef ZELCAM_CTL_STATE_OUTPUT_H
#define ZELCAM_CTL_STATE_OUTPUT_H

#include <cstdint>
#include <string>

#include "ctl/camera_state.h"

namespace zelcam::ctl {

std::string StateText(const CameraState& state);
std::string StateJson(const CameraState& state);

// 0x2048: type and version codes as the text shows them.
std::string Hex(int32_t value);
// "continuous", "edge", or "unknown" for a record value that is neither.
const char* ShownWorkMode(int32_t displayMode);

}  // namespace zelcam::ctl

#endif
