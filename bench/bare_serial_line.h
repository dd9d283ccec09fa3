// The floor of a gain set through a serial port: the same request frame
// written and its reply read with the platform's plainest blocking calls,
// to the same emulator through the same port, with nothing of the driver
// in between.
#ifndef ZELCAM_BENCH_BARE_SERIAL_LINE_H
#define ZELCAM_BENCH_BARE_SERIAL_LINE_H

#include <cstdint>
#include <memory>
#include <string>

namespace zelcam::bench {

class BareSerialLine {
 public:
  virtual ~BareSerialLine() = default;
  // Sends one gain set frame and waits for its reply; false when no whole
  // reply came within the deadline or the port failed.
  virtual bool SetGain(int32_t gain) = 0;
};

// Opens device (a path on Linux, \\.\COMn on Windows); null and a reason
// when the platform will not open or set it up.
std::unique_ptr<BareSerialLine> OpenBareSerialLine(const std::string& device, std::string& error);

}  // namespace zelcam::bench

#endif
