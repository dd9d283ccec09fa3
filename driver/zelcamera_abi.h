/*
 * The camera driver library's C interface: the seventeen entry points, their
 * function-pointer types and their calling convention.
 *
 * Both the panel's run-time binding and the stand-in driver under sim/ include
 * this header, so the two cannot disagree about an argument.
 *
 * When the binding finds an entry missing from the library it never calls
 * through the null address; the forwarding operation returns instead:
 *   zelCamOpenCamera       a null handle
 *   zelCamSetConfigParam   0 (anything but 1 is a failure)
 *   every other entry      0, and output arguments are left untouched
 */
#ifndef ZELCAMERA_ABI_H
#define ZELCAMERA_ABI_H

#include <stdint.h>

/* The driver's entries remove their own arguments (stdcall) on 32-bit Windows. */
#if defined(_WIN32) && !defined(_WIN64)
#define ZELCAM_CALL __stdcall
#else
#define ZELCAM_CALL
#endif

/* Only the driver itself defines ZELCAM_BUILDING_DRIVER. */
#if defined(ZELCAM_BUILDING_DRIVER)
#if defined(_WIN32)
#define ZELCAM_API
#else
#define ZELCAM_API __attribute__((visibility("default")))
#endif
#else
#define ZELCAM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An opened camera; null means no camera. */
typedef void* ZelCamHandle;

/*
 * The value argument of the two parameter entries carries either a parameter
 * value or, for the record-wide ids, the address of the 168-byte record, so it
 * is pointer-sized.  On 32-bit Windows that is the driver's 32-bit argument.
 */
typedef intptr_t ZelCamValue;

/* One table drives the names, the types and the binding's entry table:
 * X(Name, result type, parameter list) in resolution order. */
#define ZELCAM_ENTRY_TABLE(X)                                                      \
  X(OpenCamera, ZelCamHandle, (int32_t * typeCode, const char* portName))         \
  X(CloseCamera, int32_t, (ZelCamHandle camera))                                  \
  X(SetConfigParam, int32_t,                                                      \
    (ZelCamHandle camera, int32_t id, ZelCamValue value, int16_t option))         \
  X(GetConfigParam, int32_t,                                                      \
    (ZelCamHandle camera, int32_t id, ZelCamValue value, int16_t option))         \
  X(RecallParam, int32_t, (int32_t arg1))                                         \
  X(MemorizeParam, int32_t, (ZelCamHandle camera))                                \
  X(SaveConfigFile, int32_t, (int32_t arg1, int32_t arg2))                        \
  X(LoadConfigFile, int32_t, (int32_t arg1, int32_t arg2))                        \
  X(GetLastError, int32_t, (void))                                                \
  X(GetLinkStatus, int32_t, (int32_t arg1))                                       \
  X(CalExposeRange, int32_t, (ZelCamHandle camera, int32_t * minLines, int32_t * maxLines)) \
  X(CalFrameRate, int32_t, (int32_t arg1, int32_t arg2))                          \
  X(CalExposeTime, int32_t, (ZelCamHandle camera, int32_t lines))                 \
  X(CalExposeLine, int32_t, (ZelCamHandle camera, int32_t microseconds))          \
  X(GetTypeCode, int32_t, (ZelCamHandle camera, const char** typeName))           \
  X(GetVerCode, int32_t, (ZelCamHandle camera, void* reserved))                   \
  X(GetDriverVer, int32_t, (int32_t arg1, int32_t arg2))

/* Pointer types: ZelCamOpenCameraFn, ZelCamCloseCameraFn, ... */
#define ZELCAM_DECLARE_FN_TYPE(name, result, params) \
  typedef result(ZELCAM_CALL* ZelCam##name##Fn) params;
ZELCAM_ENTRY_TABLE(ZELCAM_DECLARE_FN_TYPE)
#undef ZELCAM_DECLARE_FN_TYPE

/* Prototypes, for a library that implements the entries. */
#define ZELCAM_DECLARE_PROTOTYPE(name, result, params) \
  ZELCAM_API result ZELCAM_CALL zelCam##name params;
ZELCAM_ENTRY_TABLE(ZELCAM_DECLARE_PROTOTYPE)
#undef ZELCAM_DECLARE_PROTOTYPE

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZELCAMERA_ABI_H */
