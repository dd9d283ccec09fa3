// Framing: start byte, length, sequence, command, payload, CRC-16.
#ifndef ZELCAM_SIM_FRAME_CODEC_H
#define ZELCAM_SIM_FRAME_CODEC_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/protocol.h"

namespace zelcam::sim {

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF.
uint16_t Crc16(const uint8_t* data, std::size_t length);

// The bytes of a frame on the wire; the payload must fit kMaxPayload.
std::vector<uint8_t> EncodeFrame(const Frame& frame);

// Cuts frames out of a byte stream, skipping garbage and frames whose CRC
// does not match.
class FrameDecoder {
 public:
  enum class Result { Frame, NeedMore };

  void Feed(const uint8_t* data, std::size_t length);
  // Result::Frame and fills frame when one is complete.
  Result Next(Frame& frame);

  // Bytes thrown away while looking for a frame, and frames rejected for
  // their CRC, since construction.
  std::size_t discardedBytes() const { return discardedBytes_; }
  std::size_t crcErrors() const { return crcErrors_; }
  void Reset() { buffer_.clear(); }

 private:
  void Drop(std::size_t count);
  bool IsCompleteFrameAt(std::size_t at) const;
  // Position of the first complete, valid frame at or after from; 0 if none.
  std::size_t FindCompleteFrame(std::size_t from) const;
  std::vector<uint8_t> buffer_;
  std::size_t discardedBytes_ = 0;
  std::size_t crcErrors_ = 0;
};

}  // namespace zelcam::sim

#endif
