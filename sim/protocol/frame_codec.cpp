#include "protocol/frame_codec.h"

#include <algorithm>

namespace zelcam::sim {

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
  for (std::size_t i = 0; i < length; ++i) {
    crc = static_cast<uint16_t>(crc ^ (uint16_t{data[i]} << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::vector<uint8_t> EncodeFrame(const Frame& frame) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kFrameOverhead + frame.payload.size());
  bytes.push_back(kStartByte);
  bytes.push_back(static_cast<uint8_t>(frame.payload.size()));
  bytes.push_back(frame.sequence);
  bytes.push_back(frame.command);
  bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
  const uint16_t crc = Crc16(bytes.data() + 1, bytes.size() - 1);
  bytes.push_back(static_cast<uint8_t>(crc));
  bytes.push_back(static_cast<uint8_t>(crc >> 8));
  return bytes;
}

void FrameDecoder::Feed(const uint8_t* data, std::size_t length) {
  buffer_.insert(buffer_.end(), data, data + length);
}

void FrameDecoder::Drop(std::size_t count) {
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
}

bool FrameDecoder::IsCompleteFrameAt(std::size_t at) const {
  if (buffer_.size() < at + 2 || buffer_[at] != kStartByte) return false;
  const std::size_t payloadLength = buffer_[at + 1];
  const std::size_t total = kFrameOverhead + payloadLength;
  if (payloadLength > kMaxPayload || buffer_.size() < at + total) return false;
  const uint16_t expected = Crc16(buffer_.data() + at + 1, total - 3);
  const uint16_t received = static_cast<uint16_t>(buffer_[at + total - 2] |
                                                  (uint16_t{buffer_[at + total - 1]} << 8));
  return expected == received;
}

std::size_t FrameDecoder::FindCompleteFrame(std::size_t from) const {
  for (std::size_t at = from; at + kFrameOverhead <= buffer_.size(); ++at)
    if (IsCompleteFrameAt(at)) return at;
  return 0;
}

FrameDecoder::Result FrameDecoder::Next(Frame& frame) {
  for (;;) {
    const auto start = std::find(buffer_.begin(), buffer_.end(), kStartByte);
    const auto skipped = static_cast<std::size_t>(start - buffer_.begin());
    discardedBytes_ += skipped;
    Drop(skipped);
    if (buffer_.size() < 2) return Result::NeedMore;
    const std::size_t payloadLength = buffer_[1];
    if (payloadLength > kMaxPayload) {
      // Not a frame start after all: look again one byte on.
      ++discardedBytes_;
      Drop(1);
      continue;
    }
    const std::size_t total = kFrameOverhead + payloadLength;
    if (buffer_.size() < total) {
      // Either the frame is still arriving, or this start byte was garbage
      // whose "length" would swallow a real frame behind it. A complete,
      // valid frame further on settles it.
      const std::size_t later = FindCompleteFrame(1);
      if (later == 0) return Result::NeedMore;
      discardedBytes_ += later;
      Drop(later);
      continue;
    }
    if (!IsCompleteFrameAt(0)) {
      // A corrupted frame, or a start byte inside garbage: resynchronise on
      // the next start byte.
      ++crcErrors_;
      ++discardedBytes_;
      Drop(1);
      continue;
    }
    frame.sequence = buffer_[2];
    frame.command = buffer_[3];
    frame.payload.assign(buffer_.begin() + 4,
                         buffer_.begin() + 4 + static_cast<std::ptrdiff_t>(payloadLength));
    Drop(total);
    return Result::Frame;
  }
}

}  // namespace zelcam::sim
