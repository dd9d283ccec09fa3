// The error of the calling thread's last failed call, as zelCamGetLastError
// reports it.
#ifndef ZELCAM_SIM_LAST_ERROR_H
#define ZELCAM_SIM_LAST_ERROR_H

#include "standin/driver_errors.h"

namespace zelcam::sim {

// Per thread, in the platform's thread-local slots rather than in the
// library's own thread-local storage: the panel unloads this library when
// its last camera closes, and a thread's storage of an unloaded library
// stays behind for tools that walk it (leak checkers) to trip over.
DriverError ThreadLastError();
void RecordLastError(DriverError error);

}  // namespace zelcam::sim

#endif
