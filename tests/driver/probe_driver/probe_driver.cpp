// A tiny driver library for the binding's tests. Built in several variants
// (PROBE_IDENTITY, PROBE_OMIT_GETVERCODE, PROBE_NEEDS_DEPENDENCY) so a test
// can tell which copy the platform loaded, and what happens when an export
// is missing or where a dependency is taken from.
#define ZELCAM_BUILDING_DRIVER
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/zelcamera_abi.h"

#ifndef PROBE_IDENTITY
#error "PROBE_IDENTITY must name the variant"
#endif

namespace {

// Loads and unloads are counted in the process environment, which outlives
// the library itself. Plain C calls only: an inline template static of the
// C++ library would make the copy impossible to unload.
void Bump(const char* variable) {
  const char* old = std::getenv(variable);
  char next[16];
  std::snprintf(next, sizeof next, "%d", (old ? std::atoi(old) : 0) + 1);
#if defined(_WIN32)
  _putenv_s(variable, next);
#else
  setenv(variable, next, 1);
#endif
}

struct LoadCounter {
  LoadCounter() { Bump("ZELCAM_PROBE_LOADS"); }
  ~LoadCounter() { Bump("ZELCAM_PROBE_UNLOADS"); }
} loadCounter;

int closable = 1;
int refusesClose = 2;

}  // namespace

extern "C" {
#ifdef PROBE_NEEDS_DEPENDENCY
__declspec(dllimport) int probe_dependency_value(void);
#endif

// COM1 opens a camera that closes; COM2 one whose close is refused; any
// other port fails.
ZelCamHandle ZELCAM_CALL zelCamOpenCamera(int32_t* typeCode, const char* portName) {
  if (std::strcmp(portName, "COM1") == 0) { *typeCode = 7; return &closable; }
  if (std::strcmp(portName, "COM2") == 0) { *typeCode = 8; return &refusesClose; }
  return nullptr;
}
int32_t ZELCAM_CALL zelCamCloseCamera(ZelCamHandle camera) { return camera == &closable ? 1 : 0; }
// Writes into the record at the address carried by value.
int32_t ZELCAM_CALL zelCamSetConfigParam(ZelCamHandle, int32_t id, ZelCamValue value, int16_t option) {
  if (id == -2) { *reinterpret_cast<int32_t*>(value) = 4000 + option; }
  return 1;
}
// Echoes the option, so a test sees exactly what reached the driver.
int32_t ZELCAM_CALL zelCamGetConfigParam(ZelCamHandle, int32_t, ZelCamValue, int16_t option) { return option; }
int32_t ZELCAM_CALL zelCamRecallParam(int32_t arg1) { return arg1 + 5; }
int32_t ZELCAM_CALL zelCamMemorizeParam(ZelCamHandle) { return 1; }
int32_t ZELCAM_CALL zelCamSaveConfigFile(int32_t a, int32_t b) { return a + b + 7; }
int32_t ZELCAM_CALL zelCamLoadConfigFile(int32_t a, int32_t b) { return a + b + 8; }
int32_t ZELCAM_CALL zelCamGetLastError(void) { return 9; }
int32_t ZELCAM_CALL zelCamGetLinkStatus(int32_t arg1) { return arg1 + 10; }
int32_t ZELCAM_CALL zelCamCalExposeRange(ZelCamHandle, int32_t* minLines, int32_t* maxLines) { *minLines = 11; *maxLines = 111; return 1; }
int32_t ZELCAM_CALL zelCamCalFrameRate(int32_t a, int32_t b) { return a * b + 12; }
int32_t ZELCAM_CALL zelCamCalExposeTime(ZelCamHandle, int32_t lines) { return lines * 2; }
int32_t ZELCAM_CALL zelCamCalExposeLine(ZelCamHandle, int32_t microseconds) { return microseconds / 2; }
int32_t ZELCAM_CALL zelCamGetTypeCode(ZelCamHandle, const char** typeName) { *typeName = "PROBE"; return 15; }
#ifndef PROBE_OMIT_GETVERCODE
int32_t ZELCAM_CALL zelCamGetVerCode(ZelCamHandle, void*) { return 16; }
#endif
// Says which copy of the library answered.
#ifdef PROBE_NEEDS_DEPENDENCY
int32_t ZELCAM_CALL zelCamGetDriverVer(int32_t, int32_t) { return probe_dependency_value(); }
#else
int32_t ZELCAM_CALL zelCamGetDriverVer(int32_t, int32_t) { return PROBE_IDENTITY; }
#endif

}  // extern "C"
