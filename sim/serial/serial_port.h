// A serial line, raw 8N1, behind one small API; one file per platform.
// Every call returns a SerialResult.
#ifndef ZELCAM_SIM_SERIAL_PORT_H
#define ZELCAM_SIM_SERIAL_PORT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zelcam::sim {

enum class SerialResult {
  Ok,
  Timeout,     // nothing arrived, or nothing could be written, in time
  NotFound,    // no such device
  Denied,      // the device exists but this user may not open it
  NotSerial,   // the path is not a serial (terminal) device
  Busy,        // another open holds the device, in this process or another
  Failed,      // any other error of the device, including a hang-up
};

inline constexpr int kDefaultBaudRate = 115200;

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Claims device for this open alone and opens it raw at baud, with
  // nothing pending in its input. The claim ends with the port (or with the
  // process); while it holds, every other open of the device is Busy.
  static SerialResult Open(const std::string& device, int baud,
                           std::unique_ptr<SerialPort>& port);

  // Writes all bytes within timeoutMs.
  virtual SerialResult Write(const uint8_t* data, std::size_t length, int timeoutMs) = 0;
  // Waits up to timeoutMs for input, then reads what is there (up to
  // capacity) into data and sets received; Timeout when nothing came.
  virtual SerialResult Read(uint8_t* data, std::size_t capacity, std::size_t& received,
                            int timeoutMs) = 0;
};

}  // namespace zelcam::sim

#endif
