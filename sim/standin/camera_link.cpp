#include "standin/camera_link.h"

#include <errno.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "standin/driver_errors.h"

namespace zelcam::sim {
namespace {

DriverError ErrorForStatus(uint8_t status) {
  switch (static_cast<Status>(status)) {
    case Status::Ok: return kErrNone;
    case Status::UnknownParam: return kErrUnknownParam;
    case Status::OutOfRange:
    case Status::Refused: return kErrValueRefused;
    case Status::MemoryFailed: return kErrMemoryFailed;
    case Status::UnknownCommand:
    case Status::BadLength: return kErrProtocol;
  }
  return kErrProtocol;
}

// Where an open's sequence numbers start. A reply still on the line from an
// earlier program (or an earlier open) carries that one's numbers; starting
// where it started would take it for ours.
uint8_t FirstSequence() {
  const auto clock =
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  uint64_t seed = clock;
  try {
    std::random_device device;
    seed ^= (uint64_t{device()} << 32) | device();
  } catch (...) {
    // No random device: the clock alone still differs from open to open.
  }
  // Folded so that every bit of the seed moves the result.
  seed ^= seed >> 33;
  seed *= 0xff51afd7ed558ccdULL;
  seed ^= seed >> 33;
  return static_cast<uint8_t>(seed);
}

}  // namespace

LinkTiming LinkTimingFromEnvironment() {
  LinkTiming timing;
  // Whole milliseconds, 1 to 60000, and nothing else; anything else keeps
  // the default.
  if (const char* text = std::getenv("ZELCAM_TIMEOUT_MS")) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && errno == 0 && text[0] >= '0' && text[0] <= '9' &&
        value >= 1 && value <= 60000)
      timing.replyTimeoutMs = static_cast<int>(value);
  }
  return timing;
}

CameraLink::CameraLink(std::unique_ptr<SerialPort> port, LinkTiming timing)
    : port_(std::move(port)), timing_(timing), nextSequence_(FirstSequence()) {}

DriverError CameraLink::Transact(Command command, const std::vector<uint8_t>& request,
                                 std::vector<uint8_t>& reply) {
  DriverError error = kErrTimeout;
  for (int attempt = 0; attempt < timing_.attempts; ++attempt) {
    // A fresh sequence number per attempt, so a late answer to the first
    // attempt is told apart from the answer to the retry.
    Frame frame{nextSequence_++, static_cast<uint8_t>(command), request};
    const std::vector<uint8_t> bytes = EncodeFrame(frame);
    if (port_->Write(bytes.data(), bytes.size(), timing_.replyTimeoutMs) != SerialResult::Ok)
      return kErrLink;

    Frame answer;
    switch (AwaitReply(frame.sequence, frame.command, answer)) {
      case Outcome::Reply:
        if (answer.payload.empty()) return kErrProtocol;
        reply.assign(answer.payload.begin() + 1, answer.payload.end());
        return ErrorForStatus(answer.payload[0]);
      case Outcome::Timeout: error = kErrTimeout; break;
      case Outcome::Damaged: error = kErrCrc; break;
      case Outcome::Failed: return kErrLink;
    }
  }
  return error;
}

CameraLink::Outcome CameraLink::AwaitReply(uint8_t sequence, uint8_t command, Frame& frame) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timing_.replyTimeoutMs);
  const std::size_t damagedBefore = decoder_.damagedFrames();
  const std::size_t mismatchesBefore = decoder_.crcMismatches();
  uint8_t buffer[256];
  bool lookedAtDeadline = false;
  for (;;) {
    while (decoder_.Next(frame) == FrameDecoder::Result::Frame) {
      if (frame.sequence == sequence && frame.command == (command | kReplyFlag))
        return Outcome::Reply;
      // A stale reply to an earlier attempt: dropped.
    }
    // A reply that came damaged, or bytes the decoder has proven to be no
    // frame, will not come right by waiting: try again at once; the
    // deadline is for silence.
    if (decoder_.crcMismatches() != mismatchesBefore || decoder_.damagedFrames() != damagedBefore) {
      decoder_.Reset();
      return Outcome::Damaged;
    }
    // Rounded up: a wait of whole milliseconds ends at the deadline, not
    // the moment before it.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      // A thread woken late on a busy machine still takes what arrived in
      // time: one last look at what is there, without waiting.
      if (lookedAtDeadline) break;
      lookedAtDeadline = true;
      left = 0;
    }
    std::size_t received = 0;
    const SerialResult result =
        port_->Read(buffer, sizeof buffer, received, static_cast<int>(left));
    if (result == SerialResult::Timeout) {
      // A serial layer's wait may end a little early: the deadline is the
      // one on this clock.
      if (lookedAtDeadline) break;
      continue;
    }
    if (result != SerialResult::Ok) return Outcome::Failed;
    decoder_.Feed(buffer, received);
  }
  // What is left half-received belongs to no request any more.
  decoder_.Reset();
  return decoder_.damagedFrames() != damagedBefore ? Outcome::Damaged : Outcome::Timeout;
}

}  // namespace zelcam::sim
