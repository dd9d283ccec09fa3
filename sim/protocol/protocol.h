// The serial protocol between the stand-in driver and a camera: commands,
// status codes and the little-endian fields of their payloads.
#ifndef ZELCAM_SIM_PROTOCOL_H
#define ZELCAM_SIM_PROTOCOL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/zelcamera_params.h"

namespace zelcam::sim {

// Frames are byte-stuffed (COBS) and end at a zero byte, which never occurs
// inside one; each frame is also preceded by one, so garbage before it ends
// there.
inline constexpr uint8_t kDelimiter = 0x00;
inline constexpr std::size_t kMaxPayload = 200;
// sequence, command ... CRC low, CRC high: the body before stuffing
inline constexpr std::size_t kBodyOverhead = 4;
inline constexpr std::size_t kMaxBody = kBodyOverhead + kMaxPayload;
// Stuffing adds one byte in front of every 254; a frame never needs more.
inline constexpr std::size_t kMaxStuffed = kMaxBody + kMaxBody / 254 + 1;
static_assert(kMaxBody < 254, "one stuffing byte per frame");

// Bytes on the wire of a frame with this payload: two zeros, the stuffing
// byte, the body.
constexpr std::size_t WireSize(std::size_t payloadLength) {
  return 2 + 1 + kBodyOverhead + payloadLength;
}
inline constexpr uint8_t kReplyFlag = 0x80;
inline constexpr std::size_t kRecordBytes = sizeof(ZelCamParamBlock);

enum class Command : uint8_t {
  Identify = 0x01,       // -> type code, version, line period (us), name
  ReadRecord = 0x02,     // -> 168-byte record
  SetParam = 0x03,       // id, value ->
  FactoryRestore = 0x04, // -> 168-byte record of the factory settings
  Store = 0x05,          // -> (current settings into the camera's memory)
  ExposureRange = 0x06,  // -> min lines, max lines
  LinePeriod = 0x07,     // -> line period (us)
};

// First payload byte of every reply.
enum class Status : uint8_t {
  Ok = 0x00,
  UnknownCommand = 0x01,
  BadLength = 0x02,
  UnknownParam = 0x03,
  OutOfRange = 0x04,
  Refused = 0x05,       // the camera will not take this value now
  MemoryFailed = 0x06,  // the settings memory could not be written
};

struct Frame {
  uint8_t sequence = 0;
  uint8_t command = 0;  // with kReplyFlag set on replies
  std::vector<uint8_t> payload;
};

// Little-endian fields.
void PutInt32(std::vector<uint8_t>& out, int32_t value);
int32_t GetInt32(const uint8_t* in);

}  // namespace zelcam::sim

#endif
