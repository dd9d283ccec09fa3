/*
 * Turns frames into bytes for the line and back. EncodeFrame builds the body, appends its CRC and
 * stuffs the whole between two zeros. On the way in, Feed gathers bytes up to a zero, and EndOfRun
 * then unstuffs and checks them and queues the frame for Next. A half-received run is kept between
 * calls, so the input may be cut anywhere.
 */
#include "protocol/frame_codec.h"

#include <array>

namespace zelcam::sim {
namespace {

// Entry n is what eight shift steps make of n in the CRC's high byte, so that Crc16 needs one
// lookup a byte; entry 1 is 0x1021.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    uint16_t crc = static_cast<uint16_t>(value << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    table[static_cast<std::size_t>(value)] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

// COBS: each zero becomes the distance to the next one, in blocks of at
// most 254 bytes, so the result holds no zero.
void Stuff(const std::vector<uint8_t>& body, std::vector<uint8_t>& out) {
  // Holds the place of the block's code, which is known only at its end. The body 11 00 22 becomes
  // 02 11 02 22.
  std::size_t codeAt = out.size();
  out.push_back(0);
  uint8_t code = 1;
  for (uint8_t byte : body) {
    if (byte != 0) {
      out.push_back(byte);
      ++code;
    }
    if (byte == 0 || code == 0xFF) {
      out[codeAt] = code;
      codeAt = out.size();
      out.push_back(0);
      code = 1;
    }
  }
  out[codeAt] = code;
}

// The body of a stuffed run; false when the run is not valid stuffing.
bool Unstuff(const std::vector<uint8_t>& run, std::vector<uint8_t>& body) {
  body.clear();
  std::size_t at = 0;
  while (at < run.size()) {
    const uint8_t code = run[at++];
    // A code reaching past the end is refused before anything is copied: in 05 11 it asks for four
    // bytes where one is left.
    if (code == 0 || at + code - 1 > run.size()) return false;
    body.insert(body.end(), run.begin() + static_cast<std::ptrdiff_t>(at),
                run.begin() + static_cast<std::ptrdiff_t>(at + code - 1));
    at += code - 1u;
    // A block's end stands for a zero, except after a full block (0xFF) and at the end of the run:
    // 02 11 01 gives 11 00.
    if (code != 0xFF && at < run.size()) body.push_back(0);
  }
  return true;
}

}  // namespace

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

int32_t GetInt32(const uint8_t* in) {
  const uint32_t bits = uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 |
                        uint32_t{in[3]} << 24;
  return static_cast<int32_t>(bits);
}

uint16_t Crc16(const uint8_t* data, std::size_t length) {
  uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < length; ++i)
    crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

std::vector<uint8_t> EncodeFrame(const Frame& frame) {
  std::vector<uint8_t> body;
  body.reserve(kBodyOverhead + frame.payload.size());
  body.push_back(frame.sequence);
  body.push_back(frame.command);
  body.insert(body.end(), frame.payload.begin(), frame.payload.end());
  const uint16_t crc = Crc16(body.data(), body.size());
  body.push_back(static_cast<uint8_t>(crc));
  body.push_back(static_cast<uint8_t>(crc >> 8));

  std::vector<uint8_t> bytes;
  bytes.reserve(kMaxStuffed + 2);
  bytes.push_back(kDelimiter);
  Stuff(body, bytes);
  bytes.push_back(kDelimiter);
  return bytes;
}

void FrameDecoder::Feed(const uint8_t* data, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const uint8_t byte = data[i];
    if (byte == kDelimiter) {
      EndOfRun();
    } else if (overlong_) {
      ++overlongBytes_;
    } else if (run_.size() < kMaxStuffed) {
      run_.push_back(byte);
    } else {
      // Longer than any frame: garbage up to the next zero.
      overlong_ = true;
      // The run holds 205 bytes at most; the 206th brings us here and is counted too.
      overlongBytes_ = run_.size() + 1;
      run_.clear();
    }
  }
}

void FrameDecoder::EndOfRun() {
  if (overlong_) {
    discardedBytes_ += overlongBytes_;
    ++damagedFrames_;
    overlong_ = false;
    overlongBytes_ = 0;
    return;
  }
  if (run_.empty()) return;  // two zeros in a row: the gap between frames
  std::vector<uint8_t> body;
  // The size is checked before the CRC is, as size() - 2 would wrap on a shorter body.
  const bool shaped = Unstuff(run_, body) && body.size() >= kBodyOverhead && body.size() <= kMaxBody;
  if (!shaped || Crc16(body.data(), body.size() - 2) !=
                     static_cast<uint16_t>(body[body.size() - 2] | (uint16_t{body.back()} << 8))) {
    if (shaped) ++crcMismatches_;
    ++damagedFrames_;
    discardedBytes_ += run_.size();
    run_.clear();
    return;
  }
  run_.clear();
  if (ready_.size() == kMaxReady) {
    // Nobody is taking frames: a line does not hold more than this.
    ready_.pop_front();
  }
  const auto payloadEnd = body.end() - 2;
  // Leaves out sequence, command and CRC, so a body of four bytes gives an empty payload.
  ready_.push_back(Frame{body[0], body[1], std::vector<uint8_t>(body.begin() + 2, payloadEnd)});
}

FrameDecoder::Result FrameDecoder::Next(Frame& frame) {
  if (ready_.empty()) return Result::NeedMore;
  frame = std::move(ready_.front());
  ready_.pop_front();
  return Result::Frame;
}

// The counters stay. If a frame was half received, its rest is judged as a run of its own at the
// next zero.
void FrameDecoder::Reset() {
  run_.clear();
  overlong_ = false;
  overlongBytes_ = 0;
  ready_.clear();
}

}  // namespace zelcam::sim
