/*
 * The parameter record that the driver and its callers exchange, its
 * parameter ids and options, and the frame-rate list whose positions the
 * record carries. Plain C, beside the entry points in zelcamera_abi.h: the
 * panel, the stand-in driver and the camera emulator all take the layout
 * from here, so moving a word is one edit that every side follows.
 */
#ifndef ZELCAMERA_PARAMS_H
#define ZELCAMERA_PARAMS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * 168 bytes: 42 little-endian signed 32-bit words. The driver owns the words
 * without a name; a caller never reads them and passes the whole record back
 * on a full read and on a factory restore.
 */
typedef struct ZelCamParamBlock {
  int32_t size;            /* word 0: ZELCAM_PARAM_BLOCK_SIZE */
  int32_t headerWord;      /* word 1: ZELCAM_PARAM_BLOCK_HEADER_WORD */
  int32_t driverWords2[4];
  int32_t gain;            /* word 6: 0 to 1023 */
  int32_t driverWord7;
  int32_t workMode;        /* word 8: ZELCAM_MODE_CONTINUOUS or ZELCAM_MODE_EDGE_TRIGGER */
  int32_t driverWords9[5];
  int32_t exposureLines;   /* word 14: in the driver's line units */
  int32_t driverWords15[4];
  int32_t frameRateIndex;  /* word 19: position in the frame-rate list */
  int32_t driverWords20[22];
} ZelCamParamBlock;

#define ZELCAM_PARAM_BLOCK_SIZE 168
#define ZELCAM_PARAM_BLOCK_HEADER_WORD 65534 /* 0xFFFE */

/* The second argument of zelCamSetConfigParam and zelCamGetConfigParam. */
enum ZelCamParamId {
  ZELCAM_PARAM_GAIN = 1,        /* value = gain, option 0 */
  ZELCAM_PARAM_WORK_MODE = 2,   /* value = work mode, option 0 */
  ZELCAM_PARAM_EXPOSURE = 9,    /* value = exposure in line units, option 0 */
  ZELCAM_PARAM_FRAME_RATE = 14, /* value = frame-rate index, option 0 */
  ZELCAM_PARAM_ALL = -1,        /* value = record address: fill the whole record */
  ZELCAM_PARAM_FACTORY = -2     /* value = record address, option 2: factory settings */
};

/* The fourth argument. */
enum ZelCamOption { ZELCAM_OPTION_NONE = 0, ZELCAM_OPTION_FACTORY = 2 };

/* The record's work mode. */
enum ZelCamWorkMode { ZELCAM_MODE_CONTINUOUS = 1, ZELCAM_MODE_EDGE_TRIGGER = 2 };

#define ZELCAM_GAIN_MIN 0
#define ZELCAM_GAIN_MAX 1023

/* Frames per second at frame-rate index 0 to 7, the order of the window's list. */
#define ZELCAM_FRAME_RATES {20, 25, 30, 40, 50, 60, 65, 70}
#define ZELCAM_FRAME_RATE_COUNT 8

#ifdef __cplusplus
} /* extern "C" */
#define ZELCAM_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define ZELCAM_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

ZELCAM_STATIC_ASSERT(sizeof(ZelCamParamBlock) == ZELCAM_PARAM_BLOCK_SIZE, "the record is 168 bytes");
ZELCAM_STATIC_ASSERT(offsetof(ZelCamParamBlock, size) == 0, "size at byte 0");
ZELCAM_STATIC_ASSERT(offsetof(ZelCamParamBlock, headerWord) == 4, "header word at byte 4");
ZELCAM_STATIC_ASSERT(offsetof(ZelCamParamBlock, gain) == 24, "gain at byte 24");
ZELCAM_STATIC_ASSERT(offsetof(ZelCamParamBlock, workMode) == 32, "work mode at byte 32");
ZELCAM_STATIC_ASSERT(offsetof(ZelCamParamBlock, exposureLines) == 56, "exposure at byte 56");
ZELCAM_STATIC_ASSERT(offsetof(ZelCamParamBlock, frameRateIndex) == 76, "frame rate at byte 76");
#undef ZELCAM_STATIC_ASSERT

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the record's words are little-endian; a big-endian host needs byte swapping"
#endif

#endif /* ZELCAMERA_PARAMS_H */
