// The 168-byte parameter record shared with the driver, and the parameter ids.
#ifndef ZELCAM_CONTROL_CAMERA_PARAM_BLOCK_H
#define ZELCAM_CONTROL_CAMERA_PARAM_BLOCK_H

#include <cstddef>
#include <cstdint>

namespace zelcam {

// 42 little-endian signed 32-bit words. The driver owns the unnamed ones: the
// panel never reads them, and passes the whole record back on a full read and
// on a factory restore.
struct CameraParamBlock {
  int32_t size;            // word 0
  int32_t headerWord;      // word 1
  int32_t driverWords2[4];
  int32_t gain;            // word 6, 0 to 1023
  int32_t driverWord7;
  int32_t workMode;        // word 8, 1 continuous, 2 edge trigger
  int32_t driverWords9[5];
  int32_t exposureLines;   // word 14, in the driver's line units
  int32_t driverWords15[4];
  int32_t frameRateIndex;  // word 19, position in the frame-rate list
  int32_t driverWords20[22];
};

inline constexpr int32_t kParamBlockSize = 168;
inline constexpr int32_t kParamBlockHeaderWord = 65534;  // 0xFFFE

static_assert(sizeof(CameraParamBlock) == kParamBlockSize, "the record is 168 bytes");
static_assert(offsetof(CameraParamBlock, size) == 0, "size at byte 0");
static_assert(offsetof(CameraParamBlock, headerWord) == 4, "header word at byte 4");
static_assert(offsetof(CameraParamBlock, gain) == 24, "gain at byte 24");
static_assert(offsetof(CameraParamBlock, workMode) == 32, "work mode at byte 32");
static_assert(offsetof(CameraParamBlock, exposureLines) == 56, "exposure at byte 56");
static_assert(offsetof(CameraParamBlock, frameRateIndex) == 76, "frame rate at byte 76");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the record's words are little-endian; a big-endian host needs byte swapping"
#endif

// The second argument of SetConfigParam and GetConfigParam.
inline constexpr int32_t PARAM_GAIN = 1;        // value = gain, option 0
inline constexpr int32_t PARAM_WORK_MODE = 2;   // value = 1 or 2, option 0
inline constexpr int32_t PARAM_EXPOSURE = 9;    // value = line units, option 0
inline constexpr int32_t PARAM_FRAME_RATE = 14; // value = frame-rate index, option 0
inline constexpr int32_t PARAM_ALL = -1;        // value = record address: fill it
inline constexpr int32_t PARAM_FACTORY = -2;    // value = record address, option 2

inline constexpr int kOptionNone = 0;
inline constexpr int kOptionFactory = 2;

// Record work mode 1 or 2 to the window's choice index 0 or 1; any other
// value marks neither. Wraps instead of overflowing on a nonsense value.
inline int32_t DisplayModeFromRecord(int32_t recordWorkMode) {
  return static_cast<int32_t>(static_cast<uint32_t>(recordWorkMode) - 1u);
}

}  // namespace zelcam

#endif
