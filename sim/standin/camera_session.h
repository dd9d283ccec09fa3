// One open camera: its link and what the driver learnt of it at open.
#ifndef ZELCAM_SIM_CAMERA_SESSION_H
#define ZELCAM_SIM_CAMERA_SESSION_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "driver/zelcamera_params.h"
#include "standin/camera_link.h"
#include "standin/driver_errors.h"

namespace zelcam::sim {

class CameraSession {
 public:
  // Opens the port's device and asks the camera who it is. Returns a
  // DriverError; session is set only on kErrNone.
  static DriverError Open(int portNumber, std::shared_ptr<CameraSession>& session);

  int portNumber() const { return portNumber_; }
  int32_t typeCode() const { return typeCode_; }
  int32_t version() const { return version_; }
  // Stays valid until the session is destroyed.
  const char* typeName() const { return typeName_.c_str(); }

  DriverError ReadRecord(ZelCamParamBlock& record);
  DriverError SetParam(int32_t id, int32_t value);
  DriverError FactoryRestore(ZelCamParamBlock& record);
  DriverError Store();
  DriverError ExposureRange(int32_t& minLines, int32_t& maxLines);
  DriverError Ping();

  // Conversions with the line period read at open; no round trip.
  int32_t LinesToMicroseconds(int32_t lines) const;
  int32_t MicrosecondsToLines(int32_t microseconds) const;

 private:
  CameraSession(int portNumber, std::unique_ptr<SerialPort> port);
  DriverError Identify();
  // One exchange on the line; a reply of another length than replyLength
  // (unless kAnyLength) is a protocol error.
  static constexpr std::size_t kAnyLength = static_cast<std::size_t>(-1);
  DriverError Request(Command command, const std::vector<uint8_t>& request,
                  std::vector<uint8_t>& reply, std::size_t replyLength);
  DriverError RequestRecord(Command command, ZelCamParamBlock& record);

  int portNumber_;
  std::mutex mutex_;  // one request at a time on the line
  CameraLink link_;
  int32_t typeCode_ = 0;
  int32_t version_ = 0;
  int32_t linePeriodUs_ = 1;
  std::string typeName_;
};

}  // namespace zelcam::sim

#endif
