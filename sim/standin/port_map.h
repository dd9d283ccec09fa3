// Which serial device serves each of the ports COM1 to COM4.
#ifndef ZELCAM_SIM_PORT_MAP_H
#define ZELCAM_SIM_PORT_MAP_H

#include <string>

namespace zelcam::sim {

// Port number 1 to 4 for "COM1" to "COM4", 0 for any other name.
int PortNumber(const char* portName);

// The device of port number 1 to 4: $ZELCAM_COMn when set and not empty,
// otherwise the platform's own serial device for that port.
std::string DeviceForPort(int portNumber);

}  // namespace zelcam::sim

#endif
