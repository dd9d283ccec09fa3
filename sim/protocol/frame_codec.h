// Framing: sequence, command, payload and CRC-16, byte-stuffed (COBS)
// between zero bytes.
#ifndef ZELCAM_SIM_FRAME_CODEC_H
#define ZELCAM_SIM_FRAME_CODEC_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "protocol/protocol.h"

namespace zelcam::sim {

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF.
uint16_t Crc16(const uint8_t* data, std::size_t length);

// The bytes of a frame on the wire; the payload must fit kMaxPayload.
std::vector<uint8_t> EncodeFrame(const Frame& frame);

// Cuts frames out of a byte stream. Every byte is looked at once, so the
// work is linear in the input whatever it holds; a zero byte ends a frame,
// so no byte of one frame can start or hide another. Garbage, overlong runs
// and frames whose CRC does not match are dropped.
class FrameDecoder {
 public:
  enum class Result { Frame, NeedMore };

  void Feed(const uint8_t* data, std::size_t length);
  // Result::Frame and fills frame when one is complete.
  Result Next(Frame& frame);

  // Bytes thrown away (garbage, damaged or overlong frames), and runs
  // between zeros that were no valid frame (bad stuffing, size or CRC),
  // since construction.
  std::size_t discardedBytes() const { return discardedBytes_; }
  std::size_t damagedFrames() const { return damagedFrames_; }
  // Of those, the ones that had a frame's shape and only failed their CRC:
  // a reply that arrived damaged, not garbage.
  std::size_t crcMismatches() const { return crcMismatches_; }
  // Forgets what is half-received and what is not yet taken.
  void Reset();

  // Frames decoded but not yet taken with Next; beyond this the oldest go.
  // More than the smallest frames a read of kReadPerTurn bytes can hold.
  static constexpr std::size_t kMaxReady = 1024;

 private:
  void EndOfRun();
  std::vector<uint8_t> run_;  // stuffed bytes since the last zero
  bool overlong_ = false;     // the run has outgrown any frame
  std::size_t overlongBytes_ = 0;
  std::deque<Frame> ready_;
  std::size_t discardedBytes_ = 0;
  std::size_t damagedFrames_ = 0;
  std::size_t crcMismatches_ = 0;
};

}  // namespace zelcam::sim

#endif
