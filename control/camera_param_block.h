// The parameter record and its ids under the camera control's names; the
// layout itself is the driver interface's.
#ifndef ZELCAM_CONTROL_CAMERA_PARAM_BLOCK_H
#define ZELCAM_CONTROL_CAMERA_PARAM_BLOCK_H

#include <cstdint>

#include "driver/zelcamera_params.h"

namespace zelcam {

using CameraParamBlock = ZelCamParamBlock;

inline constexpr int32_t kParamBlockSize = ZELCAM_PARAM_BLOCK_SIZE;
inline constexpr int32_t kParamBlockHeaderWord = ZELCAM_PARAM_BLOCK_HEADER_WORD;

inline constexpr int32_t PARAM_GAIN = ZELCAM_PARAM_GAIN;
inline constexpr int32_t PARAM_WORK_MODE = ZELCAM_PARAM_WORK_MODE;
inline constexpr int32_t PARAM_EXPOSURE = ZELCAM_PARAM_EXPOSURE;
inline constexpr int32_t PARAM_FRAME_RATE = ZELCAM_PARAM_FRAME_RATE;
inline constexpr int32_t PARAM_ALL = ZELCAM_PARAM_ALL;
inline constexpr int32_t PARAM_FACTORY = ZELCAM_PARAM_FACTORY;

inline constexpr int kOptionNone = ZELCAM_OPTION_NONE;
inline constexpr int kOptionFactory = ZELCAM_OPTION_FACTORY;

// A record that holds nothing from a camera yet, only the header words that
// say what it is.
inline CameraParamBlock EmptyParamBlock() {
  CameraParamBlock record{};
  record.size = kParamBlockSize;
  record.headerWord = kParamBlockHeaderWord;
  return record;
}

// Record work mode 1 or 2 to the window's choice index 0 or 1; any other
// value marks neither. Wraps instead of overflowing on a nonsense value.
inline int32_t DisplayModeFromRecord(int32_t recordWorkMode) {
  return static_cast<int32_t>(static_cast<uint32_t>(recordWorkMode) - 1u);
}

}  // namespace zelcam

#endif
