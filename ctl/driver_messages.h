// What zelcam-ctl says of a driver's error code. The codes are the driver's
// own; the stand-in driver's are known, so a line names what the stand-in
// means by the code, worded so that it holds whatever driver is installed.
#ifndef ZELCAM_CTL_DRIVER_MESSAGES_H
#define ZELCAM_CTL_DRIVER_MESSAGES_H

#include <cstdint>
#include <string>

namespace zelcam::ctl {

// "driver error 3; with the stand-in driver: port busy, the port is open
// already, in this program or another".
std::string DriverErrorText(int32_t code);

// The camera on port was not opened.
std::string OpenFailureText(const std::string& port, int32_t code);

// A list row's short form: "driver error 3, the stand-in driver's "port busy"".
std::string DriverErrorShortText(int32_t code);

}  // namespace zelcam::ctl

#endif
