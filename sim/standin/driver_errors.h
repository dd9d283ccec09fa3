// The stand-in driver's error codes, as zelCamGetLastError returns them.
#ifndef ZELCAM_SIM_DRIVER_ERRORS_H
#define ZELCAM_SIM_DRIVER_ERRORS_H

#include <cstdint>

namespace zelcam::sim {

// The numbers are part of the C interface: zelCamGetLastError returns them unchanged as int32_t,
// so renumbering an entry changes what callers read. Zero must stay kErrNone, because a thread
// that has recorded nothing reads its slot as 0, and Outcome gives a result of 1 for kErrNone
// alone.
enum DriverError : int32_t {
  kErrNone = 0,
  kErrBadPortName = 1,
  kErrPortOpen = 2,
  // zelCamOpenCamera records this without touching the device when the registry has the port open
  // or is still opening it.
  kErrPortBusy = 3,
  kErrNoCamera = 4,
  kErrTimeout = 5,
  kErrCrc = 6,
  kErrLink = 7,
  kErrProtocol = 8,
  kErrValueRefused = 9,
  kErrUnknownParam = 10,
  // A closed handle and one that was never issued fail alike, since the registry finds neither.
  kErrNotOpen = 11,
  // Covers a setting too wide for 32 bits as well: 2147483648 is one past INT32_MAX and is
  // refused.
  kErrBadArgument = 12,
  kErrNotSupported = 13,
  kErrMemoryFailed = 14,
  kErrInternal = 15,
  kErrNotSerial = 16,
  kErrPortDenied = 17,
};

// Rows point at string literals, so the table owns nothing and can be constexpr.
struct DriverErrorInfo {
  int32_t code;
  const char* name;
  const char* meaning;
};

// sim/README.md shows this table; a test holds the two in step.
inline constexpr DriverErrorInfo kDriverErrors[] = {
    {kErrNone, "none", "no call has failed"},
    {kErrBadPortName, "bad port name", "the port name is not COM1, COM2, COM3 or COM4"},
    {kErrPortOpen, "port open failed", "the serial device of the port does not exist or cannot be opened"},
    {kErrPortBusy, "port busy", "the port is open already, in this program or another; one program at a time"},
    {kErrNoCamera, "no camera", "the port opened but no camera answered"},
    {kErrTimeout, "timeout", "the camera did not answer in time, twice"},
    {kErrCrc, "CRC error", "the camera's answer arrived damaged, twice"},
    {kErrLink, "link lost", "the serial line failed or hung up"},
    {kErrProtocol, "protocol error", "the camera's answer made no sense"},
    {kErrValueRefused, "value refused", "the camera refused the value (out of range or not now)"},
    {kErrUnknownParam, "unknown parameter", "the parameter id is not one the camera has"},
    {kErrNotOpen, "not open", "the handle is not an open camera"},
    {kErrBadArgument, "bad argument", "a required pointer was null or an index out of range"},
    {kErrNotSupported, "not supported", "this entry does nothing in the stand-in driver"},
    {kErrMemoryFailed, "memory failed", "the camera could not write its settings memory"},
    {kErrInternal, "internal error", "the driver failed unexpectedly"},
    {kErrNotSerial, "not a serial port", "the port's device is not a serial (terminal) device"},
    {kErrPortDenied, "port not permitted", "the port's device exists but this user may not open it (on Linux: the dialout group)"},
};

}  // namespace zelcam::sim

#endif
