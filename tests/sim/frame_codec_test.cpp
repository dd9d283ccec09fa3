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

std::vector<uint8_t> Wire(std::vector<uint8_t> body) {
  const uint16_t crc = Crc16(body.data() + 1, body.size() - 1);
  body.push_back(static_cast<uint8_t>(crc));
  body.push_back(static_cast<uint8_t>(crc >> 8));
  return body;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameEncoding,
    ::testing::Values(
        EncodingCase{"EmptyRequest", {7, 0x01, {}}, Wire({0xA5, 0x00, 0x07, 0x01})},
        EncodingCase{"SetGain",
                     {0xFF, 0x03, {0x01, 0, 0, 0, 0xFF, 0x03, 0, 0}},
                     Wire({0xA5, 0x08, 0xFF, 0x03, 0x01, 0, 0, 0, 0xFF, 0x03, 0, 0})},
        EncodingCase{"ReplyWithStatus", {1, 0x85, {0x06}}, Wire({0xA5, 0x01, 0x01, 0x85, 0x06})},
        EncodingCase{"StartByteInsidePayload",
                     {2, 0x82, {0xA5, 0xA5, 0x00}},
                     Wire({0xA5, 0x03, 0x02, 0x82, 0xA5, 0xA5, 0x00})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameDecoder, ResynchronisesAfterGarbage) {
  const auto good = EncodeFrame({9, 0x02, {1, 2, 3}});
  std::vector<uint8_t> stream = {0x00, 0xA5, 0xFF, 0x13, 0xA5, 0x02};  // junk and false starts
  stream.insert(stream.end(), good.begin(), good.end());
  FrameDecoder decoder;
  Frame frame;
  // Byte by byte, as a slow line delivers it.
  int frames = 0;
  for (uint8_t byte : stream) {
    decoder.Feed(&byte, 1);
    while (decoder.Next(frame) == FrameDecoder::Result::Frame) ++frames;
  }
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(decoder.discardedBytes(), 6u) << "exactly the garbage is thrown away";
  EXPECT_EQ(frame.sequence, 9);
  EXPECT_EQ(frame.payload, (std::vector<uint8_t>{1, 2, 3}));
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
  EXPECT_GE(decoder.crcErrors(), 1u);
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

TEST(FrameDecoder, LengthBeyondTheLimitIsNotAFrame) {
  std::vector<uint8_t> bytes = {0xA5, 0xFF, 0x00, 0x01};
  const auto good = EncodeFrame({4, 0x01, {}});
  bytes.insert(bytes.end(), good.begin(), good.end());
  FrameDecoder decoder;
  decoder.Feed(bytes.data(), bytes.size());
  Frame frame;
  ASSERT_EQ(decoder.Next(frame), FrameDecoder::Result::Frame);
  EXPECT_EQ(frame.sequence, 4);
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
