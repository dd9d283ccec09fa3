// One request and its reply over a serial line: deadline, one retry after a
// timeout or a damaged reply, stale replies discarded.
#ifndef ZELCAM_SIM_CAMERA_LINK_H
#define ZELCAM_SIM_CAMERA_LINK_H

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/frame_codec.h"
#include "serial/serial_port.h"
#include "standin/driver_errors.h"

namespace zelcam::sim {

struct LinkTiming {
  int replyTimeoutMs = 400;
  int attempts = 2;  // the first try and one retry
};

// The timing in force: LinkTiming's defaults, or $ZELCAM_TIMEOUT_MS.
LinkTiming LinkTimingFromEnvironment();

class CameraLink {
 public:
  CameraLink(std::unique_ptr<SerialPort> port, LinkTiming timing);

  // Sends command and waits for its reply. Returns a DriverError: kErrNone
  // with reply holding the payload after the status byte, or the error
  // that the link or the camera's status amounts to.
  DriverError Transact(Command command, const std::vector<uint8_t>& request,
                       std::vector<uint8_t>& reply);

 private:
  enum class Outcome { Reply, Timeout, Damaged, Failed };
  Outcome AwaitReply(uint8_t sequence, uint8_t command, Frame& frame);

  std::unique_ptr<SerialPort> port_;
  LinkTiming timing_;
  FrameDecoder decoder_;
  uint8_t nextSequence_;  // starts from a value of each open's own
};

}  // namespace zelcam::sim

#endif
