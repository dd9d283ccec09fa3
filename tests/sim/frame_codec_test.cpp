// Framing on the wire: encoding, decoding, resynchronisation, CRC checks.
#include <gtest/gtest.h>

#include <random>

#include "protocol/frame_codec.h"
#ifndef ZELCAM_NO_EMULATOR
#include "emulator/emulated_camera.h"
#endif

namespace zelcam::sim {
namespace {

TEST(Crc16, MatchesTheCcittFalseCheckValue) {
  const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc16(text, sizeof text), 0x29B1);
}

struct EncodingCase {
  const char* name;
  Frame frame;
  std::vector<uint8_t> wire;
};

std::ostream& operator<<(std::ostream& out, const EncodingCase& c) { return out << c.name; }

class FrameEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(FrameEncoding, EncodesToTheWireAndDecodesBack) {
  const EncodingCase& c = GetParam();
  EXPECT_EQ(EncodeFrame(c.frame), c.wire);
  FrameDecoder decoder;
  decoder.Feed(c.wire.data(), c.wire.size());
  Frame decoded;
  ASSERT_EQ(decoder.Next(decoded), FrameDecoder::Result::Frame);
  EXPECT_EQ(decoded.sequence, c.frame.sequence);
  EXPECT_EQ(decoded.command, c.frame.command);
  EXPECT_EQ(decoded.payload, c.frame.payload);
  EXPECT_EQ(decoder.Next(decoded), FrameDecoder::Result::NeedMore);
}

// Wire bytes worked out by hand: a zero, the stuffed body (sequence,
// command, payload, CRC low, CRC high), a zero.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameEncoding,
    ::testing::Values(
        EncodingCase{"EmptyRequest", {7, 0x01, {}}, {0x00, 0x05, 0x07, 0x01, 0xB9, 0x94, 0x00}},
        EncodingCase{"SetGain",
                     {0xFF, 0x03, {0x01, 0, 0, 0, 0xFF, 0x03, 0, 0}},
                     {0x00, 0x04, 0xFF, 0x03, 0x01, 0x01, 0x01, 0x03, 0xFF, 0x03, 0x01, 0x03,
                      0x59, 0xF4, 0x00}},
        EncodingCase{"ReplyWithStatus", {1, 0x85, {0x06}},
                     {0x00, 0x06, 0x01, 0x85, 0x06, 0x07, 0x7F, 0x00}},
        EncodingCase{"ZeroBytesAreStuffed",
                     {2, 0x82, {0x00, 0x00, 0xA5, 0x00}},
                     {0x00, 0x03, 0x02, 0x82, 0x01, 0x02, 0xA5, 0x03, 0x88, 0x01, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// Feeds stream byte by byte, as a slow line delivers it, and collects frames.
std::vector<Frame> DecodeByteByByte(FrameDecoder& decoder, const std::vector<uint8_t>& stream) {
  std::vector<Frame> frames;
  Frame frame;
  for (uint8_t byte : stream) {
    decoder.Feed(&byte, 1);
    while (decoder.Next(frame) == FrameDecoder::Result::Frame) frames.push_back(frame);
  }
  return frames;
}

TEST(FrameDecoder, GarbageBeforeAFrameEndsAtItsLeadingZero) {
  const auto good = EncodeFrame({9, 0x02, {1, 2, 3}});
  std::vector<uint8_t> stream = {0xA5, 0xFF, 0x13, 0xA5, 0x02};  // junk, no zero in it
  stream.insert(stream.end(), good.begin(), good.end());
  FrameDecoder decoder;
  const std::vector<Frame> frames = DecodeByteByByte(decoder, stream);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(decoder.discardedBytes(), 5u) << "exactly the garbage is thrown away";
  EXPECT_EQ(frames[0].sequence, 9);
  EXPECT_EQ(frames[0].payload, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(FrameDecoder, RejectsADamagedFrameAndKeepsTheNextOne) {
  auto damaged = EncodeFrame({1, 0x02, {10, 20, 30, 40}});
  damaged[5] ^= 0x01;
  const auto good = EncodeFrame({2, 0x02, {50}});
  FrameDecoder decoder;
  decoder.Feed(damaged.data(), damaged.size());
  decoder.Feed(good.data(), good.size());
  Frame frame;
  ASSERT_EQ(decoder.Next(frame), FrameDecoder::Result::Frame);
  EXPECT_EQ(frame.sequence, 2);
  EXPECT_EQ(decoder.damagedFrames(), 1u);
  EXPECT_EQ(decoder.Next(frame), FrameDecoder::Result::NeedMore);
}

TEST(FrameDecoder, WaitsForAFrameSplitAcrossReads) {
  const auto bytes = EncodeFrame({3, 0x06, {1, 2, 3, 4, 5, 6, 7, 8}});
  FrameDecoder decoder;
  Frame frame;
  decoder.Feed(bytes.data(), 5);
  EXPECT_EQ(decoder.Next(frame), FrameDecoder::Result::NeedMore);
  decoder.Feed(bytes.data() + 5, bytes.size() - 5);
  EXPECT_EQ(decoder.Next(frame), FrameDecoder::Result::Frame);
}

// A reply whose payload holds the bytes of another whole frame (a record
// can hold anything): the outer frame arrives, nothing else does.
TEST(FrameDecoder, AFrameInsidePayloadNeverHidesTheRealOne) {
  const auto inner = EncodeFrame({0xA5, 0x82, {0}});
  std::vector<uint8_t> payload(inner.begin(), inner.end());
  payload.resize(168, 0xA5);
  FrameDecoder decoder;
  const std::vector<Frame> frames = DecodeByteByByte(decoder, EncodeFrame({0xA5, 0x82, payload}));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].payload, payload);
}

// Megabytes of what looks like frame starts, then a frame: every byte is
// looked at once and only a frame's worth is ever held.
TEST(FrameDecoder, AFloodOfGarbageIsDroppedAndTheFrameBehindItKept) {
  for (const uint8_t fill : {uint8_t{0xA5}, uint8_t{0xC8}}) {
    std::vector<uint8_t> stream(4u << 20, fill);
    const auto good = EncodeFrame({5, 0x05, {0}});
    stream.insert(stream.end(), good.begin(), good.end());
    FrameDecoder decoder;
    decoder.Feed(stream.data(), stream.size());
    Frame frame;
    ASSERT_EQ(decoder.Next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame.sequence, 5);
    EXPECT_EQ(decoder.discardedBytes(), 4u << 20);
  }
}

TEST(FrameDecoder, KeepsOnlyTheNewestFramesWhenNobodyTakesThem) {
  FrameDecoder decoder;
  for (int i = 0; i < 3000; ++i) {
    const auto bytes = EncodeFrame({static_cast<uint8_t>(i), 0x05, {}});
    decoder.Feed(bytes.data(), bytes.size());
  }
  Frame frame;
  ASSERT_EQ(decoder.Next(frame), FrameDecoder::Result::Frame);
  EXPECT_EQ(frame.sequence, static_cast<uint8_t>(3000 - FrameDecoder::kMaxReady));
}

// Seeded random garbage, and random frames that pass the CRC, fed to both
// decoders: the frame decoder and the camera's request handler. Nothing
// may crash, hang or read out of bounds (the sanitizer build watches).
TEST(DecoderFuzz, SurvivesRandomInput) {
  std::mt19937 random(20261221);
  std::uniform_int_distribution<int> byte(0, 255);
  FrameDecoder decoder;
#ifndef ZELCAM_NO_EMULATOR
  EmulatedCamera camera(kCameraTypes[0], CameraMemory("/nonexistent/dir/memory"), {});
#endif
  Frame frame;
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> chunk(static_cast<std::size_t>(byte(random) % 64));
    for (auto& b : chunk) b = static_cast<uint8_t>(byte(random));
    if (round % 3 == 0) {
      Frame random_frame{static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random) % 10),
                         std::vector<uint8_t>(chunk.begin(), chunk.begin() + chunk.size() / 2)};
      chunk = EncodeFrame(random_frame);
    }
    decoder.Feed(chunk.data(), chunk.size());
    while (decoder.Next(frame) == FrameDecoder::Result::Frame) {
      ASSERT_LE(frame.payload.size(), kMaxPayload);
#ifndef ZELCAM_NO_EMULATOR
      const auto reply = camera.Handle(frame);
      if (reply) {
        ASSERT_FALSE(reply->payload.empty());
        ASSERT_LE(reply->payload.size(), kMaxPayload);
      }
#endif
    }
  }
#ifndef ZELCAM_NO_EMULATOR
  EXPECT_TRUE(CameraModel::IsValid(camera.model().type(), camera.model().settings()));
#endif
}

}  // namespace
}  // namespace zelcam::sim
