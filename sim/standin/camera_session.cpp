/*
 * Opens a camera's serial device, identifies the camera, and turns each camera operation into one
 * request and a reply of checked length. Requests go through Request, which holds the mutex and
 * passes them to the link. Identify runs inside Open before the session is handed out, so the
 * identity and line period can later be read without the lock.
 */
#include "standin/camera_session.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "standin/driver_errors.h"
#include "standin/port_map.h"

namespace zelcam::sim {
namespace {

// Clamps instead of wrapping: 2000000000 lines at 10 us each give INT32_MAX.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

CameraSession::CameraSession(int portNumber, std::unique_ptr<SerialPort> port)
    : portNumber_(portNumber), link_(std::move(port), LinkTimingFromEnvironment()) {}

DriverError CameraSession::Open(int portNumber, std::shared_ptr<CameraSession>& session) {
  std::unique_ptr<SerialPort> port;
  switch (SerialPort::Open(DeviceForPort(portNumber), kDefaultBaudRate, port)) {
    case SerialResult::Ok: break;
    case SerialResult::Busy: return kErrPortBusy;
    case SerialResult::Denied: return kErrPortDenied;
    case SerialResult::NotSerial: return kErrNotSerial;
    default: return kErrPortOpen;
  }
  std::shared_ptr<CameraSession> opened(new CameraSession(portNumber, std::move(port)));
  const DriverError error = opened->Identify();
  // The device opened but nothing usable answered, so silence and a line error both become
  // kErrNoCamera. On these early returns the new session is destroyed, which closes the port, and
  // the caller's session stays untouched.
  if (error == kErrTimeout || error == kErrLink) return kErrNoCamera;
  if (error != kErrNone) return error;
  session = std::move(opened);
  return kErrNone;
}

DriverError CameraSession::Request(Command command, const std::vector<uint8_t>& request,
                                   std::vector<uint8_t>& reply, std::size_t replyLength) {
  // Held through the link's retries as well, since the decoder and sequence counter serve one
  // exchange at a time.
  std::lock_guard<std::mutex> lock(mutex_);
  const DriverError error = link_.Transact(command, request, reply);
  if (error != kErrNone) return error;
  return replyLength == kAnyLength || reply.size() == replyLength ? kErrNone : kErrProtocol;
}

DriverError CameraSession::Identify() {
  // type code, version, line period, name length, name
  std::vector<uint8_t> reply;
  const DriverError error = Request(Command::Identify, {}, reply, kAnyLength);
  if (error != kErrNone) return error;
  // The size test comes first so that reply[12] exists; a name length of 5 then needs exactly 18
  // bytes.
  if (reply.size() < 13 || reply.size() != 13u + reply[12]) return kErrProtocol;
  typeCode_ = GetInt32(&reply[0]);
  version_ = GetInt32(&reply[4]);
  linePeriodUs_ = GetInt32(&reply[8]);
  // MicrosecondsToLines divides by this value, so zero must not get past open.
  if (linePeriodUs_ <= 0) return kErrProtocol;
  typeName_.assign(reply.begin() + 13, reply.end());
  return kErrNone;
}

DriverError CameraSession::RequestRecord(Command command, ZelCamParamBlock& record) {
  std::vector<uint8_t> reply;
  const DriverError error = Request(command, {}, reply, kRecordBytes);
  if (error != kErrNone) return error;
  // Little-endian on the wire as in memory.
  std::memcpy(&record, reply.data(), sizeof record);
  return kErrNone;
}

DriverError CameraSession::ReadRecord(ZelCamParamBlock& record) {
  return RequestRecord(Command::ReadRecord, record);
}

DriverError CameraSession::FactoryRestore(ZelCamParamBlock& record) {
  return RequestRecord(Command::FactoryRestore, record);
}

DriverError CameraSession::SetParam(int32_t id, int32_t value) {
  std::vector<uint8_t> request;
  PutInt32(request, id);
  PutInt32(request, value);
  std::vector<uint8_t> reply;
  // Zero because Transact has already removed the status byte.
  return Request(Command::SetParam, request, reply, 0);
}

DriverError CameraSession::Store() {
  std::vector<uint8_t> reply;
  return Request(Command::Store, {}, reply, 0);
}

DriverError CameraSession::ExposureRange(int32_t& minLines, int32_t& maxLines) {
  std::vector<uint8_t> reply;
  const DriverError error = Request(Command::ExposureRange, {}, reply, 8);
  if (error != kErrNone) return error;
  minLines = GetInt32(&reply[0]);
  maxLines = GetInt32(&reply[4]);
  return kErrNone;
}

DriverError CameraSession::Ping() {
  std::vector<uint8_t> reply;
  // Only the reply's length matters; linePeriodUs_ keeps its value from open.
  return Request(Command::LinePeriod, {}, reply, 4);
}

int32_t CameraSession::LinesToMicroseconds(int32_t lines) const {
  return Saturate(int64_t{lines} * linePeriodUs_);
}

int32_t CameraSession::MicrosecondsToLines(int32_t microseconds) const {
  // To the nearest whole line, halves away from zero.
  const int64_t us = microseconds;
  // With a period of 30, half is 15: 44 us gives 59 / 30 = 1 line, 45 gives 2 and -45 gives -2. In
  // 64 bits, negating INT32_MIN cannot overflow.
  const int64_t half = linePeriodUs_ / 2;
  return Saturate(us >= 0 ? (us + half) / linePeriodUs_ : -((-us + half) / linePeriodUs_));
}

}  // namespace zelcam::sim
