// The gain set frame and the wait for its reply, shared by both platforms'
// bare lines: only how the bytes move differs between them.
#ifndef ZELCAM_BENCH_BARE_SERIAL_FRAMES_H
#define ZELCAM_BENCH_BARE_SERIAL_FRAMES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "control/camera_param_block.h"
#include "protocol/frame_codec.h"

namespace zelcam::bench {

inline std::vector<uint8_t> GainSetFrame(uint8_t sequence, int32_t gain) {
  sim::Frame frame{sequence, static_cast<uint8_t>(sim::Command::SetParam), {}};
  sim::PutInt32(frame.payload, PARAM_GAIN);
  sim::PutInt32(frame.payload, gain);
  return sim::EncodeFrame(frame);
}

// Feeds what arrives until the reply to sequence is whole. readSome(buffer,
// size) returns the bytes read, 0 or less when none came in time; it is
// never asked for more than the rest of the reply (a status alone), so a
// read that waits for its whole count returns with the last byte.
template <typename ReadSome>
bool AwaitReply(uint8_t sequence, ReadSome readSome) {
  constexpr std::size_t kReplyBytes = sim::WireSize(1);
  sim::FrameDecoder decoder;
  uint8_t buffer[kReplyBytes];
  std::size_t received = 0;
  for (;;) {
    const long got = readSome(buffer, received < kReplyBytes ? kReplyBytes - received : 1);
    if (got <= 0) return false;
    received += static_cast<std::size_t>(got);
    decoder.Feed(buffer, static_cast<std::size_t>(got));
    sim::Frame reply;
    while (decoder.Next(reply) == sim::FrameDecoder::Result::Frame)
      if (reply.sequence == sequence) return !reply.payload.empty() && reply.payload[0] == 0;
  }
}

}  // namespace zelcam::bench

#endif
