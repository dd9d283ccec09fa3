/*
 * Turns a port name into a number from 1 to 4, and that number into a device path that an
 * environment variable can override.
 */
#include "standin/port_map.h"

#include <cstdlib>
#include <cstring>

namespace zelcam::sim {

int PortNumber(const char* portName) {
  if (portName == nullptr) return 0;
  if (std::strlen(portName) != 4 || std::strncmp(portName, "COM", 3) != 0) return 0;
  const char digit = portName[3];
  return digit >= '1' && digit <= '4' ? digit - '0' : 0;
}

std::string DeviceForPort(int portNumber) {
  const std::string number = std::to_string(portNumber);
  const std::string variable = "ZELCAM_COM" + number;
  const char* configured = std::getenv(variable.c_str());
  if (configured != nullptr && configured[0] != '\0') return configured;
#if defined(_WIN32)
  return "\\\\.\\COM" + number;
#else
  // These devices count from 0, so port 1 is /dev/ttyS0 and port 4 is /dev/ttyS3.
  return "/dev/ttyS" + std::to_string(portNumber - 1);
#endif
}

}  // namespace zelcam::sim
